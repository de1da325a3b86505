// Thrown projectiles over a generated level hull, with car-typed boxes as the bodies they meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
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

const char* const SLOW_GRENADE =
    "0 { type granade shootsPerMin 1 bullets 3 speed 0.1 range 2 6 damage 1.0 0.4 timeToExplode 3 }";

// The yard's grenade thrown and exploded at once, its blast at the inner radius.
cPhThrown* ThrownAndExploded(sYard& yard) {
  yard.control->StartShootPrimary(yard.thrower);
  cPhThrown* grenade = Flying(yard.world);
  if (!grenade) return nullptr;
  grenade->Explode();
  grenade->radius = grenade->innerRadius;
  return grenade;
}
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

// A soldier in a blast takes the damage scaled by its exposure to the blast's centre (unweighted); a car-typed
// body beside it takes the whole amount.
TEST(PhThrown, BlastScalesASoldiersDamageByItsExposure) {
  sYard yard(SLOW_GRENADE);
  cPhThrown* grenade = ThrownAndExploded(yard);
  ASSERT_NE(grenade, nullptr);
  test::sPartlyExposed soldier(0.25f);
  soldier.id = PH_TYPE_HUMAN | PH_ID_NETMAIN | 5;
  soldier.maxDamage = 10;
  soldier.position = grenade->position + cVector(1, 0, 0);
  test::sPartlyExposed car(0.25f);
  car.id = PH_TYPE_CAR | PH_ID_NETMAIN | 6;
  car.maxDamage = 10;
  car.position = grenade->position + cVector(0, 0, 1);
  grenade->CollideWithObject(&soldier);
  grenade->CollideWithObject(&car);
  EXPECT_FLOAT_EQ(soldier.damage, 0.4f * 0.25f);
  EXPECT_EQ(soldier.askedFrom, grenade->position);
  EXPECT_FALSE(soldier.askedWeighted);
  EXPECT_FLOAT_EQ(car.damage, 0.4f);
  grenade->CollideWithObject(&soldier);  // damaged once per blast
  EXPECT_FLOAT_EQ(soldier.damage, 0.4f * 0.25f);
}

// A body that dies within a blast and a new one built at its freed address (a soldier coming back meanwhile) are two
// bodies: the blast reaches the new one, as it would at any other address.
TEST(PhThrown, ABlastReachesANewBodyAtADamagedOnesAddress) {
  sYard yard(SLOW_GRENADE);
  cPhThrown* grenade = ThrownAndExploded(yard);
  ASSERT_NE(grenade, nullptr);
  std::optional<test::sPartlyExposed> body;
  const auto build = [&] {
    body.emplace(1.0f);
    body->id = PH_TYPE_HUMAN | PH_ID_NETMAIN | 5;
    body->maxDamage = 10;
    body->position = grenade->position + cVector(1, 0, 0);
  };
  build();
  const void* first = &*body;
  const u32 firstSerial = body->serial;
  grenade->CollideWithObject(&*body);
  EXPECT_FLOAT_EQ(body->damage, 0.4f);
  body.reset();
  build();
  ASSERT_EQ(static_cast<const void*>(&*body), first);
  EXPECT_NE(body->serial, firstSerial);
  grenade->CollideWithObject(&*body);
  EXPECT_FLOAT_EQ(body->damage, 0.4f);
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

// A stuck projectile stands on the face: Y along the normal, X the old X made perpendicular (any perpendicular axis
// when the old X lies along the normal), Z = X x Y and never pointing up.
TEST(PhThrown, StuckOrientation) {
  struct sCase {
    cVector oldX, normal;
  };
  const sCase cases[] = {
      {{1, 0, 0}, {0, 1, 0}},           {{1, 0, 0}, {0, 0, -1}},  {{1, 0, 0}, {0, 0, 1}},
      {{1, 0, 0}, {1, 0, 0}},           {{1, 0, 0}, {-1, 0, 0}},  {{0.6f, 0.8f, 0}, {0, -1, 0}},
      {{0, 0, 1}, ~cVector(1, 1, 1)},
  };
  for (const auto& c : cases) {
    cPhThrown shot;
    shot.axis[0] = c.oldX;
    shot.axis[1].Set(0, 1, 0);
    shot.axis[2].Set(0, 0, 1);
    shot.Stick(c.normal);
    const cVector x = shot.axis[0], y = shot.axis[1], z = shot.axis[2];
    SCOPED_TRACE(testing::Message() << "normal " << c.normal.x << " " << c.normal.y << " " << c.normal.z);
    EXPECT_EQ(y.x, c.normal.x);
    EXPECT_EQ(y.y, c.normal.y);
    EXPECT_EQ(y.z, c.normal.z);
    EXPECT_NEAR(x.Len(), 1.0f, 1e-5f);
    EXPECT_NEAR(x.Dotproduct(y), 0.0f, 1e-5f);
    EXPECT_LE(z.y, 0.0f);
    // Right-handed whether flipped or not: X x Y = Z.
    const cVector xy = x % y;
    EXPECT_NEAR((xy - z).Len(), 0.0f, 1e-5f);
    // The old X's direction across the normal is kept, up to the flip.
    const cVector across = c.oldX - c.normal * c.oldX.Dotproduct(c.normal);
    if (across.Len() > 1e-3f) {
      EXPECT_NEAR(std::fabs(x.Dotproduct(~across)), 1.0f, 1e-5f);
    }
  }
}

namespace {
// Two sticky grenades (negative fuses) flying into a floating box, one to go off before the other.
struct sStuckPair {
  sYard yard{"0 { type granade shootsPerMin 100 bullets 9 speed 1 range 2 6 damage 1.0 0.4 timeToExplode -3 }"};
  cPhObject* box = yard.AddBox(2, cVector(0, 3, 0));
  cPhThrown* first = nullptr;
  cPhThrown* second = nullptr;
  sStuckPair() {
    const float fuses[] = {-0.5f, -3.0f};
    cPhThrown** shots[] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
      cPhThrown* shot = nullptr;
      yard.control->GetPrimary()->Update(1.0f);  // the box body drives no control: cool the weapon here
      const int state = yard.control->StartShootPrimary(yard.thrower);
      if (state == WEAPON_FIRED) {
        for (cPhObject* b = yard.world.GetObjectA(); b; b = b->next) {
          auto* t = dynamic_cast<cPhThrown*>(b);
          if (t && t != first) shot = t;
        }
      }
      if (!shot) return;
      shot->time = fuses[k];
      shot->gravity.Set(0, 0, 0);
      shot->position.Set(-3, 3, k ? 0.3f : -0.3f);
      shot->velocity.Set(6, 0, 0);
      *shots[k] = shot;
      yard.control->StopShootPrimary();
      yard.world.Run(PH_STEP);
    }
    for (int step = 0; step < 60 && !(first->landed && second->landed); ++step) yard.world.Run(PH_STEP);
  }
  bool Holds(const cPhObject* shot) const {
    for (const auto& slot : box->attachments) {
      if (slot.body == shot) return true;
    }
    return false;
  }
};
}  // namespace

