// The demo car meeting what it drives into at speed: a wall corner, a kerb and a ledge, another car, a soldier. A
// contact may stop the car or turn it back, but never throws it faster than it came. A soldier who meets the car
// pushes it by no more than his own momentum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/HumanControl.h"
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
    if (c.otherCar) {
      ASSERT_NE(Car(cVector(60, 0, 0), cVector(0, 0, 1), 5), nullptr);
    }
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

// A soldier who walks, falls or is thrown into a parked car pushes it, but he stops against it: he gives it at most
// his own momentum along the contact, so none throws it harder than he came and a walk into it does not launch it.
TEST_F(CarContact, ASoldierPushesACarByNoMoreThanHisMomentum) {
  test::WriteFile("soldier.human", test::ReadFile(std::string(RAVX_DATA_FOLDER) + "/Game/CA/Casts/Brannoc/Tps/soldier.human"));
  const struct {
    const char* name;
    cVector at, velocity;
    bool walks;
    float push;  // the least gain of speed he must give the car in one step
  } cases[] = {
      {"walking into its side", {0, 0, -6}, {0, 0, 0}, true, 0},
      {"dropped on its roof from 30 m", {0, 30, 0}, {0, 0, 0}, false, 0.3f},
      {"thrown at its side at 20 m/s", {0, 1, -6}, {0, 0, 20}, false, 0.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene();
    cPhCar* car = Car(cVector(0, 0, 0), cVector(1, 0, 0));
    ASSERT_NE(car, nullptr);
    Steps(300);  // settled on its wheels
    const cVector rest = car->position;
    cPhHuman* soldier = barracks->Soldier(1, c.at, false, false, "soldier.human");
    ASSERT_EQ(soldier->mass, 80.0f);
    // His momentum at his fastest, as a change of the car's speed, is the most he can give it in a step.
    float largest = 0, share = 0;
    for (int i = 0; i < 400; ++i) {
      if (c.walks) soldier->Human()->MoveForward(1);
      if (i == 0 && !c.walks) {
        soldier->velocity = c.velocity;
        soldier->awake = HUMAN_AWAKE_STEPS;
      }
      share = std::fmax(share, soldier->mass * soldier->velocity.Len() * car->inverseMass);
      const float before = car->velocity.Len();
      Steps(1);
      largest = std::fmax(largest, car->velocity.Len() - before);
    }
    EXPECT_LT(largest, share + 0.05f);
    EXPECT_GE(largest, c.push);
    EXPECT_LT(car->position.y - rest.y, 0.1f);
    EXPECT_LT((car->position - rest).Len(), 0.3f);
  }
}
