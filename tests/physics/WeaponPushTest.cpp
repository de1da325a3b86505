// How far a weapon's hit pushes what it meets: a car-weight body takes a bounded kick from a rifle round, a grenade's
// impact and a whole blast beside it; a soldier keeps the whole force for its ragdoll.
#include <gtest/gtest.h>

#include <vector>

#include "physics/PhBullet.h"
#include "physics/PhThrown.h"
#include "physics/Weapon.h"
#include "physics/WeaponPush.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/ProjectileYard.h"

namespace {
constexpr float kCarMass = 1400;

// A floating body of a car's size and weight.
cPhObject* CarWeight(cPhEngine& world, const cVector& at) {
  cPhObject* body = test::MakeBoxBody(cVector(1, 0.75f, 2), kCarMass);
  body->id = PH_TYPE_CAR | PH_ID_NETMAIN | 2;
  body->gravity.Set(0, 0, 0);
  body->maxDamage = 1000;
  body->position = at;
  body->UpdateWorldPoints();
  world.AddObject(body, true);
  return body;
}

// A grenade of damage 100 / 40 over a blast of 2 to 6 m, sitting at `at`.
void Grenade(cPhThrown& g, cPhEngine& world, const cVector& at) {
  g.engine = &world;
  g.weaponType = WEAPON_GRANADE;
  g.firstDamage = 100;
  g.secondDamage = 40;
  g.innerRadius = 2;
  g.outerRadius = 6;
  g.radius = 6;
  g.position = at;
}
}  // namespace

// Each way a weapon pushes: unbounded, a rifle round alone threw a car at 25 m/s, and the blast over 100 m/s. Each
// still pushes the body away from the weapon, by no more than its bound: a rifle round, hitting the car's side off
// its centre, by the bullet's bound in speed and in turn (at the blast's it threw a car backwards at a run).
TEST(WeaponPush, AHitPushesACarWeightByAtMostTheBound) {
  enum Kind { ROUND, IMPACT, BLAST };
  for (const Kind kind : {ROUND, IMPACT, BLAST}) {
    SCOPED_TRACE(kind);
    const float bound = kind == ROUND ? BULLET_PUSH_SPEED : WEAPON_PUSH_SPEED;
    test::sYard yard(kind == ROUND ? "0 { type bullet shootsPerMin 600 bullets 30 speed 600 damage 12 6 }" : "");
    // On the rifle's line, which meets it near its rear end: the muzzle is 1 m over the thrower and points
    // up at 45 degrees along +x.
    cPhObject* car = CarWeight(yard.world, cVector(-10, 6.5f, 1.8f));
    const cVector away = ~(car->position - cVector(-15, 1.5f, 0));
    cPhThrown grenade;
    Grenade(grenade, yard.world, car->position - away * 2.5f);
    if (kind == ROUND) {
      ASSERT_EQ(yard.control->StartShootPrimary(yard.thrower), WEAPON_FIRED);
      for (int i = 0; i < 10; ++i) yard.world.Run(PH_STEP);
      ASSERT_EQ(test::Count(EV_OBJ_HIT), 1);
      EXPECT_GT(car->damage, 0.0f);
    } else if (kind == IMPACT) {
      // Met on the way, fuse 0: the body is damaged and pushed along the grenade's flight.
      grenade.velocity = away * 10.0f;
      grenade.nearest = yard.world.GetNextCollision();
      grenade.nearest->direction = -away;
      grenade.nearestBody = car;
      grenade.ApplyForces(PH_STEP);
      car->ApplyForces(PH_STEP);
      EXPECT_TRUE(grenade.exploded);
    } else {
      // Every step of the blast, the fuse running from 0 to -0.3 s.
      grenade.Explode();
      for (int i = 0; i < 30; ++i) {
        grenade.time = -0.01f * float(i);
        grenade.CollideWithObject(car);
        car->ApplyForces(PH_STEP);
      }
    }
    EXPECT_GT(car->velocity.Dotproduct(away), 0.5f * bound);
    EXPECT_LE(car->velocity.Len(), bound * 1.001f);
    if (kind == ROUND) {
      EXPECT_GT(car->angularVelocity.Len(), 0.5f * BULLET_PUSH_SPIN);
      EXPECT_LE(car->angularVelocity.Len(), BULLET_PUSH_SPIN * 1.001f);
    }
  }
}

// The bound is on the change of speed: a light body's push is cut, a heavy one's is whole, and a soldier's force,
// which only its ragdoll uses, is never cut.
TEST(WeaponPush, OnlyAForceThatWouldPassTheBoundIsCut) {
  const cVector force(0, 0, 12 * PROJECTILE_FORCE);
  cPhObject light, heavy;
  light.inverseMass = 1 / kCarMass;
  heavy.inverseMass = 1e-7f;
  const struct {
    const char* name;
    cPhObject& body;
    u32 id;
    float speed;
  } cases[] = {{"car", light, PH_TYPE_CAR, WEAPON_PUSH_SPEED},
               {"heavy", heavy, PH_TYPE_CAR, 12 * PROJECTILE_FORCE * PH_STEP * 1e-7f},
               {"soldier", light, PH_TYPE_HUMAN, 12 * PROJECTILE_FORCE * PH_STEP / kCarMass},
               {"fk machine", light, PH_TYPE_HUMAN | PH_FLAG_FK, WEAPON_PUSH_SPEED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.body.id = c.id;
    const cVector push = WeaponPush(c.body, force);
    EXPECT_NEAR(push.z * PH_STEP * c.body.inverseMass, c.speed, c.speed * 1e-4f);
    EXPECT_EQ(push.x, 0.0f);
  }
}

// The push's point is drawn in towards the centre only as far as the bound on its turn asks: a hit at the rim of a
// car-weight body turns it by the bound, one near the centre or on a soldier keeps its point.
TEST(WeaponPush, APushPointIsDrawnInOnlyToBoundTheTurn) {
  cPhObject car, soldier;
  for (cPhObject* body : {&car, &soldier}) {
    body->position.Set(5, 1, 0);
    body->inverseInertia.Set(1 / 1800.0f, 1 / 2000.0f, 1 / 700.0f);
  }
  car.id = PH_TYPE_CAR;
  soldier.id = PH_TYPE_HUMAN;
  const cVector force(0, 0, BULLET_PUSH_SPEED * kCarMass / PH_STEP);
  const struct {
    const char* name;
    cPhObject& body;
    cVector at;
    float turn;  // rad/s the push at the point returned gives
  } cases[] = {{"rim", car, cVector(7, 1, 0), BULLET_PUSH_SPIN},
               {"near the centre", car, cVector(5.01f, 1, 0), BULLET_PUSH_SPEED * kCarMass * 0.01f / 2000},
               {"soldier", soldier, cVector(7, 1, 0), BULLET_PUSH_SPEED * kCarMass * 2 / 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cVector point = WeaponPushPoint(c.body, force, c.at, BULLET_PUSH_SPIN);
    // On the lever's line, between the centre and the hit.
    EXPECT_NEAR((point - c.body.position).Dotproduct(~(c.at - c.body.position)), (point - c.body.position).Len(), 1e-5f);
    c.body.angularVelocity.Set(0, 0, 0);
    c.body.AddForceAtPoint(point.x, point.y, point.z, &force);
    c.body.ApplyForces(PH_STEP);
    EXPECT_NEAR(c.body.angularVelocity.Len(), c.turn, c.turn * 1e-3f);
  }
}
