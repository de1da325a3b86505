// A frame of explosions on the recording device with every started pool full (64 emitters in each pool of the 25
// named entries at one level): the expiry walks, the register packing and the batched draws. The shipped definition
// file and shader; the argument is the effect quality, which picks the level and so the particles a draw holds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effects/EffectFamilies.h"
#include "kernel/GameEngine.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "tests/Graphics_Engine/bench/BenchRenderer.h"

namespace {

void ExplosionDraw(benchmark::State& state) {
  cBenchRenderer r;
  std::filesystem::create_directories(r.dir.File("Shaders"));
  std::filesystem::create_directories(r.dir.File("Particles"));
  test::WriteFile(r.dir.File("Particles/Explosion.dat"),
                  test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/Particles/Explosion.dat"));
  const std::string source = test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/Game/Shaders/Explosion.vsh");
  std::vector<DWORD> tokens;
  std::string error;
  platform::d3d8::AssembleShader(source.data(), source.size(), &tokens, &error);
  test::WriteFile(r.dir.File("Shaders/Explosion.vso"),
                  std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
  cVariables::SetPtr("System.Render", r.render);
  cVariables::CreateAVar("Graphics.Effects", 1);
  cVariables::CreateAVar("Graphics.EffectQuality", int(state.range(0)));
  cVariables::CreateAVar("Camera.FovMUL", 1.0f);
  cVariables::CreateAVar("Effects.LodLevel1", 1000);
  cGameEngine::SimulatedTime = 1000;
  {
    cExplosion explosion;
    explosion.Init(64);
    for (int entry = 0; entry < EXPLOSION_ENTRIES; ++entry)
      if (entry != 24 && entry != 25)
        for (int i = 0; i < 64; ++i)
          explosion.StartEmitter(entry, cVector(float(i), 0, 0), cVector(0, 1, 0), cVector(0, 2, 0), entry % 3 == 2);
    cGameEngine::SimulatedTime = 1100;  // every emitter is alive and the parts are in flight
    r.Look(cVector(0, 2, -30), cVector(0, 2, 0));
    size_t draws = 0, frames = 0;
    for (auto _ : state) {
      if (r.rec) r.rec->BeginScene();
      explosion.Draw();
      if (r.rec) {
        r.rec->EndScene();
        draws += r.rec->draws.size();
        r.rec->ClearRecording();
      }
      ++frames;
    }
    state.counters["draws/frame"] = frames ? double(draws) / double(frames) : 0.0;
    state.counters["emitters"] = 25 * 64;
    explosion.Done();
  }
  cVariables::SetPtr("System.Render", nullptr);
}

}  // namespace

BENCHMARK(ExplosionDraw)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
