// Received car records: any bytes are read whole and applied to a replicated car, or refused with nothing applied;
// the car's steps that follow stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "network/NetBuffer.h"
#include "physics/PhCar.h"
#include "physics/PhWheel.h"

namespace {
bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(cNetBuffer::AREA_BYTES)) return 0;
  cNetBuffer buffer;
  buffer.WriteBlock(data, int(size));
  buffer.BeginRead();
  // A replicated car without a control: the record alone moves it.
  cPhCar car;
  car.id = PH_TYPE_CAR | 3;
  car.maxDamage = 100;
  car.CreateWheels(4);
  const float before = car.damage;
  if (!car.UnpackNetState(buffer) && car.damage != before) std::abort();
  for (int i = 0; i < 3; ++i) {
    car.Integrate(0.01f);
    car.ApplyForces(0.01f);
  }
  if (!Finite(car.position) || !Finite(car.velocity) || !Finite(car.axis[0]) || !Finite(car.axis[1]) ||
      !std::isfinite(car.damage))
    std::abort();
  for (int k = 0; k < 4; ++k) {
    if (!std::isfinite(car.Wheel(k)->spin)) std::abort();
  }
  return 0;
}
