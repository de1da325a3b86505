// The world's step: which pairs of bodies meet and in what order, a pair with a projectile answered once, and the
// query stamps across their wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "physics/BSPPrimitive.h"
#include "physics/BSPTree.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
std::vector<std::pair<const cPhObject*, const cPhObject*>> calls;
int collisionEvents = 0;
void CountCollisions(u32 id, void*) { collisionEvents += id == EV_COLL_COLLISION; }

// A box body that records every pair handed to it.
class cRecordingBox : public cPhObject {
 public:
  int CollideWithObject(cPhObject* other) override {
    calls.emplace_back(this, other);
    return cPhObject::CollideWithObject(other);
  }
};

cRecordingBox* MakeRecordingBox(const cVector& at, u32 type, const cVector& half = cVector(0.5f, 0.5f, 0.5f)) {
  auto* body = new cRecordingBox;
  test::SetBoxShape(*body, half);
  body->UpdateRadius();
  body->collideMask = 0x1D40000;
  body->id = type | PH_ID_NETMAIN;
  body->gravity.Set(0, 0, 0);
  body->position = at;
  return body;
}

struct sEventCounter {
  sEventCounter() {
    collisionEvents = 0;
    calls.clear();
    SetPhysicsEventSink(CountCollisions);
  }
  ~sEventCounter() { SetPhysicsEventSink(nullptr); }
};
}  // namespace

// Bodies scattered so that some overlap: the pairs met are exactly the overlapping ones, earlier body first, in the
// order the list runs; a body without a collide-with mask (a gun base) starts none.
TEST(PhEngineStep, PairsMeetInListOrderAndOnlyWhenTheirBoundsOverlap) {
  sEventCounter counter;
  cPhEngine world;
  std::vector<cRecordingBox*> boxes;
  u32 seed = 99;
  for (int i = 0; i < 60; ++i) {
    const cVector at(RandomStep(seed) % 1200 * 0.01f, RandomStep(seed) % 300 * 0.01f, RandomStep(seed) % 600 * 0.01f);
    boxes.push_back(MakeRecordingBox(at, PH_TYPE_CAR));
    world.AddObject(boxes.back(), true);
  }
  boxes[7]->collideMask = 0;
  std::vector<const cPhObject*> order;  // the list runs from the last added
  std::vector<cVector> at;  // where they meet: the step's contacts push overlapping boxes apart
  for (cPhObject* b = world.objects; b; b = b->next) {
    order.push_back(b);
    at.push_back(b->position);
  }
  world.Step();
  std::vector<std::pair<const cPhObject*, const cPhObject*>> expected;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == boxes[7]) continue;
    for (size_t j = i + 1; j < order.size(); ++j) {
      // Unit boxes meet when their centres are closer than their radii allow (the sphere pre-test is off).
      const cVector d = at[i] - at[j];
      if (std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) < 1.7f) expected.emplace_back(order[i], order[j]);
    }
  }
  ASSERT_GT(expected.size(), 10u);
  // Pairs whose bounds touch but whose boxes miss may be met too; every overlapping pair is met in list order.
  std::vector<std::pair<const cPhObject*, const cPhObject*>> met;
  for (const auto& c : calls) {
    if (std::find(expected.begin(), expected.end(), c) != expected.end()) met.push_back(c);
    EXPECT_NE(c.first, boxes[7]);
  }
  EXPECT_EQ(met, expected);
}

