// The sound manager against the recording kit device: start-up, the sample table (de-duplication, the default
// sample, the table limit, the mode fallbacks), streams, Close and ReInit at another rate, the play calls'
// failures, 3D refusals, and sound files that the kit refuses.
#include <cstring>
#include <memory>

#include "tests/sound/SoundManagerFixture.h"

using test::cSoundManagerTest;

namespace {

using SoundManager = cSoundManagerTest;

// The device settings and DefaultDriver are set before Start, since Init uses them while it opens
// the kit. DefaultDriver counts from 0 while the log counts from 1: driver 1 here is "Second",
// logged as "2 - Second", and the recorded call "Open 1 22050 128" holds driver, rate and voice
// count in that order.
TEST_F(SoundManager, InitStartsTheKitAndLogsWhatItFound) {
  platform::RecordingConfig().drivers = {"First", "Second"};
  cSoundManager::DefaultDriver = 1;
  Start(22050);
  EXPECT_TRUE(cSoundManager::GetSound());
  EXPECT_FALSE(cSoundManager::GetClosed());
  EXPECT_TRUE(cSoundManager::GetEAX());
  EXPECT_EQ(rec->mixRate, 22050);
  EXPECT_EQ(rec->calls.front(), "Open 1 22050 128");
  EXPECT_TRUE(Logged("---\t1 - First"));
  EXPECT_TRUE(Logged("---\t2 - Second"));
  EXPECT_TRUE(Logged("---\tDriver supports EAX 2 reverb!"));
  EXPECT_TRUE(Logged("---\tChannels allocated: 128"));
  EXPECT_TRUE(Logged("---\tHardware channels: 32"));
  EXPECT_NE(Log().find("---\tFMOD Version: "), std::string::npos);
  EXPECT_STREQ(cSoundManager::GetFMODError(), "No errors");
}

// The device opens once as the sound starts: its capabilities are read from the open device, not from a probe
// that opened it before (an OpenAL device and context each time).
int DevicesOpened = 0;
// Counts the calls of Open and passes them on, so that the kit behaves just as it does over the
// plain recording device.
struct cCountingDevice : platform::cRecordingSoundDevice {
  bool Open(int driver, int rate, int voiceCount) override {
    ++DevicesOpened;
    return cRecordingSoundDevice::Open(driver, rate, voiceCount);
  }
};

// The fixture selects a device but does not register one, so the counting factory would stay in
// place for later tests; the plain factory is registered again at the end.
TEST_F(SoundManager, InitOpensTheDeviceOnce) {
  platform::SoundKitRegisterDevice(platform::eSoundDevice::Recording, []() -> std::unique_ptr<platform::cSoundDevice> {
    return std::make_unique<cCountingDevice>();
  });
  // The pass without reverb has to come first. The log is not emptied between passes and Logged
  // searches all of it, so a reverb line from an earlier pass would make the check for its absence
  // fail.
  for (const bool reverb : {false, true}) {
    DevicesOpened = 0;
    platform::RecordingConfig().reverb = reverb;
    Start();
    EXPECT_EQ(DevicesOpened, 1) << reverb;
    EXPECT_EQ(cSoundManager::GetEAX(), reverb);
    EXPECT_EQ(Logged("---\tDriver supports EAX 2 reverb!"), reverb);
    cSoundManager::Done();
  }
  platform::SoundKitRegisterDevice(platform::eSoundDevice::Recording, []() -> std::unique_ptr<platform::cSoundDevice> {
    return std::make_unique<platform::cRecordingSoundDevice>();
  });
}

// A failed open leaves sound off but still counts as started: GetClosed is false and the tables
// exist with free slots. Callers can therefore go on using the manager and get -1 from the play
// calls. Init is called directly because Start insists on a recording device.
TEST_F(SoundManager, FailedStartStillMakesTheTables) {
  platform::RecordingConfig().openFails = true;
  platform::RecordingConfig().reverb = false;
  cSoundManager::Init(true, 44100);
  EXPECT_FALSE(cSoundManager::GetSound());
  EXPECT_FALSE(cSoundManager::GetEAX());
  EXPECT_FALSE(cSoundManager::GetClosed());
  EXPECT_TRUE(Logged("---\tFMOD Init failed!"));
  ASSERT_NE(cSoundManager::Samples, nullptr);
  // Slot -1 marks a free entry, and 511 is the last index of the 512-entry table, so this shows
  // that the table was set up to its end.
  EXPECT_EQ(cSoundManager::Samples[511].slot, -1);
  EXPECT_EQ(cSoundManager::PlaySample(0, false), -1);

  // Done comes before the second Init, which takes the other way to silence: sound switched off by
  // the caller, with a log line of its own.
  cSoundManager::Done();
  cSoundManager::Init(false, 44100);
  EXPECT_TRUE(Logged("---\tFMOD no sound selected!"));
}

// The limit is inclusive and comes from MinHWChannel, which the fixture sets to 32: 31 channels
// are too few, 32 are enough. The channel count is set before Start because the decision falls
// during Init.
TEST_F(SoundManager, HardwareNeedsThirtyTwoChannels) {
  const struct {
    int channels;
    bool hardware;
  } cases[] = {{31, false}, {32, true}, {64, true}};
  for (const auto& c : cases) {
    platform::SoundKitSetHardwareChannels(c.channels);
    Start();
    EXPECT_EQ(cSoundManager::GetHardware(), c.hardware) << c.channels;
    cSoundManager::Done();
  }
  // With hardware mixing off the kit needs 128 hardware channels before it uses them.
  cSoundManager::SetHardware(false);
  // The count is still 64 from the last case, enough for the limit of 32 but below 128, so
  // hardware stays off.
  Start();
  EXPECT_FALSE(cSoundManager::GetHardware());
}

// An entry is matched by its name together with fx, loop and hw3d. Repeating all four gives the
// old slot back, while a change in one of them makes a new entry with a kit buffer of its own. The
// five different requests therefore fill slots 0 to 4.
TEST_F(SoundManager, SameNameAndOptionsLoadOnce) {
  test::WriteFile("Sound44/Sound/shot.wav", Wav(44100));
  Start();
  const int a = Load("Sound44/Sound/shot.wav", false, 0, true);
  ASSERT_EQ(a, 0);
  EXPECT_EQ(Load("Sound44/Sound/shot.wav", false, 0, true), a);
  const int loop = Load("Sound44/Sound/shot.wav", false, 1, true);
  const int flat = Load("Sound44/Sound/shot.wav", false, 0, false);
  const int fx = Load("Sound44/Sound/shot.wav", true, 0, true);
  EXPECT_EQ(loop, 1);
  EXPECT_EQ(flat, 2);
  EXPECT_EQ(fx, 3);
  EXPECT_EQ(Load("sound44/sound/shot.wav", false, 0, true), 4);  // names compare exactly
  EXPECT_EQ(cSoundManager::SampleNum, 5);
  EXPECT_EQ(rec->buffers.size(), 5u);

  const sSample& s = cSoundManager::Samples[a];
  EXPECT_STREQ(s.name, "Sound44/Sound/shot.wav");
  EXPECT_EQ(s.frequency, 44100);
  EXPECT_EQ(s.volume, 255);
  EXPECT_EQ(s.minDistance, 1.0f);
  EXPECT_EQ(s.maxDistance, 1000000000.0f);
  const int fileSize = int(Wav(44100).size());
  EXPECT_EQ(s.fileSize, fileSize);
  // Memory is counted per entry, not per file: the variants loaded from shot.wav add its full size
  // again.
  EXPECT_EQ(cSoundManager::GetUsedMemory(), 5 * fileSize);

  // Unloading empties the entry, name included, and takes its size off the total, 5 to 4 file
  // sizes here. The second call finds a free slot and returns false, so nothing is subtracted
  // twice.
  EXPECT_TRUE(cSoundManager::UnLoadSample(loop));
  EXPECT_FALSE(cSoundManager::UnLoadSample(loop));
  EXPECT_EQ(cSoundManager::Samples[loop].slot, -1);
  EXPECT_EQ(cSoundManager::Samples[loop].name[0], 0);
  EXPECT_EQ(cSoundManager::GetUsedMemory(), 4 * fileSize);
  EXPECT_EQ(cSoundManager::SampleNum, 5);                           // counts loads, not what is loaded
  // Loop mode 2 has not been loaded yet, so this request matches no entry and needs a free slot.
  // It gets slot 1, just released, and not slot 5 after the last one used.
  EXPECT_EQ(Load("Sound44/Sound/shot.wav", false, 2, true), loop);  // the first free slot
}

TEST_F(SoundManager, MissingFileFallsBackToTheDefaultSample) {
  Start();
  char name[SOUND_NAME_SIZE] = "Sound44/Sound/missing.wav";
  // LoadSample is called directly, not through Load, because the test needs to see the caller's
  // buffer: it holds the default's name afterwards, so a caller must not rely on its own text
  // being kept.
  const int slot = cSoundManager::LoadSample(name, false, 0, true);
  ASSERT_EQ(slot, 0);
  EXPECT_STREQ(name, "Sound/default.wav");
  EXPECT_STREQ(cSoundManager::Samples[slot].name, "Sound/default.wav");
  EXPECT_TRUE(Logged("cSoundManager::LoadSample error - File not found! 'Sound44/Sound/missing.wav'"));
  EXPECT_TRUE(Logged("cSoundManager::LoadSample - Loading 'Sound/default.wav'!"));

  // A second missing file with the same options ends in the default's slot, its extra load undone.
  EXPECT_EQ(Load("Sound44/Sound/gone.wav", false, 0, true), slot);
  EXPECT_EQ(cSoundManager::Samples[1].slot, -1);
  // One default sample is counted although two requests ended in it; the memory total and the
  // kit's buffers must both show that the extra load was taken back.
  EXPECT_EQ(cSoundManager::GetUsedMemory(), int(Wav(22050).size()));
  EXPECT_EQ(rec->buffers.size(), 1u);
  // Other options: the default again, in a slot of its own.
  EXPECT_EQ(Load("Sound44/Sound/gone.wav", false, 1, true), 1);

  // The options below (no loop, no hw3d) match neither default entry in the table, so the default
  // has to be loaded from its file, which is now gone. With no further fallback the result is -1.
  std::remove(SOUND_DEFAULT_SAMPLE);
  EXPECT_EQ(Load("Sound44/Sound/other.wav", false, 0, false), -1);
  EXPECT_TRUE(Logged("cSoundManager::LoadSample error - File not found! 'Sound/default.wav'"));
}

TEST_F(SoundManager, The513thSampleIsRefused) {
  Start();
  char name[SOUND_NAME_SIZE];
  // The loop runs to SOUND_MAX_SAMPLES inclusive and writes 513 files, s000 to s512. The first 512
  // fill the table and s512 is the one too many. Eight frames keep the files small.
  for (int i = 0; i <= SOUND_MAX_SAMPLES; ++i) {
    std::snprintf(name, sizeof name, "Sound/s%03d.wav", i);
    test::WriteFile(name, Wav(11025, 8));
  }
  for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) {
    std::snprintf(name, sizeof name, "Sound/s%03d.wav", i);
    // Slots are handed out from the front, so load number i must land in slot i; this also proves
    // that no two names were taken for the same sample.
    ASSERT_EQ(cSoundManager::LoadSample(name, false, 0, false), i);
  }
  const int usedMemory = cSoundManager::GetUsedMemory();
  std::snprintf(name, sizeof name, "Sound/s%03d.wav", SOUND_MAX_SAMPLES);
  EXPECT_EQ(cSoundManager::LoadSample(name, false, 0, false), -1);
  EXPECT_TRUE(Logged("***\tToo much sample!"));
  // The refused sample leaves nothing behind in the kit or in the count.
  EXPECT_EQ(rec->buffers.size(), size_t(SOUND_MAX_SAMPLES));
  EXPECT_EQ(cSoundManager::GetUsedMemory(), usedMemory);

