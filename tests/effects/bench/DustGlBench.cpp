// Dust on the OpenGL device with the assembled pack and the shipped definition files, one frame drawn and finished
// each iteration (the rasteriser's work included). A crowd: 30 soldiers running across the view from 4 to 60 m away
// for 2 s of game time at 30 fps, their trails as play leaves them; a near trail: one soldier running 3 m beside the
// eye. Run under a display and the renderer to be measured, e.g.
//   xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 taskset -c 0,1 build/bench/effects_gl_bench --benchmark_filter=Dust
// The samples the frame's dust passed and the fragments shaded for them (llvmpipe shades whole 4 x 4 blocks) are
// counted once, beside the time.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "kernel/GameEngine.h"
#include "kernel/Random.h"
#include "tests/effects/bench/GlEffectsBench.h"

namespace {

constexpr u32 SOFT_SOIL = 0x20001;
constexpr int RUNNERS = 30;

void DustGlFrame(benchmark::State& state) {
  const cGlEffectsBench bench(state);
  if (!bench.Ready()) return;
  cRender* render = bench.Render();
  bench.CopyData({"Particles/Dust.dat", "Particles/DustFactor.dat"});
  const bool near = state.range(0) == 1;
  CrtSrand(1);
  cDust dust;
  dust.Init(0);
  const int runners = near ? 1 : RUNNERS;
  sDustSource sources[RUNNERS];
  const cVector eye(0, 1.8f, 0), ahead(0, 1.8f, 10);
  for (int frame = 0; frame <= 60; ++frame) {
    cGameEngine::SimulatedTime = 10000 + u32(frame * 100 / 3);
    const float t = float(frame) / 30.0f;
    dust.StartFrame();
    for (int i = 0; i < runners; ++i) {
      // Across the view, each at its own distance, alternately left and right.
      const float z = near ? 3.0f : 4.0f + 56.0f * float(i) / float(RUNNERS - 1);
      const float x = (i % 2 ? -1.0f : 1.0f) * (5.0f * t - 0.3f * z);
      dust.Raise(sources[i], DUST_HUMAN_RUN, SOFT_SOIL, cVector(x, 0, z), 5);
    }
  }
  // The frame is drawn with the trails as they stand 2 s in; the first one is counted, then each is timed.
  const auto frame = [&] {
    render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x70, 0x78, 0x88, 0xFF}, 1.0f, 0);
    LookAt(*render, eye, ahead, 300, 1.333f, 60, 640, 480);
    dust.Draw();
    render->EndFrame();
    glFinish();
  };
  GLuint queries[2] = {};
  glGenQueries(2, queries);
  glBeginQuery(GL_SAMPLES_PASSED, queries[0]);
  glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[1]);
  frame();
  glEndQuery(GL_SAMPLES_PASSED);
  glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  GLuint64 counts[2] = {};
  for (int q = 0; q < 2; ++q) glGetQueryObjectui64v(queries[q], GL_QUERY_RESULT, &counts[q]);
  glDeleteQueries(2, queries);
  state.counters["samples"] = double(counts[0]);
  state.counters["shaded"] = double(counts[1]);
  for (auto _ : state) frame();
  int puffs = 0;
  for (const sEmitter* e = dust.GetPuffs().active; e; e = e->next) ++puffs;
  state.counters["puffs"] = puffs;
  dust.Done();
}

}  // namespace

BENCHMARK(DustGlFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
