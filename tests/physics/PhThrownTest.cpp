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