  // Slot 100 becomes the one gap in a full table, so the request that was just refused now
  // succeeds and lands exactly there.
  EXPECT_TRUE(cSoundManager::UnLoadSample(100));
  EXPECT_EQ(cSoundManager::LoadSample(name, false, 0, false), 100);
}

// A 3D sample is tried as hardware 3D, then as hardware 2D, then in software; a flat sample joins
// at the hardware 2D step. Refusing HW3D alone thus gives the hardware 2D mode, and refusing both
// gives the same software mode as a flat sample whose HW2D is refused. An fx sample has no such
// steps: it asks for HW3D even with hw3d false, and fails when that is refused.
TEST_F(SoundManager, RefusedModesFallBackInOrder) {
  test::WriteFile("Sound/a.wav", Wav(22050));
  const struct {
    unsigned refuse;
    bool fx, hw3d;
    bool loads;
    unsigned mode;
    const char* logged;
  } cases[] = {
      {FSOUND_HW3D, false, true, true, 0x88001, "cSoundManager::LoadSample - Error loading HW3D sound: "},
      {FSOUND_HW3D | FSOUND_HW2D, false, true, true, 0xA001, "cSoundManager::LoadSample - Error loading HW2D sound: "},
      {FSOUND_HW2D, false, false, true, 0xA001, "cSoundManager::LoadSample - Error loading HW2D sound: "},
      {0, true, false, true, 0x109001, nullptr},
      {FSOUND_HW3D, true, false, false, 0, "cSoundManager::LoadSample error! 'Sound/a.wav - "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The refusal also applies to the default sample. That is why the last case ends with -1: the
    // default is requested with the same fx option and meets the same refusal.
    platform::RecordingConfig().refuseModeBits = c.refuse;
    Start();
    const int slot = Load("Sound/a.wav", c.fx, 0, c.hw3d);
    EXPECT_EQ(slot >= 0, c.loads);
    if (c.loads) {
      // The kit's buffers are kept in key order, so the last one belongs to the load just made;
      // its mode is the one that was finally accepted.
      EXPECT_EQ(rec->buffers.rbegin()->second.mode, c.mode);
    }
    if (c.logged) {
      EXPECT_NE(Log().find(c.logged), std::string::npos);
    }
    cSoundManager::Done();
  }
}

TEST_F(SoundManager, PlayReportsFailureAsMinusOne) {
  test::WriteFile("Sound/a.wav", Wav(22050));
  EXPECT_EQ(cSoundManager::PlaySample(0, false), -1);  // no tables before Init
  Start();
  const int slot = Load("Sound/a.wav");
  ASSERT_EQ(slot, 0);
  // Two kinds of bad slot are mixed here: 1 and 511 lie inside the table but hold no sample, while
  // -1, -7, 512 and 100000 lie outside it. The three play calls must turn both kinds into -1.
  for (const int bad : {-1, 1, 511, 512, -7, 100000}) {
    EXPECT_EQ(cSoundManager::PlaySample(bad, false), -1) << bad;
    EXPECT_EQ(cSoundManager::PlaySampleEx(bad, false), -1) << bad;
    EXPECT_EQ(cSoundManager::PlaySampleDspEx(bad, false, nullptr), -1) << bad;
  }
  // PlaySample is heard at once, while PlaySampleEx returns a paused channel. The caller can set
  // its position or volume first and must then release it with SetPaused(channel, false), or it
  // stays silent.
  const int playing = cSoundManager::PlaySample(slot, false);
  const int paused = cSoundManager::PlaySampleEx(slot, false);
  ASSERT_GE(playing, 0);
  ASSERT_GE(paused, 0);
  EXPECT_FALSE(cSoundManager::GetPaused(playing));
  EXPECT_TRUE(cSoundManager::GetPaused(paused));
  EXPECT_TRUE(cSoundManager::SetPaused(paused, false));
  EXPECT_FALSE(cSoundManager::GetPaused(paused));

  // Channel calls refuse -1 and the kit's "all channels" codes.
  EXPECT_FALSE(cSoundManager::StopSample(-1));
  EXPECT_FALSE(cSoundManager::SetVolume(FSOUND_ALL, 0));
  // The sound started above still runs, so neither refused call reached it.
  EXPECT_TRUE(cSoundManager::IsPlaying(playing));

  // Close takes away the tables and the kit together, so an old slot number and an old channel
  // number both have to be refused afterwards.
  cSoundManager::Close();
  EXPECT_EQ(cSoundManager::PlaySample(slot, false), -1);
  EXPECT_FALSE(cSoundManager::IsPlaying(playing));
}

// Settings made on a sample are stored in its table entry and in the kit's sample, and a channel
// started later takes them over. Volume 90 of 255 arrives as gain 90/255, about 0.35, and the
// distances 2 and 40 arrive unchanged.
TEST_F(SoundManager, SampleSettingsReachTheKit) {
  test::WriteFile("Sound/a.wav", Wav(22050));
  Start();
  const int slot = Load("Sound/a.wav", false, 0, true);
  EXPECT_TRUE(cSoundManager::SetSampleVolume(slot, 90));
  EXPECT_TRUE(cSoundManager::SetSampleMinMaxDistance(slot, 2.0f, 40.0f));
  EXPECT_TRUE(cSoundManager::SetSampleLoopMode(slot, 2));
  EXPECT_EQ(cSoundManager::Samples[slot].volume, 90);
  EXPECT_EQ(cSoundManager::Samples[slot].maxDistance, 40.0f);
  const sSample& s = cSoundManager::Samples[slot];
  EXPECT_EQ(FSOUND_Sample_GetMode(s.handle) & (FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI),
            FSOUND_LOOP_BIDI);
  // An unknown loop mode is kept, and the kit's loop flag stays.
  EXPECT_TRUE(cSoundManager::SetSampleLoopMode(slot, 7));
  EXPECT_EQ(s.loopMode, 7);
  EXPECT_EQ(FSOUND_Sample_GetMode(s.handle) & FSOUND_LOOP_BIDI, FSOUND_LOOP_BIDI);

  const int channel = cSoundManager::PlaySampleEx(slot, false);
  ASSERT_GE(channel, 0);
  // Voice keeps the low 12 bits of the channel number, which index the device's voices. The
  // reference shows the state left by PlaySampleEx, which ran after the settings were made.
  const platform::sVoiceParams& p = rec->voices[Voice(channel)].params;
  EXPECT_FLOAT_EQ(p.gain, 90.0f / 255.0f);
  EXPECT_EQ(p.minDistance, 2.0f);
  EXPECT_EQ(p.maxDistance, 40.0f);
  // Loop mode 7 did not clear the two-way loop flag set by mode 2, so the voice still loops.
  EXPECT_TRUE(p.loop);
  // -1 and 512 are the first indexes outside the table at either end.
  EXPECT_FALSE(cSoundManager::SetSampleVolume(-1, 10));
  EXPECT_FALSE(cSoundManager::SetSampleMinMaxDistance(512, 1, 2));
}

TEST_F(SoundManager, IsSamplePlayingFreesAnEndedChannel) {
  test::WriteFile("Sound/a.wav", Wav(22050));
  test::WriteFile("Sound/b.wav", Wav(11025));
  Start();
  const int a = Load("Sound/a.wav");
  const int b = Load("Sound/b.wav");
  const int channel = cSoundManager::PlaySample(a, false);
  ASSERT_GE(channel, 0);
  // The answer is true only if the channel is running and carries that very sample: sample b on
  // a's channel is false, and so are slots outside the table and channel -1.
  EXPECT_TRUE(cSoundManager::IsSamplePlaying(a, channel));
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(b, channel));
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(-1, channel));
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(512, channel));
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(a, -1));

  // Finish lets the voice run out by itself, without a stop call from the manager. The query that
  // follows is not a pure read: it notices the end and stops the channel, which drops its sample.
  rec->Finish(Voice(channel));
  // The number of calls is taken first so that the Stop found below is known to come from the
  // query and not from earlier work.
  const size_t before = rec->calls.size();
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(a, channel));
  ASSERT_GT(rec->calls.size(), before);
  EXPECT_EQ(rec->calls.back(), "Stop " + std::to_string(Voice(channel)));
  EXPECT_EQ(FSOUND_GetCurrentSample(channel), nullptr);
}

