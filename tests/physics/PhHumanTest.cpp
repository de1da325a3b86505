// The soldier body on a generated level: sleep and waking, landing damage, steps, headroom, separation, riding a
// turning body, projectile hit shapes and zones, blast exposure, and a soldier without a skeleton.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "physics/PhHomingMissile.h"
#include "physics/PhThrown.h"
#include "physics/Weapon.h"
#include "tests/physics/SoldierFixtures.h"

using test::Count;
using test::posts;
using test::sBarracks;

namespace {
bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

TEST(PhHuman, HitShapesAndEllipsoidComeFromTheBones) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  const sHitShape* shapes = nullptr;
  ASSERT_EQ(s->GetHitShapes(shapes), 3);
  EXPECT_EQ(shapes[0].kind, 1);
  EXPECT_NEAR(shapes[0].b.y - shapes[0].a.y, 0.9f, 1e-5f);
  EXPECT_EQ(shapes[2].kind, 0);
  EXPECT_NEAR(shapes[2].a.y, 1.6f, 1e-5f);
  EXPECT_FLOAT_EQ(shapes[2].radius, 0.15f);
  EXPECT_NEAR(s->boxSize.y, 1.75f, 1e-5f);
  EXPECT_NEAR(s->boxSize.x, 0.3f, 1e-5f);
  EXPECT_NEAR(s->boxCentre.y, 0.875f, 1e-5f);
}

TEST(PhHuman, StandingSoldierSleepsAfterThirtyStepsAndWakesOnInputOrABump) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  b.Steps(29);
  EXPECT_GT(s->awake, 0);
  b.Steps(5);
  EXPECT_EQ(s->awake, 0);
  EXPECT_EQ(s->velocity, cVector(0, 0, 0));
  cPPoly* faces[PH_SCRATCH_POLYGONS];
  EXPECT_EQ(s->CollideWithLevel(faces, PH_SCRATCH_POLYGONS), 0);  // no level work asleep
  const cVector rest = s->position;
  b.Steps(10);
  EXPECT_EQ(s->position, rest);
  EXPECT_NEAR(rest.y, 0, 0.02f);

  s->Human()->MoveForward(1);
  EXPECT_EQ(s->awake, 30);
  for (int i = 0; i < 10; ++i) {
    s->Human()->MoveForward(1);
    b.Steps(1);
  }
  EXPECT_GT(s->position.z, rest.z + 0.05f);  // walks along its heading

  // A soldier walking into a sleeping one wakes it.
  cPhHuman* other = b.Soldier(2, cVector(3, 0, 0));
  b.Steps(40);
  ASSERT_EQ(other->awake, 0);
  cPhHuman* bumper = b.Soldier(3, cVector(3.1f, 0, 0));
  b.Steps(1);
  EXPECT_GT(other->awake, 0);
  EXPECT_GT(bumper->awake, 0);
}

TEST(PhHuman, LandingFastHurtsAndPostsACollisionSlowDoesNot) {
  struct sCase {
    float speed;
    float damage;  // of a limit of 100
  } cases[] = {{8.0f, 20.0f}, {5.0f, 0.0f}};
  for (const sCase& c : cases) {
    sBarracks b;
    cPhHuman* s = b.Soldier(1, cVector(0, 0.05f, 0));
    s->velocity.Set(0, -c.speed, 0);
    s->lastAttacker = 7;  // an earlier hit
    posts.clear();
    b.Steps(1);
    EXPECT_NEAR(s->damage, c.damage, 0.3f) << c.speed;
    // A fall is the soldier's own doing: no attacker.
    EXPECT_EQ(s->lastAttacker, c.damage > 0 ? 0u : 7u) << c.speed;
    EXPECT_EQ(Count(EV_COLL_COLLISION), c.damage > 0 ? 1 : 0) << c.speed;
    EXPECT_TRUE(s->onGround);
  }
}

