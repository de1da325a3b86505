// The "scene.dyn" reader over any bytes, then a few samples of what it accepted.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/LightGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto grid = std::make_unique<cLightGrid>();
  grid->Init();
  if (grid->Parse(data, size)) {
    cVector colours[LIGHT_GRID_AXIS_LIGHTS];
    grid->Sample(cVector(0, 0, 0), colours);
    grid->Sample(cVector(1e30f, -1e30f, 5), colours);
    cVector colour;
    grid->LightAt(cVector(3, 4, 5), cVector(0, 1, 0), &colour);
  }
  grid->Done();
  return 0;
}
