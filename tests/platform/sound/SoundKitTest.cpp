// The kit's bookkeeping against the recording device: start-up, samples and their modes, channel allocation
// and handles, 3D and master settings, streams, and every call before start-up and after close.
#include <gtest/gtest.h>

#include "platform/sound/RecordingSoundDevice.h"
#include "tests/platform/sound/SoundFixtures.h"

using namespace platform;

namespace {

// Starts the kit on the recording device before each test and closes it afterwards. Tests act
// through the FSOUND calls and then look in rec to see what reached the device. rec is fetched
// once, after the first start; the tests that close and restart the kit do not use it after that.
class SoundKit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The config and the device choice are shared by the whole process, so they are set before
    // FSOUND_Init brings the device up.
    RecordingConfig() = sRecordingConfig{};
    SoundKitSelectDevice(eSoundDevice::Recording);
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
    rec = SoundKitRecording();
    ASSERT_NE(rec, nullptr);
    // Both sounds last about 100 ms, but differ in rate and channel count, so a test can tell
    // which one's format it sees.
    mono = test::MakeWav(22050, 1, 16, test::Sine(22050, 1, 2205, 440.0f));
    stereo = test::MakeWav(11025, 2, 16, test::Sine(11025, 2, 1102, 440.0f));
  }
  void TearDown() override {
    FSOUND_Close();
    // ThreeDAttributesAndListener leaves the master volume at 0; this puts full volume back for
    // the next test.
    FSOUND_SetSFXMasterVolume(255);
    SoundKitSelectDevice(eSoundDevice::OpenAL);
    RecordingConfig() = sRecordingConfig{};
  }
  // FSOUND_LOADMEMORY makes the kit take the pointer as the image itself instead of a file name,
  // so the length must go with it.
  FSOUND_SAMPLE* Load(const std::string& image, unsigned mode) {
    return FSOUND_Sample_Load(FSOUND_FREE, image.data(), mode | FSOUND_LOADMEMORY, 0, int(image.size()));
  }
  // The low 12 bits of a handle are the channel number, which is also the index into rec->voices;
  // the bits above hold the generation. Handle 4097 (0x1001) is channel 1 in generation 1.
  static int Voice(int handle) { return handle & 0xFFF; }
  cRecordingSoundDevice* rec = nullptr;
  std::string mono, stereo;
};

TEST_F(SoundKit, SampleModesDecideDimensionAndChannels) {
  FSOUND_SAMPLE* s3d = Load(stereo, FSOUND_LOOP_OFF | FSOUND_HW3D);
  FSOUND_SAMPLE* s2d = Load(stereo, FSOUND_LOOP_OFF | FSOUND_HW2D);
  ASSERT_TRUE(s3d && s2d);
  // 3D sounds are points: stereo is mixed down at load; 2D keeps its channels.
  EXPECT_EQ(rec->buffers.rbegin()->second.channels, 2);
  // The buffers are walked in key order: the first is the 3D load, the next the 2D one.
  EXPECT_EQ(std::next(rec->buffers.begin())->second.channels, 2);
  EXPECT_EQ(rec->buffers.begin()->second.channels, 1);
  // LOOP_OFF (0x1) and HW3D (0x1000) come from the test, LOADMEMORY (0x8000) is added by Load; the
  // device sees them together as 0x9001.
  EXPECT_EQ(rec->buffers.begin()->second.mode, 0x9001u);

  int freq, vol, pan, pri;
  ASSERT_TRUE(FSOUND_Sample_GetDefaults(s3d, &freq, &vol, &pan, &pri));
  EXPECT_EQ(freq, 11025);
  EXPECT_EQ(vol, 255);
  EXPECT_EQ(pan, 128);
  EXPECT_EQ(pri, 128);
  // -1 leaves a default as it is: the frequency is still 11025 afterwards, while volume and
  // priority change.
  ASSERT_TRUE(FSOUND_Sample_SetDefaults(s3d, -1, 100, -1, 200));
  ASSERT_TRUE(FSOUND_Sample_GetDefaults(s3d, &freq, &vol, &pan, &pri));
  EXPECT_EQ(freq, 11025);
  EXPECT_EQ(vol, 100);
  EXPECT_EQ(pri, 200);

  // Started paused, so the voices can be examined before anything sounds. The gain comes from the
  // sample's default volume, here 100 of 255.
  const int c3 = FSOUND_PlaySoundEx(FSOUND_FREE, s3d, nullptr, true);
  const int c2 = FSOUND_PlaySoundEx(FSOUND_FREE, s2d, nullptr, true);
  ASSERT_GE(c3, 0);
  ASSERT_GE(c2, 0);
  EXPECT_TRUE(rec->voices[Voice(c3)].params.is3D);
  EXPECT_FALSE(rec->voices[Voice(c2)].params.is3D);
  EXPECT_FLOAT_EQ(rec->voices[Voice(c3)].params.gain, 100.0f / 255.0f);
  EXPECT_EQ(FSOUND_GetPaused(c3), 1);
  EXPECT_EQ(FSOUND_GetCurrentSample(c3), s3d);
}