TEST(PhHuman, AStepOfTwentyCentimetresIsGroundThirtyIsNot) {
  // No floor: the soldier hangs beside the step's top face, which its ellipsoid meets at the edge.
  struct sCase {
    float z;
    bool ground;
  } cases[] = {{-1.5f, true}, {3.5f, false}};
  for (const sCase& c : cases) {
    sBarracks b(false);
    cPhHuman* s = b.Soldier(1, cVector(4.95f, 0, c.z));
    b.Steps(1);
    EXPECT_FALSE(s->inAir) << c.z;
    EXPECT_EQ(s->onGround != 0, c.ground) << c.z;
  }
}

TEST(PhHuman, StandingUpUnderTheLowCeilingIsRefused) {
  sBarracks b;
  cPhHuman* under = b.Soldier(1, cVector(-6.5f, 0, 0));
  b.skeletons.back()->Crouch();
  under->UpdateShape();
  cPhHuman* free = b.Soldier(2, cVector(0, 0, 10));
  for (cPhHuman* s : {under, free}) {
    s->Human()->SetStanceHeight(STANCE_WALK, 1.75f);
    s->Human()->SetStanceHeight(STANCE_CROUCH, 1.0f);
    s->Human()->SetStance(STANCE_CROUCH);
  }
  b.Steps(2);
  EXPECT_EQ(under->Human()->SetMoveMode(STANCE_WALK), STANCE_CROUCH);
  EXPECT_EQ(free->Human()->SetMoveMode(STANCE_WALK), STANCE_WALK);
  EXPECT_EQ(free->settle, 50);
  // Under a car the same: the casts are cut at its faces.
  free->Human()->SetStance(STANCE_CROUCH);
  free->Human()->SetStanceHeight(STANCE_CROUCH, 1.0f);
  cPhObject* car = test::MakeBoxBody(cVector(1.1f, 0.3f, 1.3f), 1e6f);
  car->gravity.Set(0, 0, 0);
  car->position = free->position + cVector(0.05f, 1.5f, 0.07f);
  car->Integrate(0);
  b.world.AddObject(car, true);
  EXPECT_EQ(free->Human()->SetMoveMode(STANCE_WALK), STANCE_CROUCH);
  EXPECT_EQ(under->Human()->SetMoveMode(STANCE_LIE), STANCE_LIE);  // lower is always allowed
  EXPECT_EQ(under->Human()->SetMoveMode(7), STANCE_LIE);
  EXPECT_EQ(under->Human()->SetMoveMode(-1), STANCE_LIE);
}

TEST(PhHuman, SoldiersArePushedApartAwakeOnesShareTheOverlap) {
  sBarracks b;
  cPhHuman* a = b.Soldier(1, cVector(0, 0, 0));
  cPhHuman* c = b.Soldier(2, cVector(0.1f, 0, 0));
  // The reach is 0.35 x (0.3 + 0.3) = 0.21: the overlap of 0.11 is shared.
  EXPECT_EQ(a->PushApart(*c), 2);
  EXPECT_NEAR(a->position.x, -0.055f, 1e-5f);
  EXPECT_NEAR(c->position.x, 0.155f, 1e-5f);
  a->position.Set(0, 0, 0);
  c->position.Set(0.1f, 0, 0);
  c->awake = 0;
  EXPECT_EQ(a->PushApart(*c), 2);
  EXPECT_NEAR(a->position.x, -0.11f, 1e-5f);
  EXPECT_FLOAT_EQ(c->position.x, 0.1f);
  c->position.Set(0.1f, 2.0f, 0);  // no height overlap
  EXPECT_EQ(a->PushApart(*c), 0);
}

