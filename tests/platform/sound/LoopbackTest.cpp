// The kit over OpenAL Soft: the loopback device mixes into memory, so what a listener would hear is measured
// (channel levels, pitch, continuity); the null device stands for a machine without a sound card.
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sound/SoundDevice.h"
#include "tests/platform/sound/SoundFixtures.h"

using namespace platform;

namespace {

constexpr int RATE = 44100;

// The test environment selects OpenAL Soft's null backend; set it here too for runs outside CTest.
const bool nullBackend = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) GTEST_SKIP() << "no loopback device";
    SoundKitSelectDevice(eSoundDevice::Loopback);
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    ASSERT_TRUE(FSOUND_Init(RATE, 128, 0));
    tone = test::MakeWav(RATE, 1, 16, test::Sine(RATE, 1, RATE, 440.0f));
  }
  void TearDown() override {
    FSOUND_Close();
    FSOUND_SetSFXMasterVolume(255);
    SoundKitSelectDevice(eSoundDevice::OpenAL);
  }
  std::vector<s16> Render(int frames) {
    std::vector<s16> out(size_t(frames) * 2);
    EXPECT_TRUE(SoundKitRenderLoopback(out.data(), frames));
    return out;
  }
  // A looping 3D tone, started at `pos` with `vel`.
  int PlayTone(const float* pos, const float* vel, float minDistance = 1.0f, float maxDistance = 1000.0f) {
    if (!sample) {
      sample = FSOUND_Sample_Load(FSOUND_FREE, tone.data(), 0x9001, 0, int(tone.size()));
      EXPECT_NE(sample, nullptr);
      FSOUND_Sample_SetMode(sample, FSOUND_LOOP_NORMAL);
    }
    FSOUND_Sample_SetMinMaxDistance(sample, minDistance, maxDistance);
    const int ch = FSOUND_PlaySoundEx(FSOUND_FREE, sample, nullptr, true);
    FSOUND_3D_SetAttributes(ch, pos, vel);
    FSOUND_SetPaused(ch, false);
    FSOUND_Update();
    return ch;
  }
  void Listener(float fx, float fy, float fz) {
    const float origin[3] = {0, 0, 0};
    FSOUND_3D_Listener_SetAttributes(origin, origin, fx, fy, fz, 0, 1, 0);
  }
  std::string tone;
  FSOUND_SAMPLE* sample = nullptr;
};

// The mix clock is where a sound begins in the rendered output: it counts what was rendered, not what time passed.
TEST_F(Loopback, OutputClockCountsTheRenderedMix) {
  const long long start = SoundKitOutputMs();
  if (start < 0) GTEST_SKIP() << "no device clock";
  Render(RATE / 2);
  EXPECT_NEAR(double(SoundKitOutputMs() - start), 500.0, 2.0);
  Render(RATE / 10);
  EXPECT_NEAR(double(SoundKitOutputMs() - start), 600.0, 2.0);
  FSOUND_Close();
  EXPECT_EQ(SoundKitOutputMs(), -1);
}

TEST_F(Loopback, SourceOnTheRightIsLouderOnTheRight) {
  // Facing +x with +y up in left-handed coordinates, -z is on the right: only right with the z flip.
  Listener(1, 0, 0);
  const float right[3] = {0, 0, -5};
  const int ch = PlayTone(right, nullptr);
  Render(4410);
  std::vector<s16> out = Render(8820);
  EXPECT_GT(test::Rms(out, 1), 2.0 * test::Rms(out, 0));

  const float left[3] = {0, 0, 5};
  FSOUND_3D_SetAttributes(ch, left, nullptr);
  FSOUND_Update();
  Render(4410);
  out = Render(8820);
  EXPECT_GT(test::Rms(out, 0), 2.0 * test::Rms(out, 1));
}

TEST_F(Loopback, DopplerRaisesAnApproachingSource) {
  Listener(0, 0, 1);
  FSOUND_3D_SetDopplerFactor(1.0f);
  const float pos[3] = {0, 0, 50}, still[3] = {0, 0, 0}, approaching[3] = {0, 0, -100};
  const int ch = PlayTone(pos, still);
  Render(4410);
  const double base = test::Crossings(Render(RATE / 2), 0, RATE) / 2;
  EXPECT_NEAR(base, 440.0, 5.0);
  FSOUND_3D_SetAttributes(ch, pos, approaching);
  FSOUND_Update();
  Render(4410);
  const double shifted = test::Crossings(Render(RATE / 2), 0, RATE) / 2;
  EXPECT_NEAR(shifted / base, 343.3 / (343.3 - 100.0), 0.05);
}