TEST_F(SoundKit, RefusedModeLetsTheCallerFallBack) {
  // Makes the recording device refuse both hardware modes. The kit is closed and started again so
  // that the new device runs under this config.
  RecordingConfig().refuseModeBits = FSOUND_HW3D | FSOUND_HW2D;
  FSOUND_Close();
  ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
  EXPECT_EQ(Load(mono, 0x9001), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CREATEBUFFER);
  // 0x9001 carries the HW3D bit and 0x88001 the HW2D bit, so both are refused. 0xA001 carries
  // neither and loads, which also sets the error back to none.
  EXPECT_EQ(Load(mono, 0x88001), nullptr);
  EXPECT_NE(Load(mono, 0xA001), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_NONE);

  // The RIFF and WAVE marks are there but no format chunk follows, so the image is turned down for
  // its content and not for its mode.
  const std::string junk = "RIFF0000WAVEjunk";
  EXPECT_EQ(Load(junk, 0xA001), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_FORMAT);
  EXPECT_STRNE(SoundKitLastRefusal(), "");
  // A negative length must be refused even though the image itself is good.
  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, mono.data(), 0xA001, 0, -5), nullptr);
}

TEST_F(SoundKit, FrequencyIsAbsoluteHertzAndVolumeLinear) {
  FSOUND_SAMPLE* s = Load(mono, 0x9001);
  const int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  // The device takes a ratio to the sample's own rate: 44100 / 22050 gives a pitch of 2.
  ASSERT_TRUE(FSOUND_SetFrequency(ch, 44100));
  EXPECT_FLOAT_EQ(rec->voices[Voice(ch)].params.pitch, 2.0f);
  EXPECT_EQ(FSOUND_GetFrequency(ch), 44100);
  // Volume runs from 0 to 255 and maps straight to gain: 51 / 255 = 0.2. A value above the range
  // is clamped, so 999 reads back as 255.
  ASSERT_TRUE(FSOUND_SetVolume(ch, 51));
  EXPECT_FLOAT_EQ(rec->voices[Voice(ch)].params.gain, 0.2f);
  ASSERT_TRUE(FSOUND_SetVolume(ch, 999));
  EXPECT_EQ(FSOUND_GetVolume(ch), 255);
}

TEST_F(SoundKit, StaleHandleAfterReuseDoesNothing) {
  FSOUND_SAMPLE* s = Load(mono, 0x9001);
  // Channel 0 is asked for by number both times, so the second play surely reuses the first one's
  // channel. Only the generation part of the handle can then tell the two apart.
  const int first = FSOUND_PlaySound(0, s);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(FSOUND_StopSound(first));
  const int second = FSOUND_PlaySound(0, s);
  ASSERT_GE(second, 0);
  EXPECT_EQ(Voice(first), Voice(second));
  EXPECT_NE(first, second);
  // Sets a volume that a write through the stale handle would overwrite with 10; reading 200 back
  // shows that the new sound was left alone.
  FSOUND_SetVolume(second, 200);
  EXPECT_FALSE(FSOUND_SetVolume(first, 10));
  EXPECT_FALSE(FSOUND_StopSound(first));
  EXPECT_FALSE(FSOUND_SetPaused(first, true));
  EXPECT_EQ(FSOUND_IsPlaying(first), 0);
  EXPECT_EQ(FSOUND_GetVolume(second), 200);
  EXPECT_EQ(FSOUND_IsPlaying(second), 1);
  // Handle 0 is never valid: generations start at 1.
  EXPECT_FALSE(FSOUND_SetVolume(0, 10));
}