TEST(PhHuman, RidesATurningBodyAndInheritsItsPointVelocityTwentyStepsAfterLeaving) {
  sBarracks b(false);
  cPhObject* deck = test::MakeBoxBody(cVector(3, 0.5f, 3), 1e6f);
  deck->id = PH_TYPE_CAR | PH_ID_NETMAIN | 9;
  deck->gravity.Set(0, 0, 0);
  deck->rotationalDrag = 0;
  deck->position.Set(0, -0.5f, 0);
  b.world.AddObject(deck, true);
  cPhHuman* s = b.Soldier(1, cVector(1.5f, 0.0f, 0));
  deck->angularVelocity.Set(0, 1.0f, 0);
  b.Steps(5);
  const float yaw0 = s->Human()->GetYaw();
  const cVector z0 = deck->axis[2];
  b.Steps(50);
  const cVector z1 = deck->axis[2];
  const float deckTurn = std::atan2((z0 % z1).y, z0.Dotproduct(z1));
  EXPECT_GT(std::fabs(deckTurn), 0.2f);
  EXPECT_NEAR(-(s->Human()->GetYaw() - yaw0), deckTurn, 0.02f);  // the heading turns with the deck
  EXPECT_NEAR((s->position - deck->position).Len(), 1.5f, 0.1f);  // and the soldier with it
  EXPECT_NEAR(s->position.y, 0.0f, 0.05f);

  // Off the deck, in the air: carried on for 20 steps, then it keeps the deck's point velocity.
  s->position += cVector(0, 5, 0);
  s->previousPosition = s->position;
  const cVector r = s->position - deck->position;
  float before = 0;
  for (int i = 0; i < 19; ++i) {
    b.Steps(1);
    before = std::max(before, std::hypot(s->velocity.x, s->velocity.z));
  }
  EXPECT_LT(before, 0.05f);
  b.Steps(1);
  const cVector expected = deck->PointVelocity(cVector(r.x, 0, r.z));
  EXPECT_NEAR(std::hypot(s->velocity.x, s->velocity.z), std::hypot(expected.x, expected.z), 0.2f);
}

TEST(PhHuman, OwnBulletsAndGrenadesPassOwnPacksDoNot) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  const struct {
    int type;
    u32 shooter;
    bool hits;
  } cases[] = {{WEAPON_BULLET, s->id, false}, {WEAPON_GRANADE, s->id, false}, {WEAPON_AMMO, s->id, true},
               {WEAPON_HP, s->id, true},      {WEAPON_EMP, s->id, true},     {WEAPON_BULLET, 77, true}};
  for (const auto& c : cases) {
    cPhThrown shot;
    shot.engine = &b.world;
    shot.id = PH_TYPE_PROJECTILE | 60;
    shot.weaponType = c.type;
    shot.shooterId = c.shooter;
    shot.previousPosition.Set(-2, 1.2f, 0);
    shot.position.Set(2, 1.2f, 0);
    EXPECT_EQ(s->CollideWithObject(&shot) != 0, c.hits) << c.type;
    EXPECT_EQ(shot.nearestBody == s, c.hits) << c.type;
  }
}

// The shapes are placed when asked for, from the body's latest place, and made again from the bones only after a
// pose was written: a moved body and a crouch both show in them.
TEST(PhHuman, HitShapesFollowTheBodyAndEachNewPose) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  const sHitShape* shapes = nullptr;
  ASSERT_EQ(s->GetHitShapes(shapes), 3);
  const float standingHead = shapes[2].a.y;
  s->PlaceAt(cVector(3, 0, 0), cVector(0, 0, 1), false);
  ASSERT_EQ(s->GetHitShapes(shapes), 3);
  EXPECT_NEAR(shapes[2].a.x, 3.0f, 1e-4f);
  EXPECT_NEAR(shapes[2].a.y, standingHead, 1e-4f);
  b.Steps(1);
  b.skeletons.back()->Crouch();
  b.Steps(1);
  ASSERT_EQ(s->GetHitShapes(shapes), 3);
  EXPECT_LT(shapes[2].a.y, standingHead - 0.4f);
  EXPECT_NEAR(shapes[2].a.x, s->position.x, 1e-3f);
}

