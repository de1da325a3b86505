// The OpenGL device's present of a cleared 640 x 480 frame into a window of its size, with the straight gamma ramp:
// the frame kept for the front buffer, the pass into the window and the swap, finished each iteration. Run under a
// display and the renderer to be measured, e.g.
//   xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 taskset -c 0,1 build/bench/present_gl_bench
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "tests/Graphics_Engine/bench/BenchRenderer.h"

namespace {

void PresentGlFrame(benchmark::State& state) {
  cBenchRenderer r(platform::eD3D8Backend::OpenGL);
  if (!r.render->GetDevice()) {
    state.SkipWithError("no OpenGL device (is there a display?)");
    return;
  }
  for (auto _ : state) {
    r.render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x30, 0x38, 0x48, 0xFF}, 1.0f, 0);
    r.render->EndFrame();
    r.render->ShowFrame();
    glFinish();
  }
}

}  // namespace

BENCHMARK(PresentGlFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
