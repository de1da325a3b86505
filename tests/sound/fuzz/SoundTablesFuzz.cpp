// The level's sound tables from arbitrary text: the same bytes are read as the defines, the cast list and the weapon
// list (each weapon it names then reads the same bytes as its own sound set), without a sound device.
#include <cstdint>
#include <memory>

#include "sound/SoundEffects.h"
#include "tests/kernel/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::StartFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* path : {"Sound44/Sound/defines.dat", "Sound44/Sound/Casts/casts.dat",
                           "Sound44/Sound/Weapons/weapons.dat", "Sound44/Sound/Weapons/W/weapon.dat"})
    test::WriteFuzzInput(path, data, size);
  auto effects = std::make_unique<cSoundEffects>();
  effects->LoadDefines();
  effects->LoadCasts();
  effects->CastNumber("Brannoc");
  effects->LoadWeapons();
  effects->LoadWeapon("W", 1);
  effects->ReleaseWeapons();
  effects->FreeCastNames();
  return 0;
}