TEST_F(SoundKit, PriorityStealingKeepsPriority255) {
  FSOUND_SAMPLE* high = Load(mono, 0x9001);
  FSOUND_SAMPLE* low = Load(mono, 0x9001);
  FSOUND_Sample_SetDefaults(high, -1, -1, -1, 255);
  FSOUND_Sample_SetDefaults(low, -1, -1, -1, 10);
  std::vector<int> handles;
  // 127 sounds of priority 255 and one of priority 10 fill the 128 channels asked for in
  // FSOUND_Init, which leaves exactly one channel that can be taken.
  for (int i = 0; i < 127; ++i) handles.push_back(FSOUND_PlaySound(FSOUND_FREE, high));
  const int lowChannel = FSOUND_PlaySound(FSOUND_FREE, low);
  ASSERT_GE(lowChannel, 0);
  EXPECT_EQ(FSOUND_GetChannelsPlaying(), 128);

  // Full: a priority-255 sound takes the low one's channel, and then nothing more can be taken.
  const int stolen = FSOUND_PlaySound(FSOUND_FREE, high);
  ASSERT_GE(stolen, 0);
  EXPECT_EQ(Voice(stolen), Voice(lowChannel));
  EXPECT_EQ(FSOUND_IsPlaying(lowChannel), 0);
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, high), -1);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CHANNEL_ALLOC);
  // A priority-10 sound cannot push out one of 255 either, and the failed attempts must not have
  // stopped any of the first 127.
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, low), -1);
  for (int h : handles) EXPECT_EQ(FSOUND_IsPlaying(h), 1);

  // A sound that ended frees its channel for the next one.
  rec->Finish(Voice(handles[5]));
  // A free channel needs no contest of priorities, so even the low sound gets in, and it must land
  // on the only channel that has ended.
  const int next = FSOUND_PlaySound(FSOUND_FREE, low);
  EXPECT_EQ(Voice(next), Voice(handles[5]));
}

TEST_F(SoundKit, ReservedChannelsAreNotAllocated) {
  FSOUND_SAMPLE* s = Load(mono, 0x9001);
  const int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  ASSERT_TRUE(FSOUND_SetReserved(ch, true));
  // Stopped first, so that the reservation alone, and not a sound still playing, keeps FSOUND_FREE
  // from choosing this channel.
  FSOUND_StopSound(ch);
  const int other = FSOUND_PlaySound(FSOUND_FREE, s);
  EXPECT_NE(Voice(other), Voice(ch));
  // The reserved channel is still played on by number.
  EXPECT_EQ(Voice(FSOUND_PlaySound(Voice(ch), s)), Voice(ch));
}

