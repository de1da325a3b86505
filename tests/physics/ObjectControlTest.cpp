// The object control's helpers: the attached caller, damage as fractions, aim with its limits and damping, and
// the target lock for homing weapons with its watched pointer.
#include <gtest/gtest.h>

#include "physics/ObjectControl.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
void Ignore(u32, void*) {}
}  // namespace

TEST(ObjectControl, OneAttachedCallerAtATime) {
  void* first = nullptr;
  void* second = reinterpret_cast<void*>(1);
  {
    cObjectControl control;
    control.AttachPointer(&first);
    EXPECT_EQ(first, &control);
    control.AttachPointer(&second);
    EXPECT_EQ(second, nullptr);
    control.DetachPointer(&first);
    EXPECT_EQ(first, nullptr);
    control.AttachPointer(&second);
    EXPECT_EQ(second, &control);
  }
  EXPECT_EQ(second, nullptr);  // the control's end clears it
}

TEST(ObjectControl, DamageAsFractionsAndTheLastHitReadOnce) {
  cPhObject* body = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  auto* control = new cObjectControl;
  body->SetControl(control);
  control->SetDamageMode(10, 0);
  control->AddDamage(0.3f, true, 77);
  EXPECT_FLOAT_EQ(control->GetDamage(), 0.3f);
  EXPECT_FLOAT_EQ(control->GetHealth(), 0.7f);
  EXPECT_EQ(control->GetFragger(), 77u);
  cVector point, direction;
  float amount = 0;
  unsigned long attacker = 0;
  EXPECT_TRUE(control->GetLastDamageInfo(point, direction, amount, attacker));
  EXPECT_FLOAT_EQ(amount, 3.0f);
  EXPECT_FALSE(control->GetLastDamageInfo(point, direction, amount, attacker));
  control->SetDamageMode(0, 0);
  EXPECT_EQ(control->GetDamage(), 0.0f);
  delete body;
}

TEST(ObjectControl, AimIsClampedToItsLimitsAndLosesDMPEveryStep) {
  cPhObject* body = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  cObjectControl* control = test::Arm(body, "0 { type bullet shootsPerMin 1 bullets 1 MRV 10 TETA 100 DMP 2 }");
  control->SetAimLimitPrimary(0.5f, -1);
  control->AimPrimary(1, 0.01f);  // speeds 100 and 1: capped at MRV 10
  control->PostEvent(PH_STEP);
  float ud, lr;
  control->GetAimPrimary(ud, lr);
  EXPECT_NEAR(ud, 0.1f * 100 / std::sqrt(10001.0f), 1e-4f);
  for (int i = 0; i < 100; ++i) control->PostEvent(PH_STEP);
  control->GetAimPrimary(ud, lr);
  EXPECT_LE(ud, 0.5f);  // held at the limit
  const float before = ud;
  for (int i = 0; i < 10; ++i) control->PostEvent(PH_STEP);
  control->GetAimPrimary(ud, lr);
  EXPECT_EQ(ud, before);  // the speed has died away
  unsigned long id = 5;
  cVector where(1, 1, 1);
  EXPECT_EQ(control->GetTarget(id, where), 0.0f);
  EXPECT_EQ(id, 0ul);
  EXPECT_EQ(where.Len(), 0.0f);
  delete body;
}

// A homing weapon locks a car in front of it (progress + 3 dt every third step) and loses it when the car goes; a
// car that accepts no more watches is never locked.
TEST(ObjectControl, HomingWeaponLocksAVisibleTargetThroughAWatch) {
  SetPhysicsEventSink(Ignore);
  cPhEngine world;
  cPhObject* shooter = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  shooter->locatorDirection[0].Set(1, 0, 0);
  world.AddObject(shooter, true);
  cObjectControl* control = test::Arm(shooter, "0 { type homingMissile shootsPerMin 1 bullets 3 }");
  cPhObject* car = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  car->id = PH_TYPE_CAR | 9;
  car->gameId = 0x99;
  car->position.Set(20, 0, 0);
  world.AddObject(car, true);
  for (int i = 0; i < 120; ++i) control->PostEvent(PH_STEP);
  EXPECT_EQ(control->GetLockedTarget(), car);
  EXPECT_GT(control->GetLockProgress(), 1.0f);
  unsigned long id = 0;
  cVector where;
  control->GetTarget(id, where);
  EXPECT_EQ(id, 0x99ul);
  world.DeleteObject(PH_TYPE_CAR | 9);
  EXPECT_EQ(control->GetLockedTarget(), nullptr);

  cPhObject* watched = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  watched->id = PH_TYPE_CAR | 10;
  watched->position.Set(20, 0, 0);
  world.AddObject(watched, true);
  cPhObject* holders[PH_WATCHERS];
  for (auto*& h : holders) ASSERT_TRUE(watched->AddWatcher(&h));
  for (int i = 0; i < 30; ++i) control->PostEvent(PH_STEP);
  EXPECT_EQ(control->GetLockedTarget(), nullptr);
  EXPECT_EQ(control->GetLockProgress(), 0.0f);
  world.DeleteObject(PH_TYPE_CAR | 10);
  for (auto* h : holders) EXPECT_EQ(h, nullptr);
  SetPhysicsEventSink(nullptr);
}

