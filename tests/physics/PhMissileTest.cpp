// Missiles and homing missiles in the projectile yard, the homing turn and its
// watched target on bare bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/Random.h"
#include "physics/PhHomingMissile.h"
#include "tests/physics/ProjectileYard.h"
#include "tests/physics/SoldierFixtures.h"

using test::Count;
using test::posts;
using test::sYard;

namespace {
constexpr const char *MISSILE =
    "0 { type missile shootsPerMin 1 bullets 3 speed 20 range 2 6 damage 1.0 "
    "0.4 timeToExplode 0 gameRadius 0.5 }";
constexpr const char *HOMING =
    "0 { type homingMissile shootsPerMin 1 bullets 3 speed 20 range 2 6 damage "
    "1.0 0.4 timeToExplode 0 "
    "gameRadius 0.5 }";

cMatrix model;
int freedCalls = 0;
cMatrix *Fired(cWeapon &, unsigned long &identifier) {
  identifier = 77;
  return &model;
}
void Freed(cMatrix *, unsigned long identifier) { freedCalls += identifier == 77; }

// Opens the lock of the control for the test.
struct sLockControl : cObjectControl {
  using cObjectControl::lockProgress;
};

float Angle(const cVector &a, const cVector &b) {
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, a.Dotproduct(b))));
}

const cCollision *LastHit() {
  for (auto p = posts.rbegin(); p != posts.rend(); ++p) {
    if (p->id == EV_OBJ_HIT) return &p->record;
  }
  return nullptr;
}
}  // namespace

// A missile thrusts along its launch direction, loses its sideways drift at 55
// m/s², keeps its model along the flight, and explodes on the box it meets: one
// hit, the impact damage once, the model handed back once.
TEST(PhMissile, ThrustsDampsDriftAndExplodesOnTheBoxItMeets) {
  sYard yard(MISSILE);
  yard.thrower->locatorDirection[0].Set(1, 0, 0);
  yard.control->SetBulletFunctions(Fired, Freed);
  freedCalls = 0;
  cPhObject *box = yard.AddBox(2, cVector(-5, 1.5f, 0));
  ASSERT_EQ(yard.control->StartShootPrimary(yard.thrower), WEAPON_FIRED);
  auto *missile = test::FirstShot<cPhMissile>(yard.world);
  ASSERT_NE(missile, nullptr);
  missile->velocity += cVector(0, 0, 3);
  for (int step = 1; step <= 6; ++step) {
    yard.world.Run(PH_STEP);
    yard.world.UpdateGraphics();
    EXPECT_NEAR(missile->velocity.z, std::fmax(0.0f, 3.0f - 0.55f * step),
                5e-3f) << step;  // gravity tilts it a little
    EXPECT_NEAR(missile->velocity.x, 20.0f + 0.25f * step, 1e-3f) << step;
    // The model looks along the flight (its Z axis points backwards).
    const cVector z = model.Row(2);
    EXPECT_LT(Angle(-z, ~missile->velocity), 1e-3f) << step;
  }
  for (int step = 0; step < 100 && test::FirstShot<cPhMissile>(yard.world); ++step) yard.world.Run(PH_STEP);
  EXPECT_EQ(test::FirstShot<cPhMissile>(yard.world), nullptr);
  ASSERT_EQ(Count(EV_OBJ_HIT), 1);
  EXPECT_EQ(LastHit()->kind, WEAPON_MISSILE);
  EXPECT_EQ(LastHit()->otherId, box->id);
  EXPECT_FLOAT_EQ(box->damage, 0.4f);  // the impact's second damage; the blast
                                       // spares a body already damaged
  EXPECT_EQ(freedCalls, 1);
}

