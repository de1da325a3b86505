// Hull blocks and body geometry blocks from data files: any bytes are read or refused, never read past.
#include <cstddef>
#include <cstdint>

#include "kernel/MemoryReader.h"
#include "physics/CollisionHull.h"
#include "physics/PhObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const int n = static_cast<int>(size);
  {
    // The reader alone: filing polygons into a tree may rightly end the program when its pools run out.
    cCollisionHull hull;
    cMemoryReader reader(data, n);
    if (hull.Read(&reader, nullptr, 1.0f)) hull.BuildPolygons(nullptr, false);
  }
  {
    cPhObject body;
    cMemoryReader reader(data, n);
    if (body.Serialize(&reader)) {
      body.UpdateRadius();
      body.Integrate(0.01f);
      body.UpdateFaces();
    }
  }
  return 0;
}