TEST_F(SoundKit, ThreeDAttributesAndListener) {
  FSOUND_SAMPLE* s = Load(mono, 0x9001);
  FSOUND_Sample_SetMinMaxDistance(s, 2.0f, 40.0f);
  const int ch = FSOUND_PlaySoundEx(FSOUND_FREE, s, nullptr, true);
  const float pos[3] = {1, 2, 3}, vel[3] = {0, 0, -4};
  ASSERT_TRUE(FSOUND_3D_SetAttributes(ch, pos, vel));
  // A reference into the recorded voice, so it shows what later calls change. The distances were
  // set on the sample before the play and are carried into the voice.
  const sVoiceParams& p = rec->voices[Voice(ch)].params;
  EXPECT_EQ(p.pos[2], 3.0f);
  EXPECT_EQ(p.vel[2], -4.0f);
  EXPECT_EQ(p.minDistance, 2.0f);
  EXPECT_EQ(p.maxDistance, 40.0f);
  // One NaN component makes the kit refuse the whole position: y keeps the 2 set before, and no
  // part of the new vector is taken over.
  const float nan[3] = {0, NAN, 0};
  EXPECT_FALSE(FSOUND_3D_SetAttributes(ch, nan, nullptr));
  EXPECT_EQ(rec->voices[Voice(ch)].params.pos[1], 2.0f);

  // The three factors are global and reach the device as part of the listener, not of any voice.
  FSOUND_3D_SetDistanceFactor(2.0f);
  FSOUND_3D_SetDopplerFactor(0.5f);
  FSOUND_3D_SetRolloffFactor(3.0f);
  FSOUND_3D_Listener_SetAttributes(pos, nullptr, 0, 0, 1, 0, 1, 0);
  EXPECT_EQ(rec->listener.distanceFactor, 2.0f);
  EXPECT_EQ(rec->listener.dopplerFactor, 0.5f);
  EXPECT_EQ(rec->listener.rolloffFactor, 3.0f);
  EXPECT_EQ(rec->listener.pos[1], 2.0f);

  FSOUND_SetSFXMasterVolume(0);
  EXPECT_EQ(rec->listener.gain, 0.0f);
  EXPECT_EQ(FSOUND_GetSFXMasterVolume(), 0);
}

TEST_F(SoundKit, LoopModeIsTheSamplesAndPlaysInherit) {
  FSOUND_SAMPLE* s = Load(mono, 0x9001);
  // Changing the mode affects the plays that follow: each play below takes its loop flag from the
  // sample as it stands at that moment.
  ASSERT_TRUE(FSOUND_Sample_SetMode(s, FSOUND_LOOP_NORMAL));
  EXPECT_TRUE(rec->voices[Voice(FSOUND_PlaySound(FSOUND_FREE, s))].params.loop);
  ASSERT_TRUE(FSOUND_Sample_SetMode(s, FSOUND_LOOP_BIDI));
  // Counted after the mode change and before the play, so the extra buffer is one that the play
  // itself made. The device only has a plain loop flag, so back-and-forth looping becomes a buffer
  // of twice the length: 2205 frames forward and 2205 backward.
  const size_t before = rec->buffers.size();
  const int bidi = FSOUND_PlaySound(FSOUND_FREE, s);
  EXPECT_TRUE(rec->voices[Voice(bidi)].params.loop);
  ASSERT_EQ(rec->buffers.size(), before + 1);  // forward and backward
  EXPECT_EQ(rec->buffers.rbegin()->second.frames, 2 * 2205);
  ASSERT_TRUE(FSOUND_Sample_SetMode(s, FSOUND_LOOP_OFF));
  EXPECT_FALSE(rec->voices[Voice(FSOUND_PlaySound(FSOUND_FREE, s))].params.loop);
  // The mask drops the low four bits, where the loop flags are. What remains, HW3D and LOADMEMORY,
  // must have survived the three mode changes.
  EXPECT_EQ(FSOUND_Sample_GetMode(s) & 0xFFFF0, 0x9000u);
}