TEST(PhHuman, APathHitsTheShapeItEntersFirst) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  const sHitShape* shapes = nullptr;
  ASSERT_EQ(s->GetHitShapes(shapes), 3);
  const struct {
    cVector from, to;
    float factor;
  } cases[] = {
      // Horizontal through the spine's side and, farther on, the bottom of the head.
      {{-2, 1.47f, 0}, {2, 1.47f, 0}, test::SPINE_FACTOR},
      // Down from above: the head first, then the spine's top.
      {{0, 2.5f, 0.02f}, {0.1f, 0.95f, 0.02f}, test::HEAD_FACTOR},
      {{-2, 0.4f, 0}, {2, 0.4f, 0}, test::LEGS_FACTOR},
      {{-2, 1.47f, 1}, {2, 1.47f, 1}, -1},
  };
  for (const auto& c : cases) {
    cPhThrown shot;
    shot.engine = &b.world;
    shot.id = PH_TYPE_PROJECTILE | 60;
    shot.weaponType = WEAPON_BULLET;
    shot.shooterId = 77;
    shot.previousPosition = c.from;
    shot.position = c.to;
    const int r = s->CollideWithObject(&shot);
    if (c.factor < 0) {
      EXPECT_EQ(r, 0);
      continue;
    }
    ASSERT_NE(shot.nearest, nullptr);
    EXPECT_FLOAT_EQ(shot.nearest->depth, c.factor) << c.from.y;
    EXPECT_FLOAT_EQ(s->lastHitBone->zoneFactor, c.factor);
  }
}

// Shots that only graze a shape, or stand still inside a sphere, hit it all the same: the body's box that turns most
// passing shots away keeps every shape's edge inside.
TEST(PhHuman, GrazingAndStillShotsHitTheShapesTheyTouch) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  const sHitShape* shapes = nullptr;
  const int n = s->GetHitShapes(shapes);
  ASSERT_EQ(n, 3);
  const auto shoot = [&](const cVector& from, const cVector& to) {
    cPhThrown shot;
    shot.engine = &b.world;
    shot.id = PH_TYPE_PROJECTILE | 60;
    shot.weaponType = WEAPON_BULLET;
    shot.shooterId = 77;
    shot.previousPosition = from;
    shot.position = to;
    return s->CollideWithObject(&shot) != 0;
  };
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const sHitShape& h = shapes[i];
    const cVector centre = (h.a + h.b) * 0.5f;
    const cVector along = h.kind == 1 ? ~(h.b - h.a) : cVector(0, 1, 0);
    // Two directions across the shape's axis, each passing 0.99 of the radius to the side.
    cVector across = along % cVector(1, 0, 0);
    if (across.SqrLen() < 1e-6f) across = along % cVector(0, 0, 1);
    across = ~across;
    const cVector side = ~(along % across);
    for (const auto& [dir, offset] : {std::pair{across, side}, std::pair{side, across}}) {
      const cVector p = centre + offset * (0.99f * h.radius);
      EXPECT_TRUE(shoot(p - dir * 3.0f, p + dir * 3.0f));
      EXPECT_TRUE(shoot(p + dir * 3.0f, p - dir * 3.0f));
    }
    if (h.kind == 0) {  // a capsule counts entries only; a sphere also a shot that starts inside it
      EXPECT_TRUE(shoot(centre, centre)) << "a shot standing inside";
      EXPECT_TRUE(shoot(centre, centre + across * 0.001f));
    }
  }
  // Beside the body, along it: nothing.
  EXPECT_FALSE(shoot(cVector(0.9f, -1, 0.9f), cVector(0.9f, 3, 0.9f)));
}

TEST(PhHuman, ExposureBehindAWallCountsTheVisibleShapes) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(-11, 0, 0));
  const cVector blast(-15, 1, 0);  // behind the wall at x = -12, 1.3 high: only the head shows
  const float sum = test::LEGS_FACTOR + test::SPINE_FACTOR + test::HEAD_FACTOR;
  EXPECT_NEAR(s->GetExposure(blast, true), test::HEAD_FACTOR / sum, 1e-5f);
  EXPECT_NEAR(s->GetExposure(blast, false), 1.0f / 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(s->GetExposure(cVector(-11, 1, 5), true), 1.0f);
  EXPECT_FLOAT_EQ(static_cast<cPhObject*>(s)->GetExposure(blast, false), 1.0f / 3.0f);  // as a blast asks
  cPhHuman* bare = b.Soldier(2, cVector(-11, 0, 2), false, true);
  EXPECT_FLOAT_EQ(bare->GetExposure(blast, true), 1.0f);
}

