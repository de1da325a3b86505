// The car's part of the step that needs no wheel forces: the wreck timer, the replication pack, the polygon cache
// and the acceleration measure.
#include <gtest/gtest.h>

#include <vector>

#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/RunningClient.h"

namespace {
class CarStep : public test::cCarInWorld {
 protected:
  void SetSimulatedHere(bool here) { car->id = here ? car->id | PH_ID_NETMAIN : car->id & ~PH_ID_NETMAIN; }
};
}  // namespace

// The wreck timer runs down in the forces step; on reaching 0 it stays exactly 0 and the car goes inactive, on
// this machine and on the others alike.
TEST_F(CarStep, WreckTimerRunsOutAndTheCarGoesInactive) {
  const struct {
    bool here;
    float timer, after;
    bool active;
  } cases[] = {{true, 0.005f, 0, false}, {false, 0.005f, 0, false}, {true, 0.01f, 0, false},
               {true, 0.03f, 0.02f, true}, {true, 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timer);
    SetSimulatedHere(c.here);
    car->active = true;
    car->explosionTimer = c.timer;
    car->ApplyForces(PH_STEP);
    EXPECT_FLOAT_EQ(car->explosionTimer, c.after);
    if (c.after == 0) {
      EXPECT_EQ(car->explosionTimer, 0.0f);
    }
    EXPECT_EQ(car->active, c.active);
  }
  // Through the world: an exploded car is a wreck for 5 s, then gone from the step until revived.
  car->active = true;
  car->gravity.Set(0, 0, 0);
  car->Explode();
  for (int i = 0; i < 499; ++i) world.Run(PH_STEP);
  EXPECT_TRUE(car->active);
  world.Run(PH_STEP);
  world.Run(PH_STEP);
  EXPECT_FALSE(car->active);
  EXPECT_EQ(car->explosionTimer, 0.0f);
}

// The step packs the car's state only when the world packs, the car is simulated here and it is active.
TEST_F(CarStep, StepPacksOnlyAnActiveCarSimulatedHereWhileTheWorldPacks) {
  const struct {
    u8 packing;
    bool here, active, packed;
  } cases[] = {{1, true, true, true}, {0, true, true, false}, {1, false, true, false}, {1, true, false, false}};
  test::cRunningClient client;  // a packed car registers with it
  u32 number = 10;
  for (const auto& c : cases) {
    auto* other = new cPhCar(number++);
    world.AddObject(other, true);
    if (c.here) other->id |= PH_ID_NETMAIN;
    other->active = c.active;
    other->damage = 0.5f;  // differs from the last-sent copy
    world.netPacking = c.packing;
    other->ApplyForces(PH_STEP);
    EXPECT_EQ(other->netRegistered, c.packed);
    EXPECT_EQ((other->network.GetMask() & cNetwork_Car::DAMAGE) != 0, c.packed);
    world.DeleteObject(other->id);
  }
}

// Level polygons are gathered when the car has left its loose world box and reused while it stays inside; a
// replicated car gathers none unless it is a wreck.
TEST_F(CarStep, LevelPolygonsAreGatheredAgainOnlyWhenTheCarLeavesItsBox) {
  world.Init(cBox3d(cVector(-30, -10, -30), cVector(30, 20, 30)), 1000, 10000);
  std::vector<u8> block;
  test::AddLevel(world, test::FloorAndRamp(5), block);
  test::SetBoxShape(*car, cVector(1, 0.5f, 2));
  car->UpdateRadius();
  SetSimulatedHere(true);
  car->gravity.Set(0, 0, 0);
  car->position.Set(-5, 0.6f, 0);
  cPPoly* out[PH_SCRATCH_POLYGONS];
  const auto gathers = [&] {
    const u32 stamp = world.queryStamp;
    const int n = car->CollideWithLevel(out, PH_SCRATCH_POLYGONS);
    return std::make_pair(n, world.queryStamp != stamp);
  };

  // Placed outside a step: the box is made, then holds, but nothing was gathered for it yet.
  car->Integrate(0);
  car->Integrate(0);
  ASSERT_TRUE(car->boxFits);
  const auto first = gathers();
  EXPECT_GT(first.first, 0);
  EXPECT_TRUE(first.second);
  car->Integrate(0);
  const auto kept = gathers();
  EXPECT_EQ(kept.first, first.first);
  EXPECT_FALSE(kept.second);
  // 0.05 stays inside the box's margin of 0.1; 0.5 leaves it.
  car->position.x += 0.05f;
  car->Integrate(0);
  EXPECT_FALSE(gathers().second);
  car->position.x += 0.5f;
  car->Integrate(0);
  EXPECT_TRUE(gathers().second);

  // Replicated: none while intact, even after the box moved; gathered for a wreck.
  SetSimulatedHere(false);
  const cVector away(5, 0.6f, 0);
  car->SetPosition(&away);
  EXPECT_EQ(gathers(), std::make_pair(0, false));
  car->Integrate(0);
  EXPECT_EQ(gathers(), std::make_pair(0, false));
  car->explosionTimer = 1;
  EXPECT_GT(gathers().first, 0);
}

// Locator 5's second difference, filtered over about a second, measures the acceleration there.
TEST_F(CarStep, AccelerationMeasureFollowsLocatorFive) {
  SetSimulatedHere(true);
  car->gravity.Set(0, 0, 0);
  car->rotationalDrag = 0;
  car->locatorPoint[5].Set(0, 1, 2);
  car->ResetMotion();
  car->Integrate(0);
  for (int i = 0; i < 600; ++i) {
    car->AddForceAtOffset(cVector(0, 0, 0), cVector(2 * car->mass, 0, 0));
    car->Integrate(PH_STEP);
    car->ApplyForces(PH_STEP);
  }
  // The history starts from 0 after a reset: the jump to locator 5's place fades with the filter (e^-6 here).
  EXPECT_NEAR(car->filteredAcceleration.x, 2.0f, 0.1f);
  EXPECT_NEAR(car->filteredAcceleration.y, 0.0f, 0.01f);
  EXPECT_NEAR(car->filteredAcceleration.z, 0.0f, 0.01f);
  EXPECT_EQ(car->locator5History[0], car->LocalToWorld(car->locatorPoint[5]));
  car->ResetMotion();
  EXPECT_EQ(car->filteredAcceleration, cVector(0, 0, 0));
  EXPECT_EQ(car->locator5History[2], cVector(0, 0, 0));
}
