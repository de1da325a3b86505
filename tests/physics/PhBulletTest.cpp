// Shots and bullets in a world over a generated level hull, with car-typed boxes as the bodies they meet.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "physics/ObjectControl.h"
#include "physics/PhBullet.h"
#include "physics/WeaponPush.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
struct sPost {
  u32 id;
  cCollision record;
  u32 value;
};
std::vector<sPost> posts;
void Record(u32 id, void* data) {
  sPost p{id, cCollision(), u32(uintptr_t(data))};
  if (id == EV_OBJ_HIT || id == EV_OBJ_SHOT || id == EV_OBJ_PROJECTILE_LAUNCHED) {
    p.record = *static_cast<cCollision*>(data);
  }
  posts.push_back(p);
}
std::vector<sPost> Posts(u32 id) {
  std::vector<sPost> out;
  for (const auto& p : posts) {
    if (p.id == id) out.push_back(p);
  }
  return out;
}

// A wall across the x axis at the given x.
sHullMesh Wall(float x) {
  return test::WorldMesh({{x, -5, -5}, {x, 5, -5}, {x, -5, 5}, {x, 5, 5}},
                         {{{0, 1, 2}, HULL_FLAG_ALL}, {{1, 3, 2}, HULL_FLAG_ALL}});
}

// A world with a wall at x = 5 and a shooter at the origin whose muzzle (locator 0) is inside its own box and
// points along +x, with a bullet weapon of the given text in slot 0.
struct sRange {
  cPhEngine world;
  std::vector<u8> block;
  cPhObject* shooter;
  cObjectControl* control;
  explicit sRange(const char* weapon = "0 { type bullet shootsPerMin 10 bullets 30 speed 600 damage 0.5 0.25 }") {
    posts.clear();
    SetPhysicsEventSink(Record);
    world.Init(cBox3d(cVector(-20, -20, -20), cVector(20, 20, 20)), 1000, 10000);
    test::AddLevel(world, Wall(5), block);
    shooter = Box(PH_TYPE_CAR | PH_ID_NETMAIN | 1, cVector(0, 0, 0));
    shooter->locatorDirection[0].Set(1, 0, 0);
    control = test::Arm(shooter, weapon);
  }
  ~sRange() { SetPhysicsEventSink(nullptr); }
  cPhObject* Box(u32 id, const cVector& at) {
    cPhObject* b = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
    b->id = id;
    b->gameId = id & 0xFF;
    b->gravity.Set(0, 0, 0);
    b->position = at;
    b->maxDamage = 10;
    b->UpdateWorldPoints();
    world.AddObject(b, true);
    return b;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Run(PH_STEP);
  }
};
}  // namespace

// One step of 6 m meets both a body and the wall: only the contact nearer the muzzle is reported.
TEST(PhBullet, ReportsOnlyTheNearerOfAWallAndABodyInOneStep) {
  for (float bodyX : {3.0f, 8.0f}) {
    SCOPED_TRACE(bodyX);
    sRange range;
    cPhObject* target = range.Box(PH_TYPE_CAR | PH_ID_NETMAIN | 2, cVector(bodyX, 0, 0));
    ASSERT_EQ(range.control->StartShootPrimary(range.shooter), WEAPON_FIRED);
    ASSERT_EQ(Posts(EV_OBJ_PROJECTILE_LAUNCHED).size(), 1u);
    range.Steps(2);
    const auto hits = Posts(EV_OBJ_HIT);
    ASSERT_EQ(hits.size(), 1u);
    const cCollision& hit = hits[0].record;
    EXPECT_EQ(hit.kind, WEAPON_BULLET);
    EXPECT_EQ(hit.id, range.shooter->id);
    EXPECT_EQ(hit.gameId, range.shooter->gameId);
    EXPECT_EQ(hit.impulse.x, 1.0f);  // the shot's direction
    if (bodyX < 5) {
      EXPECT_EQ(hit.otherId, target->id);
      EXPECT_NEAR(hit.position.x, 2.5f, 1e-4f);
      // Damaged by the first damage value, and pushed along the shot.
      EXPECT_NEAR(target->damage, 0.5f * hit.depth, 1e-5f);
      EXPECT_GT(target->damage, 0.0f);
      // Pushed along the shot, by no more than a round may push.
      range.Steps(1);
      EXPECT_GT(target->velocity.x, 0.5f * BULLET_PUSH_SPEED);
      EXPECT_LE(target->velocity.Len(), BULLET_PUSH_SPEED * 1.001f);
    } else {
      EXPECT_EQ(hit.otherId, PH_FACE_CATEGORIES);  // a level triangle owns itself: its face bits
      EXPECT_NEAR(hit.position.x, 5.0f, 0.02f);
      EXPECT_EQ(target->damage, 0.0f);
    }
    // The bullet ended at its contact and left the world.
    EXPECT_EQ(Posts(EV_OBJ_DELETED).size(), 1u);
  }
}

