// The light grid's per-model cost: SetupLights samples 64 cells and adds the frame's point lights. No renderer is
// published here, so the figure is the grid's own work without the six light calls.
#include <benchmark/benchmark.h>

#include <memory>

#include "world/LightGrid.h"
#include "world/LightGridFile.h"

namespace {

void BM_SetupLights(benchmark::State& state) {
  sLightGridFile file;
  file.cellSize[0] = file.cellSize[1] = file.cellSize[2] = 32;
  file.n[0] = file.n[2] = 16;
  file.n[1] = 4;
  for (int i = 0; i < 256; ++i) file.palette[i][0] = file.palette[i][1] = file.palette[i][2] = u8(i);
  for (int c = 0; c < 16 * 16 * 4; ++c) {
    const u8 lights[6] = {u8(c), u8(c + 1), u8(c + 2), u8(c + 3), u8(c + 4), u8(c + 5)};
    file.AddCells(1, lights);
  }
  const std::vector<u8> bytes = file.Bytes();
  auto grid = std::make_unique<cLightGrid>();
  grid->Init();
  grid->Parse(bytes.data(), bytes.size());
  for (int i = 0; i < state.range(0); ++i) grid->AddPointLight(cVector(100.0f + i * 5.0f, 40, 200), 60, 200, 150, 100);
  float x = 0;
  for (auto _ : state) {
    x = x > 500 ? 0 : x + 1.7f;
    grid->SetupLights(cVector(x, 45, 210), 1.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetupLights)->Arg(0)->Arg(50);

}  // namespace
