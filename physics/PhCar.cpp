#include "physics/PhCar.h"

#include "physics/PhWheel.h"

cPhCar::~cPhCar() { delete[] wheels; }

void cPhCar::CreateWheels(int count) {
  delete[] wheels;
  wheels = nullptr;
  wheelCount = 0;
  if (count <= 0 || count > CAR_MAX_WHEELS) return;
  wheels = new cPhWheel[count];
  wheelCount = float(count);
  for (int i = 0; i < count; ++i) {
    wheels[i].car = this;
    wheels[i].index = i;
    wheels[i].engine = cPhBase::engine;
  }
}

cPhWheel* cPhCar::Wheel(int i) const { return i >= 0 && i < WheelCount() ? &wheels[i] : nullptr; }

float cPhCar::GetSpeedLength() {
  float sum = 0;
  for (int i = 0; i < 2; ++i) {
    if (const cPhWheel* w = Wheel(i)) sum += w->spin * w->tyre.radius;
  }
  return sum / 2;
}
