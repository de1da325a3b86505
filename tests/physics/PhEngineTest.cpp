// The physics world's own operations: the fixed step, object removal and deletion (a body's destructor adding a
// body included), restart, lookups by id, and the level queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/Log.h"
#include "physics/BSPPrimitive.h"
#include "physics/BSPTree.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"
#include "physics/SegmentTests.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
std::vector<u32> deleted;
int steps = 0;
void RecordDeleted(u32 id, void* data) {
  if (id == EV_OBJ_DELETED) deleted.push_back(u32(uintptr_t(data)));
}
void CountStep(float dt) {
  EXPECT_EQ(dt, PH_STEP);
  ++steps;
}

class PhEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();  // in this test's folder, whatever an earlier test left open
    deleted.clear();
    steps = 0;
    SetPhysicsEventSink(RecordDeleted);
  }
  void TearDown() override { SetPhysicsEventSink(nullptr); }
  test::cTempDir dir;
};

cPhObject* Body(u32 id) {
  cPhObject* body = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  body->id = id;
  body->gravity.Set(0, 0, 0);
  return body;
}

// A body whose destructor adds another body to its world, as a soldier adds its ragdoll.
class cSpawningBody : public cPhObject {
 public:
  explicit cSpawningBody(u32 spawnId) : spawnId(spawnId) {}
  ~cSpawningBody() override {
    if (engine) engine->AddObject(Body(spawnId), true);
  }
  u32 spawnId;
};
}  // namespace

TEST_F(PhEngineTest, RunStepsWholeStepsAndCatchesUpAtMostTen) {
  const struct {
    std::vector<float> runs;
    int steps;
  } cases[] = {{{0.005f}, 0}, {{0.005f, 0.005f}, 1}, {{0.7f}, 10}, {{0.01f, 0.01f, 0.01f}, 3}, {{0.5f}, 50}};
  for (const auto& c : cases) {
    cPhEngine world;
    world.RegisterCallBack(CountStep);
    steps = 0;
    for (float t : c.runs) world.Run(t);
    EXPECT_EQ(steps, c.steps) << c.runs.size() << " runs, the first " << c.runs[0];
  }
}

TEST_F(PhEngineTest, DeadObjectsLeaveBeforeTheNextRunOwnedOnesDeletedWithTheirId) {
  cPhEngine world;
  cPhObject* owned = Body(PH_TYPE_CAR | 7);
  cPhObject kept;
  kept.id = PH_TYPE_CAR | 8;
  world.AddObject(owned, true);
  world.AddObject(&kept, false);
  owned->alive = 0;
  kept.alive = 0;
  world.Run(PH_STEP);
  EXPECT_EQ(world.GetObjectA(), nullptr);
  EXPECT_EQ(deleted, std::vector<u32>{PH_TYPE_CAR | 7});
  EXPECT_EQ(kept.engine, &world);  // only unlinked
}

TEST_F(PhEngineTest, AGunBaseIdWithoutAMaskStartsNoPairAndGetsNoLevelContact) {
  cPhEngine world;
  world.Init(cBox3d(cVector(-30, -10, -30), cVector(30, 20, 30)), 1000, 10000);
  std::vector<u8> block;
  test::AddLevel(world, test::FloorAndRamp(5), block);
  cPhObject* gun = Body(PH_TYPE_GUNBASE | 1);
  gun->collideMask = 0;
  gun->position.Set(-10, 0.3f, 0);  // sunk into the floor
  cPhObject* car = Body(PH_TYPE_CAR | 2);
  car->position.Set(-10.5f, 0.9f, 0);  // overlapping it
  world.AddObject(car, true);
  world.AddObject(gun, true);
  world.Run(PH_STEP);
  EXPECT_EQ(gun->velocity.Len(), 0.0f);
  EXPECT_EQ(gun->angularVelocity.Len(), 0.0f);
  EXPECT_EQ(car->velocity.Len(), 0.0f);
}

