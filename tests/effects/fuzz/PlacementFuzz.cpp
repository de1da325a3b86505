// A level's placement file and the placed-effect definition files from arbitrary bytes: the same bytes are read as
// "scene.fxs", as each definition file and as the FK ground smoke's file. Without a renderer the kinds build no
// arrays, so the placements and the definitions are read and nothing is drawn.
#include <cstdint>

#include "effects/EffectFamilies.h"
#include "tests/kernel/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::StartFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* file : {"Scene/Fuzz/scene.fxs", "Particles/StaticFire.dat", "Particles/Static.dat",
                           "Particles/StaticSignalLike.dat", "Particles/FKSmoke.dat"})
    test::WriteFuzzInput(file, data, size);
  static cEffects effects;
  effects.LoadPlacement("Scene/Fuzz/scene.fxs");
  effects.LoadPlacementText(data, int(size < (1u << 24) ? size : (1u << 24)));
  static cFKSmoke smoke;
  smoke.Load();
  return 0;
}
