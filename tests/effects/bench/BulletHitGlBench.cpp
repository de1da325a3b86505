// Bullet hits on the OpenGL device with the assembled pack and the shipped definition files: 40 impacts of the
// twelve materials spread over the first 0.8 s of their lives, seen from 6 m, one frame drawn and finished each
// iteration (the rasteriser's work included). Run under a display and the renderer to be measured, e.g.
//   xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 taskset -c 0,1 build/bench/effects_gl_bench
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "kernel/GameEngine.h"
#include "kernel/Random.h"
#include "tests/effects/bench/GlEffectsBench.h"

namespace {

constexpr int IMPACTS = 40;

void BulletHitGlFrame(benchmark::State& state) {
  const cGlEffectsBench bench(state);
  if (!bench.Ready()) return;
  cRender* render = bench.Render();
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
    render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x30, 0x38, 0x48, 0xFF}, 1.0f, 0);
    LookAt(*render, cVector(0, 2, -6), cVector(0, 2, 0), 300, 1.333f, 60, 640, 480);
    hits.Draw();
    render->EndFrame();
    glFinish();
  }
  state.counters["impacts"] = IMPACTS;
  hits.Done();
}

}  // namespace

BENCHMARK(BulletHitGlFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