TEST_F(SoundKit, StreamRefillsAsBuffersPlayAndEnds) {
  // 12000 frames, or 1.5 s at 8000 Hz: more than the kit queues ahead at the start, so the stream
  // needs one refill before it runs out.
  const std::string music = test::MakeWav(8000, 1, 16, test::Sine(8000, 1, 8000 * 3 / 2, 200.0f));
  FSOUND_STREAM* st =
      FSOUND_Stream_Open(music.data(), (0x2A002 & ~FSOUND_LOOP_NORMAL) | FSOUND_LOOP_OFF, 0, int(music.size()));
  ASSERT_NE(st, nullptr);
  int ended = 0;
  // The callback is a plain function pointer, so its lambda cannot capture; it reaches the local
  // counter through this static pointer. It adds the user value 7, so a final count of exactly 7
  // means it was called once.
  static int* endedPtr;
  endedPtr = &ended;
  FSOUND_Stream_SetEndCallback(
      st,
      [](FSOUND_STREAM*, void*, int, int user) -> signed char {
        *endedPtr += user;
        return 1;
      },
      7);
  const int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, st, nullptr, true);
  ASSERT_GE(ch, 0);
  // The queue is filled by the play call itself, even when paused: four buffers of 2000 frames, a
  // quarter of a second each.
  auto& v = rec->voices[Voice(ch)];
  EXPECT_EQ(v.queued, 4);  // a second of audio ahead: plenty for a 51 ms update period
  EXPECT_EQ(v.queuedFrames, 4 * 2000);
  FSOUND_SetPaused(ch, false);
  // Two buffers are played out and the update tops the queue up with the last 4000 frames.
  // queuedFrames is a running total, so it goes to 12000 and does not fall as buffers are
  // consumed.
  rec->ConsumeStream(Voice(ch), 2);
  FSOUND_Update();
  EXPECT_EQ(v.queuedFrames, 4 * 2000 + 4000);  // 1.5 s in all, then the decoder is dry
  EXPECT_EQ(FSOUND_IsPlaying(ch), 1);
  // Now the whole queue is played out with nothing left to decode. The update that follows is what
  // notices the end, frees the channel and calls the callback.
  rec->ConsumeStream(Voice(ch), 4);
  FSOUND_Update();
  EXPECT_EQ(FSOUND_IsPlaying(ch), 0);
  EXPECT_EQ(ended, 7);
  EXPECT_TRUE(FSOUND_Stream_Close(st));
  // A closed stream is no longer known to the kit, so closing it again reports failure.
  EXPECT_FALSE(FSOUND_Stream_Close(st));
}

TEST_F(SoundKit, LoopingStreamWrapsAround) {
  // 3000 frames are fewer than the 8000 queued ahead, so the decoder must wrap even within a
  // single filling of the queue.
  const std::string music = test::MakeWav(8000, 1, 16, test::Sine(8000, 1, 3000, 200.0f));
  FSOUND_STREAM* st = FSOUND_Stream_Open(music.data(), 0x2A002, 0, int(music.size()));
  const int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, st, nullptr, false);
  for (int i = 0; i < 10; ++i) {
    // Drains the queue completely before each update. A looping stream must be filled up again
    // here and not be taken for one that has ended.
    rec->ConsumeStream(Voice(ch), 4);
    FSOUND_Update();
  }
  EXPECT_EQ(FSOUND_IsPlaying(ch), 1);
  EXPECT_EQ(rec->voices[Voice(ch)].queued, 4);
  EXPECT_TRUE(FSOUND_Stream_Stop(st));
  EXPECT_EQ(FSOUND_IsPlaying(ch), 0);
}

TEST_F(SoundKit, CloseKeepsHandlesHarmless) {
  FSOUND_SAMPLE* s = Load(mono, 0x9001);
  const std::string music = test::MakeWav(8000, 1, 16, test::Sine(8000, 1, 3000, 200.0f));
  FSOUND_STREAM* st = FSOUND_Stream_Open(music.data(), 0x2A002, 0, int(music.size()));
  const int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  // Closes with a sample, a stream and a playing channel still held. Playing either of them or
  // changing the channel must then fail with an error, not reach for the device that is gone.
  FSOUND_Close();
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, s), -1);
  EXPECT_EQ(FSOUND_Stream_PlayEx(FSOUND_FREE, st, nullptr, false), -1);
  EXPECT_FALSE(FSOUND_SetVolume(ch, 3));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
  // What the caller still holds can be freed after the close, once.
  FSOUND_Sample_Free(s);
  EXPECT_TRUE(FSOUND_Stream_Close(st));
  // Freeing the same sample a second time must do nothing.
  FSOUND_Sample_Free(s);
  // A handle from before the close must not come alive in the new session.
  ASSERT_TRUE(FSOUND_Init(22050, 128, 0));
  EXPECT_EQ(FSOUND_IsPlaying(ch), 0);
  EXPECT_EQ(FSOUND_GetOutputRate(), 22050);
}