TEST(PhHuman, SoldierWithoutSkeletonStaysFiniteAndAboveTheGround) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(-11.5f, 0.5f, 0), false, true);
  s->velocity.Set(-3, -4, 0);  // into the wall and the ground
  for (int i = 0; i < 100; ++i) {
    s->Human()->MoveForward(1);
    b.Steps(1);
    ASSERT_TRUE(Finite(s->position)) << i;
    ASSERT_TRUE(Finite(s->velocity)) << i;
  }
  EXPECT_GE(s->position.y, -0.02f);
  EXPECT_GE(s->position.x, -12.0f);
}

TEST(PhHuman, BlastOfAGrenadeIsScaledByTheExposure) {
  sBarracks b;
  cPhHuman* hidden = b.Soldier(1, cVector(-11, 0, 0));
  cPhHuman* open = b.Soldier(2, cVector(-13, 0, 2.0f));
  for (cPhHuman* s : {hidden, open}) {
    cPhThrown* g = new cPhThrown;
    g->engine = &b.world;
    g->id = PH_TYPE_PROJECTILE | 50;
    g->weaponType = WEAPON_GRANADE;
    g->firstDamage = 10;
    g->secondDamage = 10;
    g->innerRadius = 5;
    g->outerRadius = 5;
    g->radius = 5;
    g->exploded = 1;
    g->position = s == hidden ? cVector(-14, 1, 0) : cVector(-13, 1, 0.5f);
    g->CollideWithObject(s);
    delete g;
  }
  EXPECT_NEAR(hidden->damage, 10.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(open->damage, 10.0f, 1e-3f);
}

namespace {
// A floating car-typed launcher armed with `weapon`, its muzzle 1 m above its centre.
cObjectControl* Launcher(sBarracks& b, const cVector& at, const cVector& direction, const char* weapon,
                         cPhObject*& launcher) {
  launcher = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  launcher->id = PH_TYPE_CAR | PH_ID_NETMAIN | 2;
  launcher->gravity.Set(0, 0, 0);
  launcher->position = at;
  launcher->locatorPoint[0].Set(0, 1, 0);
  launcher->locatorDirection[0] = direction;
  b.world.AddObject(launcher, true);
  return test::Arm(launcher, weapon);
}

cObjectControl* HomingLauncher(sBarracks& b, const cVector& at, const cVector& direction, cPhObject*& launcher) {
  return Launcher(b, at, direction,
                  "0 { type homingMissile shootsPerMin 1 bullets 3 speed 20 range 2 6 damage 10 10 timeToExplode 0 "
                  "gameRadius 0.5 }",
                  launcher);
}
}  // namespace

// A homing missile guided onto a soldier explodes by proximity and names it; the blast, in the open, hurts it fully.
TEST(PhHuman, HomingMissileGuidedOntoASoldierHitsIt) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  cPhObject* launcher = nullptr;
  // Along +x, past the soldier: unguided it would miss.
  cObjectControl* control = HomingLauncher(b, cVector(-10, 3, 6), cVector(1, 0, 0), launcher);
  ASSERT_EQ(control->StartShootPrimary(launcher), WEAPON_FIRED);
  auto* missile = test::FirstShot<cPhHomingMissile>(b.world);
  ASSERT_NE(missile, nullptr);
  missile->SetTarget(s);
  u32 hit = 0;
  for (int i = 0; i < 200 && !hit; ++i) {
    posts.clear();
    b.Steps(1);
    for (const auto& p : posts)
      if (p.id == EV_OBJ_HIT && p.record.kind == WEAPON_HOMING_MISSILE) hit = p.record.otherId;
  }
  EXPECT_EQ(hit, s->id);
  b.Steps(40);  // the blast grows over 0.3 s
  EXPECT_GT(s->damage, 0.0f);
}

