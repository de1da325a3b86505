// The sound manager over the recording kit device, with its files on disk in a fresh folder (the file manager in
// development mode reads the disk first) and its log in that folder.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/sound/RecordingSoundDevice.h"
#include "sound/SoundManager.h"
#include "tests/common/TestCommon.h"
#include "tests/platform/sound/SoundFixtures.h"

namespace test {

class cSoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.emplace();
    logOpen();
    platform::RecordingConfig() = platform::sRecordingConfig{};
    platform::SoundKitSelectDevice(platform::eSoundDevice::Recording);
    platform::SoundKitSetHardwareChannels(32);
    cSoundManager::MinHWChannel = 32;
    cSoundManager::DefaultDriver = 0;
    cFileManager::Init(false);
    WriteFile(SOUND_DEFAULT_SAMPLE, Wav(22050));
  }
  void TearDown() override {
    cSoundManager::Done();
    FSOUND_SetSFXMasterVolume(255);
    cFileManager::Done();
    platform::SoundKitSelectDevice(platform::eSoundDevice::OpenAL);
    platform::RecordingConfig() = platform::sRecordingConfig{};
    platform::SoundKitSetHardwareChannels(32);
    logClose();
    dir.reset();
  }
  // A short mono tone at `rate`; the rate tells later which file a slot was loaded from.
  static std::string Wav(int rate, int frames = 64) { return MakeWav(rate, 1, 16, Sine(rate, 1, frames, 440.0f)); }
  void Start(int rate = 44100) {
    cSoundManager::Init(true, rate);
    rec = platform::SoundKitRecording();
    ASSERT_NE(rec, nullptr);
  }
  // LoadSample takes a name buffer that it may overwrite.
  static int Load(const char* name, bool fx = false, int loop = 0, bool hw3d = true) {
    char buffer[SOUND_NAME_SIZE];
    CopyTextField(buffer, name);
    return cSoundManager::LoadSample(buffer, fx, loop, hw3d);
  }
  static std::string Log() { return ReadFile("debug.log"); }
  static bool Logged(const std::string& line) { return Log().find(line + "\n") != std::string::npos; }
  static int Voice(int channel) { return channel & 0xFFF; }

  std::optional<cTempDir> dir;
  platform::cRecordingSoundDevice* rec = nullptr;
};

}  // namespace test