TEST_F(PhEngineTest, DeleteAndRemoveFindAnExactIdFirstThenOneWithoutTheMasterBit) {
  cPhEngine world;
  cPhObject* plain = Body(PH_TYPE_CAR | 5);
  cPhObject* master = Body(PH_TYPE_CAR | PH_ID_NETMAIN | 5);
  world.AddObject(master, true);
  world.AddObject(plain, true);  // first in the list
  world.DeleteObject(0ul);
  EXPECT_EQ(world.RemoveObject(0ul), nullptr);
  world.DeleteObject(PH_TYPE_CAR | PH_ID_NETMAIN | 5);
  EXPECT_EQ(deleted, std::vector<u32>{PH_TYPE_CAR | PH_ID_NETMAIN | 5});
  // A driver left the seat: the car lost the bit the request still carries.
  world.DeleteObject(PH_TYPE_CAR | PH_ID_NETMAIN | 5);
  EXPECT_EQ(deleted.back(), PH_TYPE_CAR | 5);
  EXPECT_EQ(world.GetObjectA(), nullptr);
  // Another number never matches.
  cPhObject* other = Body(PH_TYPE_CAR | 6);
  world.AddObject(other, true);
  EXPECT_EQ(world.RemoveObject(PH_TYPE_CAR | 5), nullptr);
  EXPECT_EQ(world.GetObjectA(PH_TYPE_CAR | 6, 0xFFFFFFFF), other);
  EXPECT_EQ(world.GetObjectA(PH_TYPE_HUMAN, PH_TYPE_MASK), nullptr);
}

TEST_F(PhEngineTest, RestartKeepsOnlyTheCarsAtRest) {
  cPhEngine world;
  cPhObject* car = Body(PH_TYPE_CAR | PH_ID_NETMAIN | 1);
  car->velocity.Set(3, 0, 0);
  cPhObject staticBody;
  staticBody.id = PH_TYPE_STATIC_BODY | 2;
  for (cPhObject* b : {car, Body(PH_TYPE_HUMAN | 3), Body(PH_TYPE_PROJECTILE | 4), Body(PH_TYPE_HK | 5)}) {
    world.AddObject(b, true);
  }
  world.AddObject(&staticBody, true);  // only unlinked
  world.Restart();
  EXPECT_EQ(world.GetObjectA(), car);
  EXPECT_EQ(car->next, nullptr);
  EXPECT_EQ(car->velocity.Len(), 0.0f);
  EXPECT_EQ(deleted, (std::vector<u32>{PH_TYPE_HK | 5, PH_TYPE_PROJECTILE | 4, PH_TYPE_HUMAN | 3}));
}

// Removal scans again from the head after each body, so a body that a destructor adds (at the head) is never
// skipped or freed twice; the world's own destructor takes it too. The sanitizer build checks the memory.
TEST_F(PhEngineTest, BodiesAddedFromADestructorDuringRemovalJoinTheWorld) {
  for (int way = 0; way < 4; ++way) {
    SCOPED_TRACE(way);
    deleted.clear();
    auto* world = new cPhEngine;
    auto* spawning = new cSpawningBody(PH_TYPE_HUMAN | 9);
    spawning->id = PH_TYPE_HUMAN | 8;
    world->AddObject(Body(PH_TYPE_CAR | 1), true);
    world->AddObject(spawning, true);
    world->AddObject(Body(PH_TYPE_CAR | 2), true);
    if (way == 0) {
      spawning->alive = 0;
      world->Run(PH_STEP);
    } else if (way == 1) {
      world->DeleteObject(PH_TYPE_HUMAN | 8);
    } else if (way == 2) {
      world->Restart();  // deletes the spawning body, then the body it added
    }
    if (way < 2) {
      EXPECT_EQ(deleted, std::vector<u32>{PH_TYPE_HUMAN | 8});
      ASSERT_NE(world->GetObjectA(PH_TYPE_HUMAN | 9, 0xFFFFFFFF), nullptr);
    }
    if (way == 2) {
      EXPECT_EQ(deleted, (std::vector<u32>{PH_TYPE_HUMAN | 8, PH_TYPE_HUMAN | 9}));
    }
    delete world;  // way 3: the world's destructor meets the spawning body
  }
}

TEST_F(PhEngineTest, DefaultTreeIsMadeOnceByTheFirstStaticObject) {
  cPhEngine world;
  std::vector<u8> a, b;
  ASSERT_NE(test::AddLevel(world, test::FloorAndRamp(5), a), nullptr);
  ASSERT_NE(test::AddLevel(world, test::FloorAndRamp(2), b), nullptr);
  EXPECT_EQ(test::ReadFile("debug.log"), "Default BSP created!\n");
}

