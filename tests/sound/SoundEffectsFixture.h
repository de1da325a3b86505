// The level sounds over the recording kit device: a fresh folder holds the rate folders a test writes, the sound
// settings are variables, and the one cSoundEffects object is released and reset after each test.
#pragma once
#include <string>

#include "kernel/Variables.h"
#include "sound/SoundEffects.h"
#include "tests/sound/SoundManagerFixture.h"

namespace test {

class cSoundEffectsTest : public cSoundManagerTest {
 protected:
  void SetUp() override {
    cSoundManagerTest::SetUp();
    cVariables::UnregisterAll();
    Set("Sound.Quality", 1);
    Set("Sound.MasterVolume", 100);
    Set("Sound.MusicVolume", 100);
    Set("Sound.EffectVolume", 100);
  }
  void TearDown() override {
    SoundEffects.Done();
    SoundEffects.Volumes = {};
    SoundEffects.ClosedByEffects = SoundEffects.LevelSoundActive = 0;
    SoundEffects.Listener = cVector(0, 0, 0);
    cSoundEffects::IsMenuActive = nullptr;
    cVariables::UnregisterAll();
    cSoundManagerTest::TearDown();
  }
  static void Set(const char* name, int value) { cVariables::CreateAVar(name, value); }
  // A file below every given rate folder ("Sound22/" + "Sound/..."); samples carry their folder's rate.
  static void Put(const std::string& name, const std::string& content, const char* folders = "112244") {
    for (const char* f = folders; f[0] && f[1]; f += 2) WriteFile("Sound" + std::string(f, 2) + "/" + name, content);
  }
  static void PutSample(const std::string& name, const char* folders = "112244") {
    for (const char* f = folders; f[0] && f[1]; f += 2) {
      const int rate = f[0] == '1' ? 11025 : f[0] == '2' ? 22050 : 44100;
      WriteFile("Sound" + std::string(f, 2) + "/" + name, Wav(rate));
    }
  }
  static void PutVolumes(const char* sound = "ON") {
    Put("Sound/volumes.dat", std::string("{ sound ") + sound +
                                 " master 100 rollofffactor 2 dopplerfactor 3 distancefactor 4 defaultdistance 5 60 }");
  }
  // Samples loaded now whose names start with `prefix`.
  static int LoadedFrom(const std::string& prefix) {
    int n = 0;
    for (int i = 0; cSoundManager::Samples && i < SOUND_MAX_SAMPLES; ++i)
      if (cSoundManager::Samples[i].slot != -1 && std::string(cSoundManager::Samples[i].name).rfind(prefix, 0) == 0)
        ++n;
    return n;
  }
};

}  // namespace test