// A homing missile steers to a target locked for more than 1.0; with a lock of
// exactly 1.0 it flies unguided and misses. Guided, its launch direction turns
// at most 10 rad/s.
TEST(PhHomingMissile, SteersToATargetLockedForMoreThanOne) {
  struct sCase {
    float lock;
    bool guided;
  };
  for (const sCase c : {sCase{1.0f, false}, sCase{1.01f, true}}) {
    SCOPED_TRACE(c.lock);
    sYard yard("");
    auto *control = test::Arm<sLockControl>(yard.thrower, HOMING);
    yard.thrower->locatorDirection[0].Set(1, 0, 0);
    cPhObject *box = yard.AddBox(2, cVector(0, 1.5f, 3));
    ASSERT_EQ(control->LockTarget(PH_STEP), box);
    control->lockProgress = c.lock;
    ASSERT_EQ(control->StartShootPrimary(yard.thrower), WEAPON_FIRED);
    auto *missile = test::FirstShot<cPhHomingMissile>(yard.world);
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->GetTarget() != nullptr, c.guided);
    EXPECT_EQ(control->GetLockedTarget() == nullptr,
              c.guided);  // a guided launch spends the lock
    cVector heading = missile->launchDirection;
    for (int step = 0; step < 150 && test::FirstShot<cPhHomingMissile>(yard.world); ++step) {
      yard.world.Run(PH_STEP);
      if (auto *m = test::FirstShot<cPhHomingMissile>(yard.world)) {
        EXPECT_LE(Angle(heading, m->launchDirection), 10.0f * PH_STEP + 1e-4f);
        heading = m->launchDirection;
      }
    }
    ASSERT_EQ(Count(EV_OBJ_HIT), 1);
    EXPECT_EQ(LastHit()->otherId == box->id, c.guided);
  }
}

// The turn towards the target: within one step's 0.1 rad it points straight at
// it, otherwise it turns 0.1 rad, also for a target straight behind (any axis
// perpendicular to the flight).
TEST(PhHomingMissile, TurnsAtMostTenRadiansASecondTowardsItsTarget) {
  struct sCase {
    cVector target;
    float turned;
  };
  for (const sCase c :
       {sCase{{0.5f, 0, 10}, std::atan2(0.5f, 10.0f)}, sCase{{10, 0, 0}, 0.1f}, sCase{{0, 0, -10}, 0.1f}}) {
    SCOPED_TRACE(c.turned);
    cPhObject target;
    target.position = c.target;
    cPhHomingMissile missile;
    missile.time = 5;  // a fuse that does not run out
    missile.SetTarget(&target);
    missile.Integrate(0.01f);
    const cVector d = missile.launchDirection;
    ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    EXPECT_NEAR(d.Len(), 1.0f, 1e-5f);
    EXPECT_NEAR(Angle(cVector(0, 0, 1), d), c.turned, 1e-4f);
  }
}

// A body takes eight watches: a ninth missile on it flies unguided, and its
// deletion leaves no missile pointing at it.
TEST(PhHomingMissile, NinthMissileOnOneTargetIsUnguidedAndTheTargetsDeletionLeavesNothingDangling) {
  auto *target = new cPhObject;
  std::vector<cPhHomingMissile> missiles(9);
  for (auto &m : missiles) m.SetTarget(target);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(missiles[size_t(i)].GetTarget(), target);
  EXPECT_EQ(missiles[8].GetTarget(), nullptr);
  missiles[0].SetTarget(nullptr);  // a released watch is free again
  missiles[8].SetTarget(target);
  EXPECT_EQ(missiles[8].GetTarget(), target);
  delete target;
  for (auto &m : missiles) EXPECT_EQ(m.GetTarget(), nullptr);
  for (auto &m : missiles) m.Integrate(0.01f);  // flies straight on
}