// Bodies the pair search cannot file in a few cells of its grid (one huge, one reaching far for others, two far out
// beyond any cell number, one gone wild) still meet exactly the bodies their bounds reach, each pair once; bodies
// spaced wider than they reach meet no one.
TEST(PhEngineStep, HugeFarAndWildBodiesMeetWhatTheyReachEachPairOnce) {
  sEventCounter counter;
  cPhEngine world;
  std::vector<cRecordingBox*> all;
  const auto add = [&](const cVector& at, const cVector& half = cVector(0.5f, 0.5f, 0.5f)) {
    all.push_back(MakeRecordingBox(at, PH_TYPE_CAR, half));
    world.AddObject(all.back(), true);
    return all.back();
  };
  std::vector<cRecordingBox*> spaced;
  for (int i = 0; i < 16; ++i) spaced.push_back(add(cVector(i % 4 * 5.0f, 0, i / 4 * 5.0f)));
  cRecordingBox* huge = add(cVector(7.5f, 0, 7.5f), cVector(15, 0.5f, 15));
  cRecordingBox* a = add(cVector(40, 0, 0));
  cRecordingBox* b = add(cVector(40.8f, 0, 0));
  cRecordingBox* reaching = add(cVector(60, 0, 0));
  reaching->pairReach = 15;
  cRecordingBox* reached = add(cVector(72, 0, 10));
  cRecordingBox* far1 = add(cVector(1e12f, 0, 0));
  cRecordingBox* far2 = add(cVector(1e12f, 0.5f, 0));
  cRecordingBox* wild = add(cVector(NAN, 0, 0));
  using tPair = std::pair<const cPhObject*, const cPhObject*>;
  const auto unordered = [](const cPhObject* x, const cPhObject* y) { return x < y ? tPair(x, y) : tPair(y, x); };
  std::vector<tPair> expected = {unordered(a, b), unordered(reaching, reached), unordered(far1, far2)};
  for (const cRecordingBox* s : spaced) expected.push_back(unordered(huge, s));
  for (const cRecordingBox* o : all) {
    if (o != wild) expected.push_back(unordered(wild, o));
  }
  world.Step();
  std::vector<tPair> met;
  for (const auto& c : calls) met.push_back(unordered(c.first, c.second));
  std::sort(expected.begin(), expected.end());
  std::sort(met.begin(), met.end());
  EXPECT_EQ(met, expected);
}

// A pair of a body and a projectile is answered once, from the projectile's side, whichever comes first in the list.
TEST(PhEngineStep, PairWithAProjectileIsCollidedOnceFromItsSide) {
  for (bool projectileLater : {true, false}) {
    SCOPED_TRACE(projectileLater ? "projectile later" : "projectile earlier");
    sEventCounter counter;
    cPhEngine world;
    cRecordingBox* car = MakeRecordingBox(cVector(0, 0, 0), PH_TYPE_CAR);
    cRecordingBox* shot = MakeRecordingBox(cVector(0.6f, 0.2f, 0), PH_TYPE_PROJECTILE);
    shot->collideMask = 0x7D10000;
    shot->velocity.Set(-3, 0, 0);
    // The list runs from the last added.
    world.AddObject(projectileLater ? car : shot, true);
    world.AddObject(projectileLater ? shot : car, true);
    world.Step();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, shot);
    EXPECT_EQ(collisionEvents, 1);
  }
}

// A body that reaches the pair from elsewhere (a car's own pair handling) hands it to the projectile likewise.
TEST(PhEngineStep, BodyHandsAProjectilePairOverAndDoesNotAnswerItAgain) {
  sEventCounter counter;
  cPhEngine world;
  cRecordingBox* car = MakeRecordingBox(cVector(0, 0, 0), PH_TYPE_CAR);
  cRecordingBox* shot = MakeRecordingBox(cVector(0.6f, 0.2f, 0), PH_TYPE_PROJECTILE);
  world.AddObject(car, true);
  world.AddObject(shot, true);
  car->UpdateWorldPoints();
  shot->UpdateWorldPoints();
  const cVector before = car->velocity;
  EXPECT_EQ(car->CollideWithObject(shot), 2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, shot);
  EXPECT_EQ(collisionEvents, 1);
  EXPECT_EQ(car->velocity.x, before.x);  // at rest against a resting shot: nothing to exchange twice
}

// Level queries stamp what they meet; when the stamp counter wraps, stamps of the last round are cleared, so a
// polygon met long ago with the stamp the new round starts from is still found.
TEST(PhEngineStep, QueryStampsWrapWithoutLosingPolygons) {
  cPhEngine world;
  std::vector<u8> block;
  test::AddLevel(world, test::FloorAndRamp(5), block);
  cPhObject* body = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  world.AddObject(body, true);
  cPPoly* out[16];
  const int all = body->QueryLevelSphere(cVector(-10, 0, 0), 1, out, 16);
  ASSERT_GT(all, 0);
  world.queryStamp = PH_STAMP_NEVER - 2;
  EXPECT_EQ(body->QueryLevelSphere(cVector(-10, 0, 0), 1, out, 16), all);
  // The last query of the round stamped the polygons with PH_STAMP_NEVER - 1; pretend one was met by stamp 1.
  for (int i = 0; i < world.tree->leafsUsed; ++i) world.tree->Leaf(i).primitive->stamp = 1;
  EXPECT_EQ(body->QueryLevelSphere(cVector(-10, 0, 0), 1, out, 16), all);
  EXPECT_EQ(world.queryStamp, 1u);
  EXPECT_EQ(body->QueryLevelSphere(cVector(-10, 0, 0), 1, out, 16), all);
  EXPECT_EQ(world.queryStamp, 2u);
}