// A position of exactly 0, 0, 0 counts as not set: the call returns false and the voice keeps its
// old values, velocity included. A sound meant for the origin therefore needs a position that
// differs slightly from zero.
TEST_F(SoundManager, ZeroPositionsAreNotSent) {
  test::WriteFile("Sound/a.wav", Wav(22050));
  Start();
  const int channel = cSoundManager::PlaySampleEx(Load("Sound/a.wav"), false);
  ASSERT_GE(channel, 0);
  // A reference into the device, so the checks below see later changes without fetching the voice
  // again.
  const platform::sVoiceParams& p = rec->voices[Voice(channel)].params;
  // Known values other than zero go in first; without them a zero that was sent by mistake could
  // not be told from one that was held back.
  ASSERT_TRUE(cSoundManager::SetChannelAttributesEx2(channel, cVector(1, 2, 3), cVector(4, 5, 6)));
  EXPECT_EQ(p.pos[2], 3.0f);
  EXPECT_EQ(p.vel[0], 4.0f);

  const cVector zero(0, 0, 0);
  const sChannel atZero{channel, 0, 0, 0, 0};
  EXPECT_FALSE(cSoundManager::SetChannelAttributesEx(channel, zero));
  EXPECT_FALSE(cSoundManager::SetChannelAttributesEx2(channel, zero, cVector(1, 1, 1)));
  EXPECT_FALSE(cSoundManager::SetChannelAttributes(&atZero));
  EXPECT_FALSE(cSoundManager::SetChannelAttributes(nullptr));
  EXPECT_EQ(p.pos[0], 1.0f);
  EXPECT_EQ(p.pos[2], 3.0f);
  EXPECT_EQ(p.vel[0], 4.0f);

  // SetChannelAttributes sends zero velocity with the position.
  const sChannel at{channel, 99, -5, 0, 0};
  EXPECT_TRUE(cSoundManager::SetChannelAttributes(&at));
  EXPECT_EQ(p.pos[0], -5.0f);
  EXPECT_EQ(p.vel[0], 0.0f);

  // The listener's position is valid here, yet the call is refused until up[1] is set. A refusal
  // sends nothing at all, so the device still has position 0 after the first call and gets 1 with
  // the second.
  sListener l{{1, 2, 3}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}};
  EXPECT_FALSE(cSoundManager::SetListenerAttributes(&l));
  EXPECT_EQ(rec->listener.pos[0], 0.0f);
  l.up[1] = 1.0f;
  EXPECT_TRUE(cSoundManager::SetListenerAttributes(&l));
  EXPECT_EQ(rec->listener.pos[0], 1.0f);

  EXPECT_TRUE(cSoundManager::SetListenerFactors(2.0f, 0.5f, 3.0f));
  EXPECT_EQ(rec->listener.distanceFactor, 2.0f);
  EXPECT_EQ(rec->listener.dopplerFactor, 0.5f);
  EXPECT_EQ(rec->listener.rolloffFactor, 3.0f);
}