// A grenade's blast reaching a loaded (shootable) missile in flight sets it off.
TEST(PhMissile, BlastSetsOffALoadedMissile) {
  sYard yard("0 { type granade shootsPerMin 1 bullets 3 speed 0.1 range 2 6 damage 1.0 0.4 timeToExplode 0.3 "
             "gameRadius 0.5 }");
  cPhObject* launcher = yard.AddBox(2, cVector(-15, 0.5f, 2));
  launcher->locatorPoint[0].Set(0, 1, 0);
  launcher->locatorDirection[0].Set(1, 0, 0);
  cObjectControl* missiles = test::Arm(
      launcher, "0 { type missile shootsPerMin 1 bullets 3 speed 0.1 range 2 6 damage 1.0 0.4 timeToExplode 5 "
                "gameRadius 0.5 }");
  ASSERT_EQ(yard.control->StartShootPrimary(yard.thrower), WEAPON_FIRED);
  ASSERT_EQ(missiles->StartShootPrimary(launcher), WEAPON_FIRED);
  for (int step = 0; step < 40; ++step) yard.world.Run(PH_STEP);
  int missileHits = 0;
  for (const auto& p : posts) missileHits += p.id == EV_OBJ_HIT && p.record.kind == WEAPON_MISSILE;
  EXPECT_EQ(Count(EV_OBJ_HIT), 2);
  EXPECT_EQ(missileHits, 1);  // long before its 5 s fuse
}

namespace {
// A scene of missiles over the yard: a guided homing missile with a spread, then an unguided one from the next
// bullet count, on a box that the blasts push about. Its trace is every missile's and the box's state at every
// step, and the records the world posted.
std::vector<cVector> MissileScene(std::vector<test::sPost> &records) {
  RandomSeed = 2026;  // the blast's push point is a draw of the shared generator: part of the inputs
  sYard yard("");
  auto *control = test::Arm<sLockControl>(
      yard.thrower, "0 { type homingMissile shootsPerMin 1 bullets 5 speed 20 range 2 6 damage 1.0 0.4 "
                    "timeToExplode 0 gameRadius 0.5 throw 0.05 subType 3 }");
  yard.thrower->locatorDirection[0].Set(1, 0, 0);
  cPhObject *box = yard.AddBox(2, cVector(0, 1.5f, 3));
  box->mass = 50;
  box->UpdateMass();
  box->maxDamage = 100;
  std::vector<cVector> trace;
  control->LockTarget(PH_STEP);
  control->lockProgress = 1.01f;
  for (int shot = 0; shot < 2; ++shot) {
    control->GetPrimary()->Update(1.0f);
    if (control->StartShootPrimary(yard.thrower) != WEAPON_FIRED) ADD_FAILURE() << "shot " << shot;
    control->StopShootPrimary();
    for (int step = 0; step < 120; ++step) {
      yard.world.Run(PH_STEP);
      for (cPhObject *b = yard.world.GetObjectA(); b; b = b->next) {
        if (auto *m = dynamic_cast<cPhMissile *>(b)) {
          trace.insert(trace.end(), {m->position, m->velocity, m->launchDirection});
        }
      }
      trace.insert(trace.end(), {box->position, box->velocity, box->angularVelocity});
    }
  }
  records = posts;
  return trace;
}
}  // namespace

// Two worlds fed the same shots reach bit-identical states: spread, guidance, thrust, impacts and blasts included.
TEST(PhMissile, SameShotsGiveBitIdenticalWorlds) {
  std::vector<test::sPost> firstPosts, secondPosts;
  const std::vector<cVector> first = MissileScene(firstPosts);
  const std::vector<cVector> second = MissileScene(secondPosts);
  EXPECT_EQ(Count(EV_OBJ_PROJECTILE_LAUNCHED), 2);
  EXPECT_GE(Count(EV_OBJ_HIT), 1);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_GT(first.size(), 240u * 3);  // missiles were in flight
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(cVector)), 0);
  ASSERT_EQ(firstPosts.size(), secondPosts.size());
  for (size_t i = 0; i < firstPosts.size(); ++i) {
    EXPECT_EQ(firstPosts[i].id, secondPosts[i].id);
    EXPECT_EQ(std::memcmp(&firstPosts[i].record.position, &secondPosts[i].record.position, sizeof(cVector)), 0);
    EXPECT_EQ(std::memcmp(&firstPosts[i].record.direction, &secondPosts[i].record.direction, sizeof(cVector)), 0);
  }
}