// A sticky grenade sticks to the body it hits, which then carries it along; when one of two stuck grenades goes off,
// only its own slot is freed and the other stays carried.
TEST(PhThrown, StickyGrenadeRidesTheBodyItHitAndDetachesAlone) {
  sStuckPair pair;
  ASSERT_NE(pair.first, nullptr);
  ASSERT_NE(pair.second, nullptr);
  for (cPhThrown* shot : {pair.first, pair.second}) {
    EXPECT_TRUE(shot->landed);
    EXPECT_EQ(shot->parent, pair.box);
    EXPECT_TRUE(pair.Holds(shot));
    EXPECT_EQ(shot->velocity.Len(), 0.0f);
    EXPECT_NEAR(shot->axis[1].x, -1.0f, 1e-5f);  // standing on the box's near face
  }
  // Where it sits in the box's own frame, which the blast may also turn.
  const cVector offset = pair.box->WorldToLocal(pair.second->position);
  pair.box->velocity.Set(0, 0, 2);
  int hits = 0;
  for (int step = 0; step < 100 && hits == 0; ++step) {
    pair.yard.world.Run(PH_STEP);
    hits = Count(EV_OBJ_HIT);
  }
  ASSERT_EQ(hits, 1);  // the first has gone off; the second is still counting
  EXPECT_NEAR((pair.box->WorldToLocal(pair.second->position) - offset).Len(), 0.0f, 1e-3f);
  for (int step = 0; step < 40; ++step) pair.yard.world.Run(PH_STEP);  // the blast ends, the first is deleted
  EXPECT_FALSE(pair.Holds(pair.first));
  EXPECT_TRUE(pair.Holds(pair.second));
  EXPECT_EQ(pair.second->parent, pair.box);
  for (int step = 0; step < 20; ++step) pair.yard.world.Run(PH_STEP);
  EXPECT_NEAR((pair.box->WorldToLocal(pair.second->position) - offset).Len(), 0.0f, 1e-3f);
}

// A carrier deleted before the grenades stuck on it leaves them no parent to detach from (ASan checks the rest).
TEST(PhThrown, CarrierDeletedBeforeItsStuckGrenades) {
  sStuckPair pair;
  ASSERT_NE(pair.second, nullptr);
  ASSERT_EQ(pair.second->parent, pair.box);
  pair.yard.world.DeleteObject(pair.box->id);
  EXPECT_EQ(pair.first->parent, nullptr);
  EXPECT_EQ(pair.second->parent, nullptr);
  for (int step = 0; step < 400 && test::FirstShot<cPhThrown>(pair.yard.world); ++step) pair.yard.world.Run(PH_STEP);
  EXPECT_EQ(test::FirstShot<cPhThrown>(pair.yard.world), nullptr);
}