TEST_F(SoundManager, StreamsOpenOncePlayAndRelease) {
  test::WriteFile("Music/theme.wav", Wav(22050, 4000));
  Start();
  const int slot = cSoundManager::LoadStream("Music/theme.wav");
  ASSERT_EQ(slot, 0);
  // A stream is matched by its name, so the second request gives the same slot and StreamNum stays
  // at 1.
  EXPECT_EQ(cSoundManager::LoadStream("Music/theme.wav"), slot);
  EXPECT_EQ(cSoundManager::StreamNum, 1);
  const int channel = cSoundManager::PlayStream(slot, false);
  EXPECT_GE(channel, 0);
  EXPECT_TRUE(cSoundManager::IsPlaying(channel));
  EXPECT_TRUE(cSoundManager::SetStreamLoopMode(slot, 0));
  // Streams are stricter than samples: an unknown loop mode is refused here, while
  // SetSampleLoopMode stores it and returns true.
  EXPECT_FALSE(cSoundManager::SetStreamLoopMode(slot, 3));
  EXPECT_TRUE(cSoundManager::StopStream(slot));
  EXPECT_FALSE(cSoundManager::IsPlaying(channel));
  EXPECT_EQ(cSoundManager::PlayStream(1, false), -1);
  EXPECT_FALSE(cSoundManager::StopStream(-1));

  // A missing stream keeps its name in a free slot: asking again gives that slot, and it plays nothing.
  EXPECT_EQ(cSoundManager::LoadStream("Music/none.ogg"), -1);
  EXPECT_TRUE(Logged("cSoundManager::LoadStream error - File not found! 'Music/none.ogg'"));
  // A slot number from LoadStream is thus no proof that the stream can play; PlayStream still has
  // to be checked for -1.
  EXPECT_EQ(cSoundManager::LoadStream("Music/none.ogg"), 1);
  EXPECT_EQ(cSoundManager::PlayStream(1, false), -1);

  // That free slot is the next stream's.
  for (int i = 1; i < SOUND_MAX_STREAMS; ++i) {
    const std::string name = "Music/m" + std::to_string(i) + ".wav";
    test::WriteFile(name, Wav(11025));
    ASSERT_EQ(cSoundManager::LoadStream(name.c_str()), i);
  }
  test::WriteFile("Music/extra.wav", Wav(11025));
  EXPECT_EQ(cSoundManager::LoadStream("Music/extra.wav"), -1);
  // The missing stream's name was overwritten in slot 1, so it is no longer found, and in a full
  // table there is no free slot to keep it in again.
  EXPECT_EQ(cSoundManager::LoadStream("Music/none.ogg"), -1);

  EXPECT_TRUE(cSoundManager::UnLoadStream(slot));
  EXPECT_FALSE(cSoundManager::UnLoadStream(slot));
  EXPECT_EQ(cSoundManager::LoadStream("Music/extra.wav"), slot);
  // Flush empties the entries but keeps the tables, which can still be read below; Close and Done
  // leave the table pointers null.
  cSoundManager::Flush();
  EXPECT_EQ(cSoundManager::GetUsedMemory(), 0);
  EXPECT_EQ(cSoundManager::Streams[5].slot, -1);
  EXPECT_EQ(cSoundManager::Streams[1].name[0], 0);
}