TEST_F(SoundKit, HardwareChannelsFollowTheMinimum) {
  // The minimum can only be set while the kit is closed, so it closes before each change.
  FSOUND_Close();
  // The hardware offers 31 channels where at least 32 are wanted, so the kit reports none at all
  // instead of 31. With 32 on offer below, the minimum is met and they count.
  SoundKitSetHardwareChannels(31);
  FSOUND_SetMinHardwareChannels(32);
  FSOUND_SetMaxHardwareChannels(128);
  ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
  EXPECT_EQ(FSOUND_GetNumHWChannels(nullptr, nullptr, nullptr), 0);
  FSOUND_Close();
  SoundKitSetHardwareChannels(32);
  ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
  EXPECT_EQ(FSOUND_GetNumHWChannels(nullptr, nullptr, nullptr), 32);
  EXPECT_EQ(FSOUND_GetMaxChannels(), 128);
  EXPECT_TRUE(FSOUND_SetMinHardwareChannels(0) == false);  // busy while running
  FSOUND_Close();
  // The minimum outlasts a close, so it is put back to 0 for the tests that follow, once the kit
  // no longer refuses the change.
  FSOUND_SetMinHardwareChannels(0);
}

TEST_F(SoundKit, ReverbReachesTheDevice) {
  FSOUND_REVERB_PROPERTIES hangar{};
  ASSERT_TRUE(FSOUND_Reverb_GetPreset(11, &hangar));
  ASSERT_TRUE(FSOUND_Reverb_SetProperties(&hangar));
  // Preset numbers and environment numbers are not the same: preset 11 carries environment 10.
  EXPECT_EQ(rec->reverb.Environment, 10u);
  FSOUND_SAMPLE* s = Load(mono, 0x9001);
  const int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  FSOUND_REVERB_CHANNELPROPERTIES props{};
  props.Occlusion = -3000;
  props.OcclusionDirectRatio = 1.0f;
  ASSERT_TRUE(FSOUND_Reverb_SetChannelProperties(ch, &props));
  EXPECT_EQ(rec->voices[Voice(ch)].params.reverb.Occlusion, -3000);

  RecordingConfig().reverb = false;
  // Restarts on a device without reverb. The same properties that were accepted above must now be
  // refused, with an error that says why.
  FSOUND_Close();
  ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
  EXPECT_FALSE(FSOUND_Reverb_SetProperties(&hangar));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_NO_EAX);
}