namespace {
int exits = 0;
void CountExit(void*) { ++exits; }
}  // namespace

// A control's exit procedure runs when its body is deleted in play, not when the whole world ends.
TEST(ObjectControl, ExitProcedureRunsOnDeletionButNotAtTheWorldsEnd) {
  SetPhysicsEventSink(Ignore);
  exits = 0;
  {
    cPhEngine world;
    for (u32 number : {1u, 2u}) {
      cPhObject* body = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
      body->id = PH_TYPE_CAR | number;
      auto* control = new cObjectControl;
      body->SetControl(control);
      control->SetExitProc(reinterpret_cast<void*>(&CountExit), nullptr);
      world.AddObject(body, true);
    }
    world.DeleteObject(PH_TYPE_CAR | 1);
    EXPECT_EQ(exits, 1);
  }
  EXPECT_EQ(exits, 1);
  SetPhysicsEventSink(nullptr);
}

// The geometry helpers on a turned, moving body whose weight point lies off the model's origin: object space is the
// model's, so Object2Global agrees with the matrix the model is drawn with, and the transforms undo each other.
TEST(ObjectControl, GeometryHelpersAgreeWithTheDrawnModel) {
  struct sPlaced : cPhObject {
    cVector placedAt{0, 0, 0}, placedTowards{0, 0, 0};
    void Place(const cVector* p, const cVector* d) override {
      placedAt = *p;
      placedTowards = *d;
    }
  };
  auto* body = new sPlaced;
  body->SetBox(cVector(-1, -0.5f, -2), cVector(1, 0.5f, 2));
  u32 seed = 7;
  test::TurnRandomly(*body, seed);
  body->position.Set(3, 4, 5);
  body->velocity.Set(1, 2, 3);
  body->weightPoint.Set(0.2f, -0.1f, 0.4f);
  auto* control = new cObjectControl;
  body->SetControl(control);

  const cMatrix& drawn = *body->GetMatrix();
  const cVector p(0.7f, -1.2f, 2.5f), d(0, 0.6f, 0.8f);
  const cVector viaMatrix = drawn.Row(0) * p.x + drawn.Row(1) * p.y + drawn.Row(2) * p.z + drawn.Row(3);
  EXPECT_LT((control->Object2Global(p) - viaMatrix).Len(), 1e-5f);
  EXPECT_LT((control->Global2Object(control->Object2Global(p)) - p).Len(), 1e-5f);
  EXPECT_LT((control->GlobalRel2Object(control->Object2GlobalRel(d)) - d).Len(), 1e-5f);
  EXPECT_NEAR(control->Object2GlobalRel(d).Len(), 1.0f, 1e-5f);  // directions are only turned
  // The centre of mass minus the turned weight point is where the model's origin is drawn.
  EXPECT_LT((control->GetLocation() - control->GetWeightPoint() - drawn.Row(3)).Len(), 1e-5f);
  cVector x, y, z, size;
  control->GetAxes(x, y, z);
  EXPECT_EQ(x.x, body->axis[0].x);
  EXPECT_EQ(z.z, body->axis[2].z);
  control->GetSize(size);
  EXPECT_EQ(size.z, body->boxSize.z);
  EXPECT_EQ(control->GetSpeed().z, 3.0f);

  control->SetAimPrimary(0.3f, -0.2f);
  cVector at(9, 8, 7), towards(1, 0, 0);
  control->Place(at, towards);
  EXPECT_EQ(body->velocity.Len(), 0.0f);
  EXPECT_EQ(body->placedAt.x, 9.0f);
  EXPECT_EQ(body->placedTowards.x, 1.0f);
  float upDown = 1, leftRight = 1;
  control->GetAimPrimary(upDown, leftRight);
  EXPECT_EQ(upDown, 0.0f);
  EXPECT_EQ(leftRight, 0.0f);
  delete body;
}