// Close saves the tables and ReInit loads them again at the new rate, with the entries in their
// old slots so that slot numbers held by callers stay valid. A name that begins with a rate folder
// is changed to the new rate's folder, Sound44 to Sound11 here, while other names stay as they
// are. The three step.wav files differ in rate, so the frequency shows which one was read.
TEST_F(SoundManager, ReInitMovesSamplesToTheFolderOfTheNewRate) {
  test::WriteFile("Sound44/Sound/step.wav", Wav(44100));
  test::WriteFile("Sound11/Sound/step.wav", Wav(11025));
  test::WriteFile("Sound22/Sound/step.wav", Wav(22050));
  test::WriteFile("Menu/click.wav", Wav(22050));
  test::WriteFile("Music/theme.wav", Wav(22050, 4000));
  Start(44100);
  const int step = Load("Sound44/Sound/step.wav", false, 1, true);
  const int click = Load("Menu/click.wav", false, 0, false);
  const int music = cSoundManager::LoadStream("Music/theme.wav");
  ASSERT_EQ(step, 0);
  ASSERT_EQ(click, 1);
  ASSERT_EQ(music, 0);
  // Distances and volume are changed after loading, so the checks after ReInit prove that they
  // were saved and put back, not just read from the file again.
  cSoundManager::SetSampleMinMaxDistance(step, 3.0f, 70.0f);
  cSoundManager::SetSampleVolume(step, 120);

  cSoundManager::Close();
  EXPECT_TRUE(cSoundManager::GetClosed());
  EXPECT_FALSE(cSoundManager::GetSound());
  EXPECT_EQ(cSoundManager::Samples, nullptr);
  EXPECT_EQ(platform::SoundKitRecording(), nullptr);

  cSoundManager::ReInit(true, 11025);
  rec = platform::SoundKitRecording();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->mixRate, 11025);
  EXPECT_EQ(cSoundManager::GetMixRate(), 11025);
  EXPECT_TRUE(Logged("---\tMixrate: 11025"));
  const sSample& s = cSoundManager::Samples[step];
  EXPECT_STREQ(s.name, "Sound11/Sound/step.wav");
  EXPECT_EQ(s.frequency, 11025);  // read from the 11 kHz file
  EXPECT_EQ(s.loopMode, 1);
  EXPECT_EQ(s.hw3d, 1);
  EXPECT_EQ(s.minDistance, 3.0f);
  EXPECT_EQ(s.maxDistance, 70.0f);
  EXPECT_EQ(s.volume, 120);
  EXPECT_STREQ(cSoundManager::Samples[click].name, "Menu/click.wav");
  EXPECT_STREQ(cSoundManager::Streams[music].name, "Music/theme.wav");
  EXPECT_GE(cSoundManager::PlayStream(music, false), 0);
  // The saved tables last just from Close to ReInit. They are gone once the reload is done, which
  // is why a further ReInit finds nothing to restore.
  EXPECT_EQ(cSoundManager::SavedSamples, nullptr);
  EXPECT_EQ(cSoundManager::SavedStreams, nullptr);

  // Without a Close in between there is nothing to reload.
  cSoundManager::ReInit(true, 22050);
  EXPECT_EQ(cSoundManager::Samples[0].slot, -1);
  EXPECT_EQ(cSoundManager::Streams[0].slot, -1);

  // A rate without a folder of its own leaves the names alone.
  Load("Sound22/Sound/step.wav");
  cSoundManager::Close();
  cSoundManager::ReInit(true, 48000);
  EXPECT_STREQ(cSoundManager::Samples[0].name, "Sound22/Sound/step.wav");
}