// Walls across the x axis: a segment cast passes faces of material 7 of the soldier faces and faces without an
// owner, and stops at the nearest other wall.
TEST_F(PhEngineTest, SegmentCastsSkipIgnoredFacesAndFacesWithoutAnOwner) {
  struct sWall {
    float x;
    u32 id;
    bool owned;
  };
  const sWall walls[] = {{2, 0x80007, true}, {3, PH_FACE_HUMAN | 1, false}, {4, PH_FACE_HUMAN | 1, true},
                         {6, PH_FACE_HUMAN | PH_FACE_BULLET, true}, {1, PH_FACE_BULLET, true}};
  std::vector<cBSPPoly> polys(std::size(walls));
  cPhEngine world;
  world.Init(cBox3d(cVector(-10, -10, -10), cVector(10, 10, 10)), 1000, 1000);
  for (size_t i = 0; i < polys.size(); ++i) {
    cBSPPoly& p = polys[i];
    p.id = walls[i].id;
    p.SetCorners(cVector(walls[i].x, -5, -5), cVector(walls[i].x, 5, -5), cVector(walls[i].x, 0, 5));
    p.owner = walls[i].owned ? &p : nullptr;
    world.AddCollObject(&p);
  }
  cPPoly* found[8];
  // Only soldier faces are handed out.
  EXPECT_EQ(world.GetPolygons(cVector(0, 0, 0), cVector(10, 0, 0), found, 8), 4);
  EXPECT_EQ(world.GetPolygons(cBox3d(cVector(0, -1, -1), cVector(9, 1, 1)), found, 2), 2);
  EXPECT_EQ(world.GetPolygons(cVector(4, 0, 0), 0.5f, found, 3), 3);  // the few walls share one tree cell
  const struct {
    float length;
    float distance;
    float endX;
  } cases[] = {{10, 4, 4}, {3.5f, -1, 3.5f}, {5, 4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    cVector start(0, 0.5f, 0.5f);
    cPPoly* hit = nullptr;
    EXPECT_FLOAT_EQ(world.GetNearestPoint(start, cVector(1, 0, 0), c.length, hit), c.distance);
    EXPECT_FLOAT_EQ(start.x, c.endX);
    EXPECT_EQ(hit, c.distance < 0 ? nullptr : static_cast<cPPoly*>(&polys[2]));
    EXPECT_EQ(world.IsBlocked(cVector(0, 0.5f, 0.5f), cVector(1, 0, 0), c.length), c.distance >= 0);
  }
}

// The nearest-hit cast keeps its recent answers: the same ray again gets the same hit, the same end and the same
// distance (a miss leaves the caller's polygon alone again), until a polygon is filed, through the engine or
// straight into the tree: then the ray meets the new wall.
TEST_F(PhEngineTest, ARepeatedNearestHitCastAnswersAsTheFirstUntilTheLevelChanges) {
  std::vector<cBSPPoly> walls(3);
  const auto wall = [&walls](size_t i, float x) {
    cBSPPoly& p = walls[i];
    p.id = PH_FACE_HUMAN | 1;
    p.SetCorners(cVector(x, -5, -5), cVector(x, 5, -5), cVector(x, 0, 5));
    p.owner = &p;
    return &p;
  };
  cPhEngine world;
  world.Init(cBox3d(cVector(-10, -10, -10), cVector(10, 10, 10)), 1000, 1000);
  world.AddCollObject(wall(0, 4));
  const auto cast = [&world](float length, cPPoly* hit) {
    cVector start(0, 0.5f, 0.5f);
    const float distance = world.GetNearestPoint(start, cVector(1, 0, 0), length, hit);
    return std::make_tuple(distance, start.x, hit);
  };
  cPPoly* const untouched = &walls[2];
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(cast(10, nullptr), std::make_tuple(4.0f, 4.0f, static_cast<cPPoly*>(&walls[0])));
    EXPECT_EQ(cast(3.5f, untouched), std::make_tuple(-1.0f, 3.5f, untouched));
  }
  world.AddCollObject(wall(1, 3));
  EXPECT_EQ(cast(10, nullptr), std::make_tuple(3.0f, 3.0f, static_cast<cPPoly*>(&walls[1])));
  EXPECT_EQ(cast(3.5f, untouched), std::make_tuple(3.0f, 3.0f, static_cast<cPPoly*>(&walls[1])));
  wall(2, 2)->engine = &world;
  ASSERT_TRUE(world.tree->Insert(&walls[2]));
  EXPECT_EQ(cast(10, nullptr), std::make_tuple(2.0f, 2.0f, static_cast<cPPoly*>(&walls[2])));
}

