// Bullet hits on the OpenGL device with the assembled pack and the shipped definition files: 40 impacts of the
// twelve materials spread over the first 0.8 s of their lives, seen from 6 m, one frame drawn and finished each
// iteration (the rasteriser's work included). Run under a display and the renderer to be measured, e.g.
//   xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 taskset -c 0,1 build/bench/effects_gl_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "effects/EffectFamilies.h"
#include "kernel/GameEngine.h"
#include "kernel/Random.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/bench/BenchRenderer.h"

namespace {

constexpr int IMPACTS = 40;

void BulletHitGlFrame(benchmark::State& state) {
  const std::string build = std::filesystem::absolute(RAVX_BINARY_DIR).string();
  u32 value = 0;
  if (!test::PackValue(build, &value)) {
    state.SkipWithError("the run folder is not assembled in this build");
    return;
  }
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(build + "/run");
  {
    cBenchRenderer r(platform::eD3D8Backend::OpenGL);
    cFileManager::AddPack("Game.Cod", value);
    cVariables::SetPtr("System.Render", r.render);
    cVariables::CreateAVar("Graphics.Effects", 1);
    cVariables::CreateAVar("Graphics.EffectQuality", 0);
    cVariables::CreateAVar("Camera.FovMUL", 1.0f);
    for (auto [name, v] : {std::pair{"Effects.LodLevel1", 1000}, {"Effects.LodLevel2", 2000}, {"Effects.LodLevel3", 3000}})
      cVariables::CreateAVar(name, v);
    cVariables::CreateAVar("Effects.TimeDiv", 2.0f);
    cVariables::CreateAVar("Effects.Distance", 0.5f);
    cVariables::CreateAVar("Effects.DistanceScaleClamp", 100);
    CrtSrand(1);
    cBulletHit hits;
    hits.Init(64);
    const float towards[3] = {0, 0.3f, -1};
    for (int i = 0; i < IMPACTS; ++i) {
      cGameEngine::SimulatedTime = 10000 + u32(20 * i);
      const float at[3] = {float(i % 8) - 3.5f, 1.0f + float(i / 8) * 0.5f, 0};
      hits.Spawn(-1, i % BULLETHIT_PLASMA, at, towards);
    }
    cGameEngine::SimulatedTime = 10000 + 20 * IMPACTS;
    for (auto _ : state) {
      r.render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x30, 0x38, 0x48, 0xFF}, 1.0f, 0);
      LookAt(*r.render, cVector(0, 2, -6), cVector(0, 2, 0), 300, 1.333f, 60, 640, 480);
      hits.Draw();
      r.render->EndFrame();
      glFinish();
    }
    state.counters["impacts"] = IMPACTS;
    hits.Done();
    r.render->DeleteAllTexture();
    cVariables::SetPtr("System.Render", nullptr);
  }
  std::filesystem::current_path(previous);
}

}  // namespace

BENCHMARK(BulletHitGlFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
