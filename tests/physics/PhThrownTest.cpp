// Thrown projectiles over a generated level hull, with car-typed boxes as the bodies they meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/ObjectControl.h"
#include "physics/PhThrown.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/ProjectileYard.h"

using test::Count;
using test::posts;
using test::sYard;

namespace {
cPhThrown* Flying(cPhEngine& world) { return test::FirstShot<cPhThrown>(world); }
}  // namespace

// A grenade with a 3 s fuse bounces (each bounce at least halving its speed), explodes at 3 s, and its blast grows
// from the inner to the outer radius; a box near it is damaged once by the blast and pushed at every step of it.
TEST(PhThrown, GrenadeBouncesExplodesAtThreeSecondsAndItsBlastDamagesOnceButPushesEveryStep) {
  sYard yard("0 { type granade shootsPerMin 1 bullets 3 speed 9 range 2 6 damage 1.0 0.4 timeToExplode 3 "
             "gameRadius 0.5 }");
  ASSERT_EQ(yard.control->StartShootPrimary(yard.thrower), WEAPON_FIRED);
  cPhThrown* grenade = Flying(yard.world);
  ASSERT_NE(grenade, nullptr);
  EXPECT_EQ(grenade->time, 3.0f);
  int bounces = 0, explodedAt = -1;
  cPhObject* box = nullptr;
  std::vector<float> radii;
  float lastSpeedX = 0;
  int pushes = 0;
  for (int step = 0; step < 340; ++step) {
    const cVector before = grenade ? grenade->velocity : cVector(0, 0, 0);
    const int hitsBefore = Count(EV_OBJ_HIT);
    yard.world.Run(PH_STEP);
    if (Count(EV_OBJ_HIT) > hitsBefore && explodedAt < 0) explodedAt = step;
    grenade = Flying(yard.world);
    if (grenade && !grenade->exploded && before.y < -0.5f && grenade->velocity.y >= 0) {
      ++bounces;
      EXPECT_LE(grenade->velocity.Len(), 0.5f * before.Len() + 0.1f) << "bounce at step " << step;
    }
    if (step == 250) {
      ASSERT_NE(grenade, nullptr);
      // Heavy, so that the blast's push (300,000 times the damage) does not throw it out of reach at once.
      box = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1e6f);
      box->id = PH_TYPE_CAR | PH_ID_NETMAIN | 2;
      box->gravity.Set(0, 0, 0);
      box->maxDamage = 100;
      box->position = grenade->position + cVector(1.5f, 1.0f, 0);
      yard.world.AddObject(box, true);
    }
    if (grenade && grenade->exploded) radii.push_back(grenade->radius);
    if (box && explodedAt >= 0 && grenade) {
      pushes += std::fabs(box->velocity.x) > lastSpeedX + 1e-4f;
      lastSpeedX = std::fabs(box->velocity.x);
    }
  }
  EXPECT_GE(bounces, 1);
  EXPECT_NEAR(explodedAt, 299, 2);  // 3 s after the throw
  ASSERT_GE(radii.size(), 20u);
  EXPECT_NEAR(radii[1], 2.0f, 0.3f);
  EXPECT_NEAR(radii.back(), 6.0f, 0.5f);
  for (size_t i = 2; i < radii.size(); ++i) EXPECT_GE(radii[i], radii[i - 1]);
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->damage, 0.4f);  // within the inner radius: the second damage, once
  EXPECT_GE(pushes, 10);
  EXPECT_EQ(Flying(yard.world), nullptr);  // the blast is over and the grenade gone
}