// The yes-or-no cast walks the tree cell by cell and stops at the first wall: over a hill field split into many
// cells it answers as the nearest-hit cast does, for lines that skim the hills, cross them or stay clear.
TEST_F(PhEngineTest, TheBlockedCastAnswersAsTheNearestHitAcrossASplitTree) {
  const test::sHillField hills(20, 2.0f);
  cPhEngine world;
  world.Init(cBox3d(cVector(-1, -10, -1), cVector(hills.Size() + 1, 10, hills.Size() + 1)), 100000, 100000);
  std::vector<u8> block;
  ASSERT_NE(test::AddLevel(world, hills.Mesh(), block), nullptr);
  ASSERT_GT(world.tree->nodesUsed, 50);
  u32 seed = 12345;
  const auto draw = [&seed](float low, float high) {
    seed = seed * 214013u + 2531011u;
    return low + (high - low) * float((seed >> 16) & 0x7FFF) / 32767.0f;
  };
  int blocked = 0;
  constexpr int CASTS = 2000;
  for (int i = 0; i < CASTS; ++i) {
    const float x = draw(0, hills.Size()), z = draw(0, hills.Size());
    const cVector start(x, hills.Height(x, z) + draw(0.2f, 2.5f), z);
    const cVector direction = ~cVector(draw(-1, 1), draw(-0.3f, 0.1f), draw(-1, 1));
    const float length = draw(0.5f, 30);
    cVector end = start;
    const bool nearest = world.GetNearestPoint(end, direction, length) >= 0;
    ASSERT_EQ(world.IsBlocked(start, direction, length), nearest) << i;
    blocked += nearest;
  }
  EXPECT_GT(blocked, CASTS / 5);
  EXPECT_LT(blocked, CASTS * 4 / 5);
}

// The hulls of the demo level as its build writes them (the "floor" and "block" lines of its layout; a floor is a
// slab 1 m deep under y 0), with the bounds of its drawn model (the floors at y 0 and the blocks).
struct sDemoLevel {
  std::vector<sHullMesh> hulls;
  cBox3d bounds;
  sDemoLevel() {
    std::ifstream in(std::string(RAVX_DATA_FOLDER) + "/Sources/Demo/level.txt");
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string kind;
      float v[6];
      words >> kind;
      if (kind == "floor" && words >> v[0] >> v[1] >> v[2] >> v[3]) {
        hulls.push_back(test::SlabMesh(cVector(v[0], -1, v[1]), cVector(v[2], 0, v[3])));
        bounds.Add(cVector(v[0], 0, v[1]));
        bounds.Add(cVector(v[2], 0, v[3]));
      } else if (kind == "block" && words >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
        hulls.push_back(test::SlabMesh(cVector(v[0], v[1], v[2]), cVector(v[3], v[4], v[5])));
        bounds.Add(cVector(v[0], v[1], v[2]));
        bounds.Add(cVector(v[3], v[4], v[5]));
      }
    }
  }
};

// Whether a-b hits a soldier-face polygon of the cells the tree's plain walk meets, each tested on the whole segment:
// what the yes-or-no cast answers, worked out without its shortcuts.
bool BlockedByWalk(cBSPTree& tree, const cVector& a, const cVector& b) {
  cVector ca = a, cb = b;
  if (!tree.root || !tree.bounds.LineInBox(ca, cb)) return false;
  return cBSPTree::WalkSegment(tree.root, a, b, [&](const cBSPNode* node) {
    for (const sBSPLeaf* e = node->list; e; e = e->next) {
      if (!(e->primitive->id & PH_FACE_HUMAN)) continue;
      const cPPoly* poly = static_cast<cBSPPoly*>(e->primitive);
      cVector point;
      float t;
      if (poly->owner && poly->owner->id != 0x80007 && SegmentHitsPolygon(a, b, *poly, point, t)) return true;
    }
    return false;
  });
}