TEST_F(Loopback, RolloffFollowsMinAndMaxDistance) {
  Listener(0, 0, 1);
  const float near[3] = {0, 0, 1};
  const int ch = PlayTone(near, nullptr, 2.0f, 8.0f);
  auto levelAt = [&](float distance) {
    const float pos[3] = {0, 0, distance};
    FSOUND_3D_SetAttributes(ch, pos, nullptr);
    FSOUND_Update();
    Render(4410);
    return test::Rms(Render(8820), 0);
  };
  const double inside = levelAt(1.0f);  // closer than the minimum: full level
  EXPECT_NEAR(levelAt(2.0f) / inside, 1.0, 0.05);
  EXPECT_NEAR(levelAt(4.0f) / inside, 0.5, 0.05);
  EXPECT_NEAR(levelAt(8.0f) / inside, 0.25, 0.03);
  EXPECT_NEAR(levelAt(40.0f) / inside, 0.25, 0.03);  // held beyond the maximum
}

TEST_F(Loopback, TwoDimensionalSamplesIgnorePosition) {
  Listener(0, 0, 1);
  FSOUND_SAMPLE* flat = FSOUND_Sample_Load(FSOUND_FREE, tone.data(), 0x88001, 0, int(tone.size()));
  ASSERT_NE(flat, nullptr);
  FSOUND_Sample_SetMode(flat, FSOUND_LOOP_NORMAL);
  const int ch = FSOUND_PlaySound(FSOUND_FREE, flat);
  Render(4410);
  const double level = test::Rms(Render(8820), 0);
  const float far[3] = {0, 0, 500};
  FSOUND_3D_SetAttributes(ch, far, nullptr);
  FSOUND_Update();
  Render(4410);
  EXPECT_NEAR(test::Rms(Render(8820), 0) / level, 1.0, 0.02);
}

// Reverb through EFX: a hangar leaves a tail after a short sound ends, the OFF preset none.
TEST_F(Loopback, GlobalReverbLeavesATail) {
  unsigned caps = 0;
  FSOUND_GetDriverCaps(0, &caps);
  if (!(caps & FSOUND_CAPS_EAX2)) GTEST_SKIP() << "no EFX";
  Listener(0, 0, 1);
  const std::string blip = test::MakeWav(RATE, 1, 16, test::Sine(RATE, 1, RATE / 10, 440.0f));
  FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_FREE, blip.data(), 0x9001, 0, int(blip.size()));
  ASSERT_NE(s, nullptr);
  auto tail = [&](int preset) {
    FSOUND_REVERB_PROPERTIES props{};
    FSOUND_Reverb_GetPreset(preset, &props);
    EXPECT_TRUE(FSOUND_Reverb_SetProperties(&props));
    Render(RATE);  // let an earlier tail die away
    const float pos[3] = {0, 0, 2};
    const int ch = FSOUND_PlaySoundEx(FSOUND_FREE, s, nullptr, true);
    FSOUND_3D_SetAttributes(ch, pos, nullptr);
    FSOUND_SetPaused(ch, false);
    FSOUND_Update();
    const std::vector<s16> out = Render(RATE / 2);
    return test::Rms(out, 0, RATE / 4, RATE / 2);  // well after the 100 ms sound
  };
  EXPECT_LT(tail(0), 20.0);
  EXPECT_GT(tail(11), 200.0);
}

TEST_F(Loopback, ChannelOcclusionMufflesTheDirectPath) {
  unsigned caps = 0;
  FSOUND_GetDriverCaps(0, &caps);
  if (!(caps & FSOUND_CAPS_EAX2)) GTEST_SKIP() << "no EFX";
  FSOUND_REVERB_PROPERTIES off{};
  FSOUND_Reverb_GetPreset(0, &off);
  FSOUND_Reverb_SetProperties(&off);
  Listener(0, 0, 1);
  const float pos[3] = {0, 0, 1};
  const int ch = PlayTone(pos, nullptr);
  Render(4410);
  const double open = test::Rms(Render(8820), 0);
  FSOUND_REVERB_CHANNELPROPERTIES props{};
  props.Occlusion = -2000;  // -20 dB at high frequencies, a quarter of that at 440 Hz with LF ratio 0.25
  props.OcclusionLFRatio = 0.25f;
  props.OcclusionDirectRatio = 1.0f;
  ASSERT_TRUE(FSOUND_Reverb_SetChannelProperties(ch, &props));
  FSOUND_Update();
  Render(4410);
  const double muffled = test::Rms(Render(8820), 0);
  EXPECT_LT(muffled, open * 0.75);
  EXPECT_GT(muffled, open * 0.2);
  props.Occlusion = -10000;
  FSOUND_Reverb_SetChannelProperties(ch, &props);
  FSOUND_Update();
  Render(4410);
  EXPECT_LT(test::Rms(Render(8820), 0), open * 0.01);
}