// A bullet passing within a grenade's game radius sets it off long before its fuse runs down.
TEST(PhThrown, ShootableGrenadeIsSetOffByABullet) {
  sYard yard("0 { type granade shootsPerMin 1 bullets 3 speed 0.1 range 2 6 damage 1.0 0.4 timeToExplode 3 "
             "gameRadius 0.5 }");
  yard.control->StartShootPrimary(yard.thrower);
  cPhThrown* grenade = Flying(yard.world);
  ASSERT_NE(grenade, nullptr);
  grenade->gravity.Set(0, 0, 0);
  grenade->velocity.Set(0, 0, 0);
  grenade->position.Set(-5, 3, 0.3f);
  cPhObject* gunner = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  gunner->id = PH_TYPE_CAR | PH_ID_NETMAIN | 3;
  gunner->gravity.Set(0, 0, 0);
  gunner->position.Set(-9, 3, 0);
  gunner->locatorDirection[0].Set(1, 0, 0);
  yard.world.AddObject(gunner, true);
  cObjectControl* rifle = test::Arm(gunner, "0 { type bullet shootsPerMin 1 bullets 3 speed 300 damage 0.1 0.1 }");
  yard.world.Run(PH_STEP);
  posts.clear();
  rifle->StartShootPrimary(gunner);
  yard.world.Run(PH_STEP);
  yard.world.Run(PH_STEP);
  int grenadeHits = 0;
  for (const auto& p : posts) grenadeHits += p.id == EV_OBJ_HIT && p.record.kind == WEAPON_GRANADE;
  EXPECT_EQ(grenadeHits, 1);
}

// The three windows of an armed mine, as the fuse runs down: it waits in (10, 10.5); a car within reach and in
// sight triggers it (fuse 1) in (10, 11); a body touching it sets it off in (10, 11].
TEST(PhThrown, MineWindows) {
  struct sCase {
    float fuse;
    bool waits, triggers, touchExplodes;
  };
  const sCase cases[] = {{10.0f, false, false, false}, {10.2f, true, true, true},    {10.5f, false, true, true},
                         {10.8f, false, true, true},   {11.0f, false, false, true}, {11.5f, false, false, false}};
  sYard yard("");
  cPhObject* car = yard.AddBox(2, cVector(1.5f, 5.5f, 0));
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.fuse);
    cPhThrown mine;
    mine.engine = &yard.world;
    mine.innerRadius = 2;
    mine.position.Set(0, 5, 0);
    mine.time = c.fuse;
    mine.Integrate(PH_STEP);
    EXPECT_EQ(mine.time == c.fuse, c.waits);

    mine.time = c.fuse;
    mine.CollideWithObject(car);
    EXPECT_EQ(mine.triggered != 0, c.triggers);
    EXPECT_EQ(mine.time == 1.0f, c.triggers);
    EXPECT_EQ(mine.hitId == car->id, c.triggers);

    cPhThrown touched;
    touched.engine = &yard.world;
    touched.time = c.fuse;
    touched.nearest = yard.world.GetNextCollision();
    touched.nearest->direction.Set(0, 1, 0);
    touched.nearestBody = car;
    touched.ApplyForces(PH_STEP);
    EXPECT_EQ(touched.exploded != 0, c.touchExplodes);
  }
}

// A mine is armed 4.5 s after the throw and waits; a car out of reach, or within reach but behind the floor, leaves
// it be; a car that comes within reach in sight sets it off one second later, and the hit names that car.
TEST(PhThrown, MineFiresOneSecondAfterACarComesWithinReachInSight) {
  sYard yard("0 { type granade shootsPerMin 1 bullets 3 speed 5 range 2 6 damage 1.0 0.4 timeToExplode 12 "
             "gameRadius 0.5 }");
  ASSERT_EQ(yard.control->StartShootPrimary(yard.thrower), WEAPON_FIRED);
  cPhThrown* mine = Flying(yard.world);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->time, 15.0f);
  cPhObject* near = nullptr;
  int explodedAt = -1;
  for (int step = 0; step < 800 && explodedAt < 0; ++step) {
    if (step == 300) {
      ASSERT_LT(mine->velocity.Len(), 1e-3f);  // at rest on the floor
      yard.AddBox(2, mine->position + cVector(0, -1.6f, 0));  // within reach, under the floor
      near = yard.AddBox(3, mine->position + cVector(5, 0.5f, 0));  // in sight, out of reach
    }
    if (step == 500) {
      EXPECT_TRUE(IsMineWaiting(mine->time)) << mine->time;
    }
    if (step == 600) near->position = mine->position + cVector(2.5f, 0.5f, 0);
    yard.world.Run(PH_STEP);
    if (Count(EV_OBJ_HIT) > 0) explodedAt = step;
  }
  EXPECT_NEAR(explodedAt, 700, 2);
  ASSERT_EQ(Count(EV_OBJ_HIT), 1);
  for (const auto& p : posts) {
    if (p.id == EV_OBJ_HIT) {
      EXPECT_EQ(p.record.otherId, near->id);
    }
  }
}