// Sound files are outside input: a damaged one is refused with log lines and never read past its end (the
// sanitizer build checks that part); the default sample takes its place, as for a missing file.
TEST_F(SoundManager, HostileSoundFilesAreRefused) {
  std::string huge = Wav(22050);
  const size_t data = huge.find("data");
  ASSERT_NE(data, std::string::npos);
  // The four bytes after "data" are the chunk's length field in a WAVE file.
  std::memcpy(&huge[data + 4], "\xF0\xFF\xFF\x7F", 4);  // a data chunk far longer than the file
  std::string noChannels = Wav(22050);
  // Bytes 22 and 23 of the header hold the channel count, so this file claims to have none.
  noChannels[22] = 0;
  noChannels[23] = 0;
  const std::string cases[] = {
      "", "RIFF", std::string(300, '\xFF'), huge, noChannels, Wav(22050).substr(0, 40), "OggS" + std::string(100, '\0'),
  };
  int n = 0;
  for (const std::string& image : cases) {
    SCOPED_TRACE(n);
    const std::string name = "Sound/bad" + std::to_string(n++) + ".wav";
    test::WriteFile(name, image);
    // Each damaged file gets a fresh manager, so the default must land in slot 0 and any trace of
    // the refused load would show up in slot 1 or in the memory total.
    Start();
    EXPECT_EQ(Load(name.c_str()), 0);
    EXPECT_NE(Log().find("cSoundManager::LoadSample error! '" + name + " - "), std::string::npos);
    EXPECT_STREQ(cSoundManager::Samples[0].name, SOUND_DEFAULT_SAMPLE);
    EXPECT_EQ(cSoundManager::Samples[1].slot, -1);
    EXPECT_EQ(cSoundManager::GetUsedMemory(), int(Wav(22050).size()));
    // Streams have no default to fall back on, so the same file gives -1 here, and no open file
    // may remain in the slot.
    EXPECT_EQ(cSoundManager::LoadStream(name.c_str()), -1);
    EXPECT_TRUE(Logged("cSoundManager::LoadStream error! '" + name + "'"));
    EXPECT_EQ(cSoundManager::Streams[0].file, nullptr);
    cSoundManager::Done();
  }
  // The case of 300 equal bytes is the third, number 2, hence the size 300 and the name bad2.wav.
  EXPECT_TRUE(Logged("Samplefile size: 300"));
  EXPECT_NE(Log().find("***\tcSoundManager: 'Sound/bad2.wav' refused: "), std::string::npos);
}

