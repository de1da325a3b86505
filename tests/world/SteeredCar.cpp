// A car body whose control holds a steering value, for the driver's seat cases. Kept apart from the soldier tests:
// the car control and the game records both declare the seat names.
#include <filesystem>
#include <string>

#include "kernel/Function.h"
#include "physics/CarControl.h"
#include "physics/PhObject.h"

namespace test {

cPhObject* MakeSteeredCar(float steering) {
  std::filesystem::create_directories("fv");
  for (const char* name : {"kormany_szog.fv", "kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv",
                           "fek_sebesseg.fv", "gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv"}) {
    const float samples[] = {0, 1};
    cFunction curve;
    curve.Set(samples, 2, 0, 1, 0, 1);
    curve.Save((std::string("fv/") + name).c_str());
  }
  auto* body = new cPhObject;
  auto* car = new cCarControl;  // the body owns it
  car->steering = steering;
  body->control = car;
  return body;
}

}  // namespace test