// Runs without the fixture, so no device is started. Calls with a result must report failure or
// zero; for those without one, getting through is the check.
TEST(SoundKitClosed, EveryCallIsSafe) {
  FSOUND_Close();
  // Addresses that belong to nothing. The kit has to turn them down without reading through them,
  // or the test would crash.
  FSOUND_SAMPLE* bogus = reinterpret_cast<FSOUND_SAMPLE*>(0x1234);
  FSOUND_STREAM* bogusStream = reinterpret_cast<FSOUND_STREAM*>(0x5678);
  const float v[3] = {1, 2, 3};
  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, "RIFF", FSOUND_LOADMEMORY, 0, 4), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, bogus), -1);
  EXPECT_EQ(FSOUND_PlaySoundEx(FSOUND_FREE, nullptr, nullptr, true), -1);
  EXPECT_FALSE(FSOUND_StopSound(FSOUND_ALL));
  // 4097 has the form of a real handle, channel 1 in generation 1, so it must be refused because
  // the kit is closed and not because it is malformed.
  EXPECT_FALSE(FSOUND_SetVolume(4097, 100));
  EXPECT_FALSE(FSOUND_SetPaused(-1, false));
  EXPECT_EQ(FSOUND_IsPlaying(4097), 0);
  EXPECT_EQ(FSOUND_GetCurrentSample(4097), nullptr);
  EXPECT_FALSE(FSOUND_3D_SetAttributes(4097, v, v));
  FSOUND_3D_Listener_SetAttributes(v, v, 0, 0, 1, 0, 1, 0);
  FSOUND_3D_SetDistanceFactor(1.0f);
  FSOUND_Update();
  FSOUND_Sample_Free(bogus);
  EXPECT_FALSE(FSOUND_Sample_SetMode(bogus, FSOUND_LOOP_NORMAL));
  EXPECT_FALSE(FSOUND_Sample_SetMinMaxDistance(nullptr, 1, 2));
  EXPECT_EQ(FSOUND_Stream_Open("OggS", FSOUND_LOADMEMORY, 0, 4), nullptr);
  EXPECT_FALSE(FSOUND_Stream_Stop(bogusStream));
  EXPECT_EQ(FSOUND_Stream_PlayEx(FSOUND_FREE, bogusStream, nullptr, false), -1);
  EXPECT_FALSE(FSOUND_Reverb_SetProperties(nullptr));
  EXPECT_FALSE(FSOUND_Reverb_SetChannelProperties(4097, nullptr));
  EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
  EXPECT_EQ(FSOUND_GetCPUUsage(), 0.0f);
  EXPECT_EQ(FSOUND_GetMaxChannels(), 0);
  EXPECT_EQ(FSOUND_FX_Enable(4097, 0), -1);
  // The memory query works even when closed. Starting from 1 shows that the 0 was really written.
  unsigned now = 1, peak = 1;
  EXPECT_TRUE(FSOUND_GetMemoryStats(&now, &peak));
  EXPECT_EQ(now, 0u);
}

TEST(SoundKitErrors, TextsByCode) {
  EXPECT_STREQ(FMOD_ErrorString(0), "No errors");
  // The texts are compared exactly, down to the space at the end of this one. Codes on either side
  // of the table, 19 and -1, share one fallback text.
  EXPECT_STREQ(FMOD_ErrorString(12), "Not enough memory ");
  EXPECT_STREQ(FMOD_ErrorString(18), "Required Mediaplayer codec is not installed");
  EXPECT_STREQ(FMOD_ErrorString(19), "Unknown error");
  EXPECT_STREQ(FMOD_ErrorString(-1), "Unknown error");
}

TEST(SoundKitPresets, TableInTheKitsOrder) {
  // The same struct is filled again by the next lookup, so that call has to overwrite what preset
  // 0 left in it.
  FSOUND_REVERB_PROPERTIES p{};
  ASSERT_TRUE(FSOUND_Reverb_GetPreset(0, &p));
  EXPECT_EQ(p.Room, -10000);
  EXPECT_EQ(p.Reflections, -2602);
  EXPECT_EQ(p.Flags, 0x33Fu);
  ASSERT_TRUE(FSOUND_Reverb_GetPreset(1, &p));  // GENERIC
  EXPECT_EQ(p.Room, -1000);
  EXPECT_EQ(p.RoomHF, -100);
  EXPECT_EQ(p.Reflections, -2602);
  EXPECT_EQ(p.Reverb, 200);
  EXPECT_FLOAT_EQ(p.DecayTime, 1.49f);
  EXPECT_FLOAT_EQ(p.EnvSize, 7.5f);
  EXPECT_EQ(p.AirAbsorptionHF, -5.0f);
  EXPECT_STREQ(FSOUND_Reverb_GetPresetName(12), "CARPETTEDHALLWAY");
  EXPECT_STREQ(FSOUND_Reverb_GetPresetName(23), "UNDERWATER");
  // Presets run from 0 to 23. Past the end the name lookup gives null, while the property lookup
  // returns false, as it does for a negative index.
  EXPECT_EQ(FSOUND_Reverb_GetPresetName(24), nullptr);
  EXPECT_FALSE(FSOUND_Reverb_GetPreset(24, &p));
  EXPECT_FALSE(FSOUND_Reverb_GetPreset(-1, &p));
}

}  // namespace