TEST_F(SoundManager, RefusedFileFallsBackToTheDefaultSampleAndKeepsTheKitUp) {
  test::WriteFile("Sound/a.wav", Wav(22050));
  test::WriteFile("Sound/bad.wav", "RIFF....WAVEjunk");
  Start();
  // A good sample is loaded first and played after the refusals; it would fail if a bad file had
  // shut the kit down.
  const int a = Load("Sound/a.wav");
  char name[SOUND_NAME_SIZE];
  CopyTextField(name, "Sound/bad.wav");
  const int bad = cSoundManager::LoadSample(name, false, 0, true);
  ASSERT_GE(bad, 0);
  EXPECT_STREQ(name, SOUND_DEFAULT_SAMPLE);
  EXPECT_STREQ(cSoundManager::Samples[bad].name, SOUND_DEFAULT_SAMPLE);
  EXPECT_NE(Log().find("cSoundManager::LoadSample error! 'Sound/bad.wav"), std::string::npos);
  EXPECT_FALSE(cSoundManager::GetClosed());
  EXPECT_GE(cSoundManager::PlaySample(a, false), 0);
  EXPECT_GE(cSoundManager::PlaySample(bad, false), 0);
  // A damaged default sample gives nothing, and still leaves the kit up.
  test::WriteFile(SOUND_DEFAULT_SAMPLE, "RIFF....WAVEjunk");
  // Loop mode 1 differs from the default entry already in the table, so the damaged default itself
  // has to be loaded.
  EXPECT_EQ(Load("Sound/bad.wav", false, 1), -1);
  EXPECT_GE(cSoundManager::PlaySample(a, false), 0);
}