// The launcher's own lock picks a soldier and hands it to the missile it fires; the soldier deleted in flight leaves
// the missile flying straight on with no pointer to it.
TEST(PhHuman, HomingMissileLockedOnASoldierFliesOnWhenTheSoldierIsDeleted) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  cPhObject* launcher = nullptr;
  cObjectControl* control = HomingLauncher(b, cVector(0, 3, -15), cVector(0, 0, 1), launcher);
  for (int i = 0; i < 120; ++i) control->PostEvent(PH_STEP);
  ASSERT_EQ(control->GetLockedTarget(), s);
  ASSERT_GT(control->GetLockProgress(), 1.0f);
  ASSERT_EQ(control->StartShootPrimary(launcher), WEAPON_FIRED);
  auto* missile = test::FirstShot<cPhHomingMissile>(b.world);
  ASSERT_NE(missile, nullptr);
  EXPECT_EQ(missile->GetTarget(), s);
  EXPECT_EQ(control->GetLockedTarget(), nullptr);  // the lock is spent
  b.Steps(10);
  ASSERT_FALSE(missile->exploded);
  b.world.DeleteObject(s->id);
  EXPECT_EQ(missile->GetTarget(), nullptr);
  const cVector heading = missile->launchDirection;
  b.Steps(5);
  EXPECT_EQ(missile->launchDirection, heading);
}

// An armed mine waits for a soldier as for a car: the soldier coming within reach in sight sets it off one second
// later, the hit names the soldier and the blast hurts it.
TEST(PhHuman, ArmedMineFiresOneSecondAfterASoldierComesWithinReach) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  cPhObject* launcher = nullptr;
  cObjectControl* control = Launcher(b, cVector(0, 0.5f, -12), ~cVector(0, 1, 1),
                                     "0 { type granade shootsPerMin 1 bullets 3 speed 5 range 2 6 damage 10 10 "
                                     "timeToExplode 12 gameRadius 0.5 }",
                                     launcher);
  ASSERT_EQ(control->StartShootPrimary(launcher), WEAPON_FIRED);
  auto* mine = test::FirstShot<cPhThrown>(b.world);
  ASSERT_NE(mine, nullptr);
  int explodedAt = -1;
  u32 named = 0;
  for (int step = 0; step < 800 && explodedAt < 0; ++step) {
    if (step == 500) {
      ASSERT_LT(mine->velocity.Len(), 1e-3f);  // at rest on the ground, armed
      ASSERT_GT((s->boxCentre - mine->position).Len(), 5.0f);
      EXPECT_FALSE(mine->triggered);
      s->PlaceAt(mine->position + cVector(2, 0, 0), cVector(0, 0, 1), false);
    }
    posts.clear();
    b.Steps(1);
    for (const auto& p : posts) {
      if (p.id == EV_OBJ_HIT) {
        explodedAt = step;
        named = p.record.otherId;
      }
    }
  }
  EXPECT_NEAR(explodedAt, 600, 2);
  EXPECT_EQ(named, s->id);
  b.Steps(40);  // the blast grows over 0.3 s
  EXPECT_GT(s->damage, 0.0f);
}

// Another shooter's bullets in the world: the zone a bullet meets weighs its damage, and the wall in front of the
// soldier takes the bullets that would reach its body behind it.
TEST(PhHuman, BulletsDamageByTheZoneTheyMeetAndTheWallShieldsTheBody) {
  const struct {
    cVector at;
    float muzzle;
    bool hits;
    float damage;
  } cases[] = {{{-11, 0, 0}, 1.6f, true, 10 * test::HEAD_FACTOR},
               {{-11, 0, 0}, 1.2f, false, 0},
               {{-11, 0, 5}, 0.4f, true, 10 * test::LEGS_FACTOR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.muzzle);
    sBarracks b;
    cPhHuman* s = b.Soldier(1, c.at);
    cPhObject* launcher = nullptr;
    cObjectControl* control = Launcher(b, cVector(-16, c.muzzle - 1, c.at.z), cVector(1, 0, 0),
                                       "0 { type bullet shootsPerMin 10 bullets 30 speed 600 damage 10 10 }", launcher);
    ASSERT_EQ(control->StartShootPrimary(launcher), WEAPON_FIRED);
    b.Steps(2);
    u32 named = 0;
    int hits = 0;
    for (const auto& p : posts) {
      if (p.id != EV_OBJ_HIT) continue;
      ++hits;
      named = p.record.otherId;
    }
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(named == s->id, c.hits);
    EXPECT_NEAR(s->damage, c.damage, 1e-4f);
  }
}