TEST_F(Loopback, StealingAndStaleHandlesOnTheMixer) {
  Listener(0, 0, 1);
  const float pos[3] = {0, 0, 1};
  const int first = PlayTone(pos, nullptr);
  FSOUND_StopSound(first);
  const int reused = FSOUND_PlaySound(first & 0xFFF, sample);
  ASSERT_GE(reused, 0);
  FSOUND_3D_SetAttributes(reused, pos, nullptr);
  // The old handle names the same channel but controls nothing now.
  EXPECT_FALSE(FSOUND_SetVolume(first, 0));
  EXPECT_FALSE(FSOUND_StopSound(first));
  Render(4410);
  EXPECT_GT(test::Rms(Render(4410), 0), 1000.0);

  FSOUND_Sample_SetDefaults(sample, -1, -1, -1, 255);
  std::vector<int> kept;
  for (int i = 0; i < 128; ++i) kept.push_back(FSOUND_PlaySound(FSOUND_FREE, sample));
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
  Render(441);
  int playing = 0;
  for (int h : kept) playing += FSOUND_IsPlaying(h);
  EXPECT_EQ(playing, 128);
  EXPECT_EQ(FSOUND_IsPlaying(reused), 0);  // the one priority-128 sound gave way
}

class LoopbackStream : public Loopback {
 protected:
  void SetUp() override {
    Loopback::SetUp();
    if (IsSkipped()) return;
    music = test::MakeWav(RATE, 2, 16, test::Sine(RATE, 2, RATE * 3, 440.0f));
    stream = FSOUND_Stream_Open(music.data(), 0x2A002, 0, int(music.size()));
    ASSERT_NE(stream, nullptr);
  }
  // Renders `seconds` in 51 ms steps with an update after each, as the game's sound task does.
  std::vector<s16> Play(double seconds) {
    std::vector<s16> all;
    const int step = RATE * 51 / 1000;
    for (int done = 0; done < int(seconds * RATE); done += step) {
      const std::vector<s16> part = Render(step);
      all.insert(all.end(), part.begin(), part.end());
      FSOUND_Update();
    }
    return all;
  }
  std::string music;
  FSOUND_STREAM* stream = nullptr;
};

TEST_F(LoopbackStream, PlaysPastItsFirstBuffersWithoutAGap) {
  const int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, stream, nullptr, true);
  FSOUND_SetVolume(ch, 255);
  FSOUND_SetPriority(ch, 255);
  FSOUND_SetPaused(ch, false);
  const std::vector<s16> out = Play(4.0);  // past the first second queued and past the loop point
  const size_t window = 256;
  for (size_t start = 2048; start + window < out.size() / 2; start += window) {
    int peak = 0;
    for (size_t i = start; i < start + window; ++i) peak = std::max(peak, std::abs(int(out[i * 2])));
    ASSERT_GT(peak, 3000) << "silent at frame " << start;
  }
  EXPECT_EQ(FSOUND_IsPlaying(ch), 1);
}

TEST_F(LoopbackStream, MasterVolumeZeroSilencesStreams) {
  FSOUND_Stream_PlayEx(FSOUND_FREE, stream, nullptr, false);
  EXPECT_GT(test::Rms(Play(0.3), 0), 3000.0);
  FSOUND_SetSFXMasterVolume(0);
  Play(0.1);
  EXPECT_LT(test::Rms(Play(0.3), 0), 5.0);
  FSOUND_SetSFXMasterVolume(255);
  Play(0.1);
  EXPECT_GT(test::Rms(Play(0.3), 0), 3000.0);
}

TEST(NullDevice, StartsListsDriversAndPlays) {
  // CTest runs with ALSOFT_DRIVERS=null: a machine without a sound card.
  SoundKitSelectDevice(eSoundDevice::OpenAL);
  FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
  ASSERT_GE(FSOUND_GetNumDrivers(), 1);
  ASSERT_NE(FSOUND_GetDriverName(0), nullptr);
  EXPECT_EQ(FSOUND_GetDriverName(FSOUND_GetNumDrivers()), nullptr);
  unsigned caps = 0;
  ASSERT_TRUE(FSOUND_GetDriverCaps(0, &caps));
  const bool efx = caps & FSOUND_CAPS_EAX2;
  ASSERT_TRUE(FSOUND_SetDriver(0));
  ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
  EXPECT_EQ(FSOUND_GetMaxChannels(), 128);
  const std::string wav = test::MakeWav(22050, 1, 16, test::Sine(22050, 1, 22050, 300.0f));
  FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_FREE, wav.data(), 0x9001, 0, int(wav.size()));
  ASSERT_NE(s, nullptr);
  const int ch = FSOUND_PlaySoundEx(FSOUND_FREE, s, nullptr, true);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(FSOUND_GetPaused(ch), 1);
  ASSERT_TRUE(FSOUND_SetPaused(ch, false));
  EXPECT_EQ(FSOUND_IsPlaying(ch), 1);
  FSOUND_REVERB_PROPERTIES cave{};
  FSOUND_Reverb_GetPreset(9, &cave);
  EXPECT_EQ(FSOUND_Reverb_SetProperties(&cave), efx);
  unsigned now = 0, peak = 0;
  FSOUND_GetMemoryStats(&now, &peak);
  EXPECT_GE(peak, 22050u * 2);
  FSOUND_Sample_Free(s);
  FSOUND_Close();
  FSOUND_Close();
}

