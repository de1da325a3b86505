// The car, soldier and weapon data files from arbitrary text: the same bytes are read as a car's body data (with
// four wheels, so both axle blocks are read), its drivetrain, a soldier's data and a weapon option file. Unknown
// car tokens and weapon types end the game with the fatal box by design; anything else must be read or refused.
#include <cstdint>

#include "physics/HumanControl.h"
#include "physics/PhCar.h"
#include "tests/kernel/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::StartFuzzTarget();
  test::CatchFatalErrors();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::WriteFuzzInput("fuzz.dat", data, size);
  test::RunToFatal([] {
    cPhCar car;
    car.CreateWheels(4);
    car.ReadCarData("fuzz.dat");
    car.ReadDrivetrain("fuzz.dat");
  });
  test::RunToFatal([] {
    cHumanControl soldier;
    soldier.LoadFromText("fuzz.dat");
    soldier.LoadOptionFromText("fuzz.dat");
  });
  return 0;
}
