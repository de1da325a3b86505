// The demo car meeting what it drives into at speed: a wall corner, a kerb and a ledge, another car, a soldier. A
// contact may stop the car or turn it back, but never throws it faster than it came.
#include <gtest/gtest.h>

#include <vector>

#include "physics/PhCar.h"
#include "physics/PhHuman.h"
#include "tests/physics/DemoCarFixture.h"

namespace {
using CarContact = test::cDemoCarTest;
}  // namespace

// The car settles on its wheels, is given its speed along the way it faces (engine off) and meets the solid. What
// gravity gives in a step is a tenth of a metre a second: a contact that adds more than a metre a second in one
// step, or leaves the car faster than it came, has thrown it.
TEST_F(CarContact, NothingTheCarMeetsThrowsItFasterThanItCame) {
  const struct {
    const char* name;
    std::vector<sHullMesh> solids;
    cVector from, toward;
    float speed;
    bool otherCar;
    bool soldier;
  } cases[] = {
      {"wall corner", {test::SlabMesh({60, 0, -10}, {62, 4, 12}), test::SlabMesh({30, 0, 10}, {62, 4, 12})},
       {45, 0, -5}, ~cVector(1, 0, 1), 25, false, false},
      {"kerb", {test::SlabMesh({60, 0, -10}, {64, 0.4f, 10})}, {45, 0, 0}, {1, 0, 0}, 25, false, false},
      {"ledge at the body", {test::SlabMesh({60, 0, -10}, {64, 1.0f, 10})}, {45, 0, 0}, {1, 0, 0}, 25, false,
       false},
      {"standing car", {}, {45, 0, 0}, {1, 0, 0}, 25, true, false},
      {"soldier in the way", {}, {45, 0, 0}, {1, 0, 0}, 20, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene(c.solids);
    cPhCar* car = Car(c.from, c.toward);
    ASSERT_NE(car, nullptr);
    if (c.otherCar) ASSERT_NE(Car(cVector(60, 0, 0), cVector(0, 0, 1), 5), nullptr);
    if (c.soldier) barracks->Soldier(1, cVector(55, 0, 0));
    barracks->Steps(100);
    car->velocity = car->axis[2] * -c.speed;
    const float gain = LargestGain(*car, 300);
    EXPECT_LT(gain, 1.0f);
    EXPECT_LT(car->velocity.Len(), c.speed);
  }
}

// A soldier caught under the car: the car drops onto him and is driven off over him. He is pushed out from under
// it; the car is not launched.
TEST_F(CarContact, ASoldierUnderTheCarDoesNotLaunchIt) {
  for (const float speed : {0.0f, 10.0f}) {
    SCOPED_TRACE(speed);
    Scene({});
    barracks->Soldier(1, cVector(50, 0, 0));
    cPhCar* car = Car(cVector(50, 0.5f, 0), cVector(1, 0, 0));
    ASSERT_NE(car, nullptr);
    car->velocity = car->axis[2] * -speed;
    EXPECT_LT(LargestGain(*car, 300), 1.0f);
    EXPECT_LT(car->velocity.Len(), speed + 2.0f);
  }
}
