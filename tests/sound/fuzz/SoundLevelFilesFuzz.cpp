// The level's music, environment, ambient and reverb files and the menu's sound file from arbitrary text, over the
// recording kit device so that samples and streams load: the same bytes are every one of those files. Nothing may
// be written past a table, whatever the counts in the text.
#include <cstdint>
#include <memory>

#include "kernel/Variables.h"
#include "platform/sound/SoundDevice.h"
#include "sound/MenuSounds.h"
#include "sound/SoundEffects.h"
#include "tests/kernel/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::StartFuzzTarget();
  platform::SoundKitSelectDevice(platform::eSoundDevice::Recording);
  cSoundManager::Init(true, 44100);
  cVariables::CreateAVar("Sound.Quality", 2);
  cVariables::CreateAVar("Sound.MasterVolume", 100);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* path :
       {"Sound44/Sound/Scenes/F/music.dat", "Sound44/Sound/Scenes/F/environments.dat",
        "Sound44/Sound/Scenes/F/ambients.dat", "Sound44/Sound/Scenes/F/envnames.dat",
        "Sound44/Sound/Scenes/F/occlusions.dat", "Sound44/Sound/Scenes/F/envmatrix.dat", "Sound44/Sound/reverbs.dat",
        "Sound44/Sound/globalreverbs.dat", "Sound44/Sound/channelreverbs.dat", "Sound44/Sound/menu.dat"})
    test::WriteFuzzInput(path, data, size);
  auto effects = std::make_unique<cSoundEffects>();
  effects->LevelSoundActive = 1;
  effects->LoadMusic("Sound44/Sound/Scenes/F/music.dat");
  effects->PlayMusic(SOUND_TYPE_MUSIC, 255);
  effects->LoadEnvironments("F");
  effects->UpdateEnvironmentSounds();
  effects->LoadReverbs();
  effects->ScenePath = "Sound44/Sound/Scenes/F";
  effects->LoadEnvironmentNames();
  effects->LoadOcclusions();
  effects->LoadEnvMatrix();
  effects->LoadAmbients("F");
  effects->BlendReverbZones();
  effects->UnloadAmbients();
  effects->UnloadEnvironments();
  effects->UnloadMusic();
  effects->DoneEaxManager();
  cMenuSounds::Init();
  cMenuSounds::PlayMusic(0);
  cMenuSounds::PlayClick();
  cMenuSounds::StopAllMusic();
  cMenuSounds::Done();
  return 0;
}