namespace {
// The rifle and its under-barrel launcher as the demo's assault rifle carries them: one slot, the rifle first.
constexpr const char *RIFLE = "0 { type bullet subType 2 shootsPerMin 10 bullets 180 magazineSize 30 speed 600 "
                              "range 150 400 damage 12 6 }";
constexpr const char *LAUNCHER = "0 { type homingMissile subType 102 shootsPerMin 0.5 bullets 4 magazineSize 1 "
                                 "speed 40 range 2 8 damage 30 90 timeToExplode 0 gameRadius 1.5 }";

void AddWeapon(cObjectControl &control, const char *block) {
  cFileParser parser;
  parser.Init(2048);
  parser.ParseString(block);
  control.AddOption("weapon", &parser);
}
}  // namespace

// A soldier launches the round at a car 20 m ahead and fires his rifle on along the same line: his bullets overtake
// the round within its game radius, yet only someone else's set it off. His own round reaches the car and leaves him
// whole; a soldier beside him firing the same way bursts it on the two of them.
TEST(PhMissile, ARoundIsSetOffByOtherShootersBulletsOnly) {
  struct sCase {
    const char *name;
    bool neighbourFires;
  };
  for (const sCase c : {sCase{"his own rifle behind the round", false}, sCase{"a neighbour's rifle", true}}) {
    SCOPED_TRACE(c.name);
    test::sBarracks barracks;
    cPhHuman *shooter = barracks.Soldier(1, cVector(0, 0, -15));
    cPhHuman *neighbour = barracks.Soldier(2, cVector(1.2f, 0, -15));
    cObjectControl *gun[2] = {shooter->Human(), neighbour->Human()};
    for (cObjectControl *g : gun) {
      AddWeapon(*g, RIFLE);
      AddWeapon(*g, LAUNCHER);
    }
    // Both muzzles at the chest, along +z; the launcher's a little below the rifle's.
    for (cPhHuman *s : {shooter, neighbour}) {
      s->locatorPoint[0].Set(0, 1.4f, 0.6f);
      s->locatorPoint[1].Set(0, 1.38f, 0.6f);
      s->locatorDirection[0] = s->locatorDirection[1] = cVector(0, 0, 1);
    }
    cPhObject *car = test::MakeBoxBody(cVector(1, 1, 1), 1e6f);
    car->id = PH_TYPE_CAR | PH_ID_NETMAIN | 9;
    car->gravity.Set(0, 0, 0);
    car->maxDamage = 1000;
    car->position.Set(0, 1.4f, 5);
    barracks.world.AddObject(car, true);
    barracks.Steps(1);
    posts.clear();

    ASSERT_EQ(gun[0]->StartShootSecondary(), WEAPON_FIRED);
    gun[0]->StopShootSecondary();
    cObjectControl *rifle = c.neighbourFires ? gun[1] : gun[0];
    rifle->StartShootPrimary();  // held: the rifle fires on by itself
    for (int step = 0; step < 150; ++step) {
      barracks.Steps(1);
      bool missileHit = false;
      for (const auto &p : posts) missileHit |= p.id == EV_OBJ_HIT && p.record.kind == WEAPON_HOMING_MISSILE;
      if (missileHit) break;
    }
    rifle->StopShootPrimary();
    const cCollision *burst = nullptr;
    int bullets = 0;
    for (const auto &p : posts) {
      if (p.id != EV_OBJ_HIT) continue;
      if (p.record.kind == WEAPON_HOMING_MISSILE) burst = &p.record;
      bullets += p.record.kind == WEAPON_BULLET;
    }
    ASSERT_NE(burst, nullptr);
    const float out = burst->position.z - shooter->position.z;
    if (c.neighbourFires) {
      EXPECT_EQ(burst->otherId, neighbour->id);  // set off by the neighbour's bullet
      EXPECT_LT(out, 8.0f);
    } else {
      EXPECT_EQ(burst->otherId, car->id);
      EXPECT_GT(out, 18.0f);
      EXPECT_GE(bullets, 3);  // bullets passed the round on its way
      EXPECT_FLOAT_EQ(shooter->damage, 0.0f);
    }
  }
}