// Thrown from inside the soldier: its own grenade passes, its own ammunition pack meets it.
TEST(PhHuman, OwnPackMeetsTheSoldierInTheWorldOwnGrenadeDoesNot) {
  const struct {
    const char* weapon;
    bool meets;
  } cases[] = {{"0 { type ammo shootsPerMin 60 bullets 3 speed 5 range 1 1 damage 0 0 gameRadius 0.1 }", true},
               {"0 { type granade shootsPerMin 60 bullets 3 speed 5 range 1 1 damage 0 0 timeToExplode 3 "
                "gameRadius 0.1 }",
                false}};
  for (const auto& c : cases) {
    sBarracks b;
    cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
    s->locatorPoint[0].Set(0, 1.2f, 0);
    s->locatorDirection[0].Set(1, 0, 0);
    cFileParser parser;
    parser.Init(2048);
    parser.ParseString(c.weapon);
    s->Human()->AddOption("weapon", &parser);
    ASSERT_EQ(s->Human()->StartShootPrimary(), WEAPON_FIRED);
    bool met = false;
    for (int i = 0; i < 10; ++i) {
      posts.clear();
      b.Steps(1);
      for (const auto& p : posts) met |= p.record.otherId == s->id;
    }
    EXPECT_EQ(met, c.meets) << c.weapon;
  }
}

// A body that cannot watch one more reference carries no soldier: the soldier keeps no pointer it could lose.
TEST(PhHuman, ABodyWithEveryWatchTakenCarriesNoSoldier) {
  sBarracks b(false);
  cPhObject* deck = test::MakeBoxBody(cVector(3, 0.5f, 3), 1e6f);
  deck->id = PH_TYPE_CAR | PH_ID_NETMAIN | 9;
  deck->gravity.Set(0, 0, 0);
  deck->rotationalDrag = 0;
  deck->position.Set(0, -0.5f, 0);
  b.world.AddObject(deck, true);
  cPhObject* watchers[PH_WATCHERS];
  for (auto*& w : watchers) ASSERT_TRUE(deck->AddWatcher(&w));
  cPhHuman* s = b.Soldier(1, cVector(1.5f, 0.0f, 0));
  deck->angularVelocity.Set(0, 1.0f, 0);
  const float yaw0 = s->Human()->GetYaw();
  b.Steps(50);
  EXPECT_FLOAT_EQ(s->Human()->GetYaw(), yaw0);
  EXPECT_NEAR(s->position.y, 0.0f, 0.05f);  // it still stands on it
  for (auto*& w : watchers) deck->RemoveWatcher(&w);
}

// Two worlds given the same soldiers and the same inputs stay bit-identical: nothing of the step reads a value it
// did not set.
TEST(PhHuman, SameInputsGiveBitIdenticalSoldiers) {
  sBarracks one, two;
  std::vector<cPhHuman*> a, c;
  for (u32 i = 0; i < 4; ++i) {
    const cVector at(float(i) * 0.25f - 0.4f, 0.3f * float(i), 4.0f + 0.1f * float(i));
    a.push_back(one.Soldier(i + 1, at));
    c.push_back(two.Soldier(i + 1, at));
  }
  for (int step = 0; step < 300; ++step) {
    for (size_t k = 0; k < a.size(); ++k) {
      for (cPhHuman* s : {a[k], c[k]}) {
        s->Human()->MoveForward(k % 2 ? 1.0f : -0.5f);
        s->Human()->MoveSideways(step % 50 < 25 ? 0.3f : -0.3f);
        s->Human()->Turn(0.02f * float(k), 0.001f);
        if (step == 100 + int(k)) s->Human()->Jump(true);
      }
    }
    one.Steps(1);
    two.Steps(1);
    for (size_t k = 0; k < a.size(); ++k) {
      ASSERT_EQ(std::memcmp(&a[k]->position, &c[k]->position, sizeof(cVector)), 0) << step << " " << k;
      ASSERT_EQ(std::memcmp(&a[k]->velocity, &c[k]->velocity, sizeof(cVector)), 0) << step << " " << k;
      ASSERT_EQ(a[k]->awake, c[k]->awake);
    }
  }
}