TEST_F(SoundManager, DoneReleasesEverythingAndLogsTheKitMemory) {
  test::WriteFile("Sound/a.wav", Wav(22050, 2048));
  test::WriteFile("Music/theme.wav", Wav(22050, 4000));
  Start();
  Load("Sound/a.wav");
  cSoundManager::LoadStream("Music/theme.wav");
  // Taken before Done, which logs the same figure in whole units of 1024 bytes. The lower bound is
  // the sample alone: 2048 mono frames of 2 bytes are 4096 bytes.
  const int peak = cSoundManager::GetFmodUsedMemory();
  EXPECT_GE(peak, 2048 * 2);
  cSoundManager::Done();
  EXPECT_TRUE(Logged("---\tUsed FMOD Memory: " + std::to_string(peak / 1024) + "Kb"));
  EXPECT_TRUE(cSoundManager::GetClosed());
  EXPECT_FALSE(cSoundManager::GetSound());
  EXPECT_EQ(cSoundManager::Samples, nullptr);
  EXPECT_EQ(cSoundManager::Streams, nullptr);
  EXPECT_EQ(platform::SoundKitRecording(), nullptr);
  // Every call stays safe once the manager is finished.
  EXPECT_EQ(Load("Sound/a.wav"), -1);
  EXPECT_EQ(cSoundManager::LoadStream("Music/theme.wav"), -1);
  EXPECT_FALSE(cSoundManager::UnLoadSample(0));
  EXPECT_FALSE(cSoundManager::UnLoadStream(0));
  cSoundManager::Flush();
  cSoundManager::Close();
  // Done may be called again after it has finished and still reports success; the fixture's
  // TearDown relies on this, as it calls Done after each test.
  EXPECT_TRUE(cSoundManager::Done());
}

TEST_F(SoundManager, MasterVolumeAndErrorTexts) {
  Start();
  // The volume runs to 255 and reaches the device as the listener's gain, 100/255 or about 0.39,
  // not as a change to single voices. TearDown sets it back to 255.
  EXPECT_TRUE(cSoundManager::SetMasterVolume(100));
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 100);
  EXPECT_FLOAT_EQ(rec->listener.gain, 100.0f / 255.0f);
  EXPECT_EQ(cSoundManager::GetDriverNum(), 1);
  EXPECT_STREQ(cSoundManager::GetDriverName(0), "Recording device");
  // An index past the last driver gives an empty string and not a null pointer, so the result can
  // be printed unchecked.
  EXPECT_STREQ(cSoundManager::GetDriverName(5), "");
  // The error text describes the latest failure, so a refused call is needed just before it is
  // read.
  EXPECT_FALSE(cSoundManager::SetFx(-1, 0));
  EXPECT_STREQ(cSoundManager::GetFMODError(), "An invalid parameter was passed to this function");
}

}  // namespace