// The yes-or-no cast (nearer cells first, polygons out of the segment's reach skipped) answers as the plain walk over
// random segments in the demo level: sight lines and knee-high probes, ground probes, segments in and along its
// faces, axis-parallel and empty ones, ends far outside its bounds; and over segments that skim a vast triangle
// whose crossings rounding decides.
TEST_F(PhEngineTest, TheBlockedCastAnswersAsThePlainWalkInTheDemoLevel) {
  const sDemoLevel demo;
  ASSERT_EQ(demo.hulls.size(), 13u);
  cPhEngine world;
  world.Init(demo.bounds, 300000, 700000);
  std::vector<std::vector<u8>> blocks(demo.hulls.size());
  for (size_t i = 0; i < demo.hulls.size(); ++i) ASSERT_NE(test::AddLevel(world, demo.hulls[i], blocks[i]), nullptr);
  ASSERT_EQ(world.triangleCount, 156);
  ASSERT_GT(world.tree->nodesUsed, 100);

  std::mt19937 random(97);
  const auto draw = [&random](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  // Coordinates on the level's planes and edges come up often, as walls and the floor put them under feet and eyes.
  const float planes[] = {-41, -40, -36, -28, -23, -20, -18, -12, -10, -4, -2, 0,  2,  3,
                          4,   6,   8,   10,  14,  16,  18,  20,  23,  28,  36, 40, 41};
  const auto coordinate = [&](float low, float high) {
    return draw(0, 1) < 0.2f ? planes[random() % std::size(planes)] : draw(low, high);
  };
  const auto point = [&](float margin) {
    return cVector(coordinate(-41 - margin, 41 + margin), coordinate(-1 - margin, 8 + margin),
                   coordinate(-41 - margin, 41 + margin));
  };
  int blocked = 0, casts = 0;
  for (int i = 0; i < 30000; ++i) {
    const int kind = i % 6;
    cVector a = point(kind == 5 ? 30.0f : 0.0f), b = point(kind == 5 ? 30.0f : 0.0f);
    if (kind == 1) {  // a knee-high or eye-high probe
      a.y = b.y = i % 2 ? 0.5f : 1.6f;
    } else if (kind == 2) {  // straight down to under the ground
      b = a - cVector(0, draw(0.5f, 3), 0);
    } else if (kind == 3) {  // along one axis, or no length at all
      b = a;
      if (i % 4) b[i % 3] += draw(-20, 20);
    } else if (kind == 4) {  // short
      b = a + cVector(draw(-1, 1), draw(-1, 1), draw(-1, 1));
    }
    const bool expected = BlockedByWalk(*world.tree, a, b);
    ASSERT_EQ(world.IsBlocked(a, b - a, 1.0f), expected)
        << i << ": (" << a.x << ", " << a.y << ", " << a.z << ") to (" << b.x << ", " << b.y << ", " << b.z << ")";
    blocked += expected;
    ++casts;
  }
  EXPECT_GT(blocked, casts / 5);
  EXPECT_LT(blocked, casts * 4 / 5);

  // A tilted triangle with corners thousands of metres out, crossed by segments within a millimetre of its plane.
  cPhEngine vast;
  const float far = 5000;
  vast.Init(cBox3d(cVector(-far, -far, -far), cVector(far, far, far)), 1000, 1000);
  cBSPPoly slope;
  slope.id = PH_FACE_HUMAN | 1;
  slope.SetCorners(cVector(-far, -300, -far), cVector(far, 100, -far), cVector(0, 300, far));
  slope.owner = &slope;
  vast.AddCollObject(&slope);
  int hits = 0;
  for (int i = 0; i < 20000; ++i) {
    // Half of them near the highest corner, where a segment above the plane may already be above the triangle.
    const bool corner = i % 2;
    const float x = corner ? draw(-1e-3f, 1e-3f) : draw(-100, 100);
    const float z = corner ? far - draw(0, 2e-3f) : draw(-100, 100);
    // The plane's height over (x, z), from the corners, and a segment along it just above or below.
    const cVector u = slope.p1 - slope.p0, v = slope.p2 - slope.p0;
    const float s = ((x - slope.p0.x) * v.z - (z - slope.p0.z) * v.x) / (u.x * v.z - u.z * v.x);
    const float t = ((z - slope.p0.z) - s * u.z) / v.z;
    const cVector on = slope.p0 + u * s + v * t;
    const float lift = corner ? 1e-4f : 1e-3f, reach = corner ? 1e-3f : 5.0f;
    const cVector a = on + cVector(0, draw(-lift, lift), 0);
    const cVector b = a + cVector(draw(-reach, reach), draw(-lift, lift), draw(-reach, reach));
    const bool expected = BlockedByWalk(*vast.tree, a, b);
    ASSERT_EQ(vast.IsBlocked(a, b - a, 1.0f), expected) << i;
    hits += expected;
  }
  EXPECT_GT(hits, 100);
  EXPECT_LT(hits, 19900);
}

TEST_F(PhEngineTest, IsCollidingFindsActiveBodiesOfTheTypeWithinReach) {
  cPhEngine world;
  cPhObject* car = Body(PH_TYPE_CAR | 1);
  car->position.Set(5, 0, 0);  // radius about 0.87
  world.AddObject(car, true);
  EXPECT_TRUE(world.IsColliding(cVector(3.5f, 0, 0), 1.0f, PH_TYPE_CAR));
  EXPECT_FALSE(world.IsColliding(cVector(3.0f, 0, 0), 1.0f, PH_TYPE_CAR));
  EXPECT_FALSE(world.IsColliding(cVector(3.5f, 0, 0), 1.0f, PH_TYPE_HUMAN));
  car->active = false;
  EXPECT_FALSE(world.IsColliding(cVector(3.5f, 0, 0), 1.0f, PH_TYPE_CAR));
}

// Random scenes of small, huge and fast bodies, some of them past one another: the grid (with the bodies too big for
// it) finds the same pairs as comparing every body with every other.
TEST_F(PhEngineTest, PairsFoundAreThoseOfComparingEveryBodyWithEveryOther) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int scene = 0; scene < 20; ++scene) {
    cPhEngine world;
    const int count = 100 + scene * 20;
    const float spread = 20.0f + float(scene) * 10.0f;
    for (int k = 0; k < count; ++k) {
      const float draw = unit(random);
      const float half = draw < 0.1f ? 5.0f + unit(random) * 40.0f : 0.2f + unit(random);
      cPhObject* body = test::MakeBoxBody(cVector(half, 0.5f, draw < 0.05f ? 0.5f : half), 10);
      body->id = PH_TYPE_CAR | u32(k + 1);
      body->collideMask = PH_TYPE_CAR;
      body->position.Set((unit(random) - 0.5f) * spread, unit(random) * 2.0f, (unit(random) - 0.5f) * spread);
      body->previousPosition = body->position;
      if (draw > 0.95f) body->previousPosition += cVector((unit(random) - 0.5f) * 80.0f, 0, 0);  // a fast one
      body->UpdateWorldPoints();
      body->active = draw < 0.98f || k % 2;
      world.AddObject(body, true);
    }
    std::vector<u64> found = world.FindPairsNow();
    const std::vector<cBox3d>& box = world.PairBounds();
    ASSERT_EQ(box.size(), size_t(count));
    std::vector<cPhObject*> list;
    for (cPhObject* b = world.objects; b; b = b->next) list.push_back(b);
    std::vector<u64> everyPair;
    int wide = 0;
    for (int i = 0; i < count; ++i) {
      if (!list[size_t(i)]->active) continue;
      wide += box[size_t(i)].max.x - box[size_t(i)].min.x > 20.0f;
      for (int j = i + 1; j < count; ++j) {
        const cBox3d& a = box[size_t(i)];
        const cBox3d& b = box[size_t(j)];
        if (list[size_t(j)]->active && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
            b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z)
          everyPair.push_back(u64(u32(i)) << 32 | u32(j));
      }
    }
    EXPECT_GT(wide, 3) << "scene " << scene;
    EXPECT_GT(everyPair.size(), size_t(count / 4)) << "scene " << scene;
    EXPECT_EQ(found, everyPair) << "scene " << scene;
  }
}