// The output opened ahead on its thread serves the FSOUND_Init that asks for its driver and rate; one that asks for
// another rate gets a device opened at that rate, and the kit plays either way.
TEST(NullDevice, OpenedAheadServesOnlyTheInitThatMatches) {
  struct sCase {
    int aheadRate, initRate;
  };
  for (const sCase c : {sCase{44100, 44100}, sCase{22050, 44100}, sCase{44100, 22050}}) {
    SCOPED_TRACE(std::to_string(c.aheadRate) + " ahead, " + std::to_string(c.initRate) + " asked");
    SoundKitSelectDevice(eSoundDevice::OpenAL);
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    SoundKitOpenAhead(0, c.aheadRate);
    ASSERT_GE(FSOUND_GetNumDrivers(), 1);  // the list the thread read
    ASSERT_TRUE(FSOUND_SetDriver(0));
    ASSERT_TRUE(FSOUND_Init(c.initRate, 128, 0));
    ALCint rate = 0;
    alcGetIntegerv(alcGetContextsDevice(alcGetCurrentContext()), ALC_FREQUENCY, 1, &rate);
    EXPECT_EQ(rate, c.initRate);
    EXPECT_EQ(FSOUND_GetMaxChannels(), 128);
    const std::string wav = test::MakeWav(22050, 1, 16, test::Sine(22050, 1, 2205, 300.0f));
    FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_FREE, wav.data(), 0x9001, 0, int(wav.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_GE(FSOUND_PlaySound(FSOUND_FREE, s), 0);
    FSOUND_Sample_Free(s);
    FSOUND_Close();
  }
}

// An output opened ahead that no FSOUND_Init takes (the no-sound output chosen meanwhile) closes unused; a later
// start opens its own.
TEST(NullDevice, OpenedAheadAndNotTakenCloses) {
  SoundKitSelectDevice(eSoundDevice::OpenAL);
  SoundKitOpenAhead(0, 44100);
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND));
  ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
  EXPECT_EQ(alcGetCurrentContext(), nullptr);  // the silent device, and the one opened ahead is gone
  FSOUND_Close();
  FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
  ASSERT_TRUE(FSOUND_Init(44100, 128, 0));
  EXPECT_NE(alcGetCurrentContext(), nullptr);
  FSOUND_Close();
}

TEST(NoSoundOutput, RunsTheKitSilently) {
  SoundKitSelectDevice(eSoundDevice::OpenAL);
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND));
  ASSERT_TRUE(FSOUND_Init(22050, 128, 0));
  const std::string wav = test::MakeWav(22050, 1, 16, test::Sine(22050, 1, 100, 300.0f));
  FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_FREE, wav.data(), 0xA001, 0, int(wav.size()));
  EXPECT_GE(FSOUND_PlaySound(FSOUND_FREE, s), 0);
  FSOUND_Close();
  FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
}

}  // namespace

namespace {

std::atomic<int> streamEnds{0};

// On a real output the refill thread carries a stream to its end with no FSOUND_Update from the game (menu music).
TEST(NullDevice, RefillThreadPlaysAStreamToItsEnd) {
  SoundKitSelectDevice(eSoundDevice::OpenAL);
  FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
  ASSERT_TRUE(FSOUND_Init(22050, 128, 0));
  // 1.3 s: more than the first second queued at the start.
  const std::string music = test::MakeWav(22050, 1, 16, test::Sine(22050, 1, 22050 * 13 / 10, 300.0f));
  FSOUND_STREAM* st =
      FSOUND_Stream_Open(music.data(), (0x2A002 & ~FSOUND_LOOP_NORMAL) | FSOUND_LOOP_OFF, 0, int(music.size()));
  ASSERT_NE(st, nullptr);
  FSOUND_Stream_SetEndCallback(
      st, [](FSOUND_STREAM*, void*, int, int) -> signed char { return ++streamEnds, 1; }, 0);
  const int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, st, nullptr, false);
  ASSERT_GE(ch, 0);
  for (int i = 0; i < 200 && streamEnds == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(streamEnds, 1);
  EXPECT_EQ(FSOUND_IsPlaying(ch), 0);
  FSOUND_Stream_Close(st);
  FSOUND_Close();
}

}  // namespace