// The muzzle lies inside the shooter's own box: the bullet passes out of it and flies on until its 2 s are up.
TEST(PhBullet, NeverHitsItsShooterAndLivesTwoSeconds) {
  sRange range("0 { type bullet shootsPerMin 10 bullets 30 speed 2 damage 0.5 0.25 }");
  range.control->StartShootPrimary(range.shooter);
  range.Steps(199);
  EXPECT_TRUE(Posts(EV_OBJ_HIT).empty());
  EXPECT_TRUE(Posts(EV_OBJ_DELETED).empty());
  range.Steps(3);
  EXPECT_EQ(Posts(EV_OBJ_DELETED).size(), 1u);
  EXPECT_EQ(range.shooter->damage, 0.0f);
}

// An empty weapon clicks (EV_OBJ_SHOT) on the first attempt of a trigger pull, not on every step it is held.
TEST(PhBullet, EmptyWeaponPostsOneShotEventPerTriggerPull) {
  sRange range("0 { type bullet shootsPerMin 10 bullets 0 }");
  for (int pull = 0; pull < 2; ++pull) {
    EXPECT_EQ(range.control->StartShootPrimary(range.shooter), WEAPON_EMPTY);
    for (int i = 0; i < 30; ++i) range.control->PostEvent(PH_STEP);
    range.control->StopShootPrimary();
  }
  const auto shots = Posts(EV_OBJ_SHOT);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].record.kind, WEAPON_BULLET);
  EXPECT_EQ(shots[0].record.id, range.shooter->id);
}

// A held continuous trigger fires as the rate allows; two worlds fed the same shots end bit-identical.
TEST(PhBullet, HeldTriggerFiresAtTheRateAndRepeatsBitIdentically) {
  const char* weapon = "0 { type bullet shootsPerMin 10 bullets 30 magazineSize 30 speed 50 damage 0.1 0.1 throw 3 "
                       "subType 7 }";
  sRange first(weapon);
  std::vector<sPost> firstPosts;
  cPhObject* a = first.Box(PH_TYPE_CAR | PH_ID_NETMAIN | 2, cVector(4, 0, 0));
  first.control->StartShootPrimary(first.shooter);
  for (int i = 0; i < 100; ++i) {
    first.control->PostEvent(PH_STEP);
    first.Steps(1);
  }
  firstPosts = posts;
  sRange second(weapon);
  cPhObject* b = second.Box(PH_TYPE_CAR | PH_ID_NETMAIN | 2, cVector(4, 0, 0));
  second.control->StartShootPrimary(second.shooter);
  for (int i = 0; i < 100; ++i) {
    second.control->PostEvent(PH_STEP);
    second.Steps(1);
  }
  size_t launched = 0;
  for (const auto& p : firstPosts) launched += p.id == EV_OBJ_PROJECTILE_LAUNCHED;
  EXPECT_GE(launched, 9u);
  EXPECT_LE(launched, 11u);
  ASSERT_EQ(posts.size(), firstPosts.size());
  for (size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(posts[i].id, firstPosts[i].id);
    EXPECT_EQ(std::memcmp(&posts[i].record.position, &firstPosts[i].record.position, sizeof(cVector)), 0);
    EXPECT_EQ(std::memcmp(&posts[i].record.direction, &firstPosts[i].record.direction, sizeof(cVector)), 0);
  }
  EXPECT_EQ(std::memcmp(&a->position, &b->position, sizeof(cVector)), 0);
  EXPECT_EQ(std::memcmp(&a->velocity, &b->velocity, sizeof(cVector)), 0);
}

// The spread turns with the shot count and never overflows; without a spread the direction stays.
TEST(PhBullet, SpreadDependsOnlyOnTheWeaponsState) {
  cWeapon w;
  w.throwTangent = 0.1f;
  w.subtype = 7;
  const cVector ahead(0, 0, 1);
  std::vector<cVector> seen;
  for (int n : {0, 1, 2, 3, 29, 30, INT_MAX}) {
    w.bullets = n;
    w.spare = n == INT_MAX ? INT_MAX : 0;
    const cVector d = SpreadDirection(ahead, w, 1.0f);
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)) << n;
    EXPECT_NEAR(d.Len(), 1.0f, 1e-5f);
    EXPECT_GT(d.z, 0.99f);
    const cVector again = SpreadDirection(ahead, w, 1.0f);
    EXPECT_EQ(std::memcmp(&d, &again, sizeof d), 0);
    seen.push_back(d);
  }
  EXPECT_NE(std::memcmp(&seen[1], &seen[2], sizeof(cVector)), 0);
  w.throwTangent = 0;
  const cVector straight = SpreadDirection(ahead, w, 1.0f);
  EXPECT_EQ(std::memcmp(&straight, &ahead, sizeof ahead), 0);
}
