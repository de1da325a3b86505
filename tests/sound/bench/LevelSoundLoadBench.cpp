// The level's sound load on the demo content, from the assembled run folder's "Game.Cod", over OpenAL Soft's
// loopback device (buffer uploads included, no output thread): the processor time of cSoundEffects::LoadLevel and
// of its release, at each sound quality. Without the run folder the bench is skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "platform/sound/SoundDevice.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"
#include "tests/common/TestCommon.h"

namespace {

void BM_LevelSoundLoad(benchmark::State& state) {
  const std::string pack = std::string(RAVX_RUN_FOLDER) + "/Game.Cod";
  if (!std::filesystem::exists(pack)) {
    state.SkipWithError("the run folder is not assembled in this build");
    return;
  }
  test::cTempDir dir;
  logOpen();
  platform::SoundKitSelectDevice(platform::eSoundDevice::Loopback);
  cFileManager::Init(true);
  cFileManager::AddPack(pack.c_str(), 0);
  cVariables::UnregisterAll();
  cVariables::CreateAVar("Sound.Quality", int(state.range(0)));
  for (const char* volume : {"Sound.MasterVolume", "Sound.MusicVolume", "Sound.EffectVolume"})
    cVariables::CreateAVar(volume, 100);
  cSoundManager::Init(true, SoundQualityRate(int(state.range(0))));
  for (auto _ : state) {
    SoundEffects.LoadLevel("Demo");
    if (!SoundEffects.LevelLoaded) {
      state.SkipWithError("the demo level's sounds did not load");
      break;
    }
    state.PauseTiming();
    int loaded = 0;
    for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) loaded += cSoundManager::Samples[i].slot != -1;
    state.counters["samples"] = loaded;
    SoundEffects.Done();
    state.ResumeTiming();
  }
  cSoundManager::Done();
  cFileManager::Done();
  cVariables::UnregisterAll();
  logClose();
}
BENCHMARK(BM_LevelSoundLoad)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
