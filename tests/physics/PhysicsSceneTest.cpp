// Whole steps of a small world: bodies dropped on a generated level hull, bodies colliding, and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "tests/physics/PhysicsExpect.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
constexpr float kRampHeight = 5.0f;  // over 20 m: about 14 degrees
const cVector kHalf(0.5f, 0.5f, 0.5f);

bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool BodyFinite(const cPhObject& b) {
  return Finite(b.position) && Finite(b.velocity) && Finite(b.angularVelocity) && Finite(b.axis[0]) &&
         Finite(b.axis[1]) && Finite(b.axis[2]);
}

// Height of the floor-and-ramp surface under x.
float Ground(float x) { return x <= 0 ? 0 : x * kRampHeight / 20; }

// Signed distance of the body's lowest point from the surface (negative: sunk).
float Clearance(const cPhObject& b) {
  float lowest = 1e9f;
  const cVector n = ~cVector(-kRampHeight / 20, 1, 0);
  for (int i = 0; i < b.pointCount; ++i) {
    const cVector& p = b.worldPoints[i];
    const float d = p.x <= 0 ? p.y : (p - cVector(0, 0, 0)).Dotproduct(n);
    lowest = std::fmin(lowest, d);
  }
  return lowest;
}

struct sScene {
  cPhEngine world;
  std::vector<u8> block;
  cPhObject* onFloor;
  cPhObject* onRamp;

  sScene() {
    test::AddLevel(world, test::FloorAndRamp(kRampHeight), block);
    onFloor = test::MakeBoxBody(kHalf, 10);
    onFloor->position.Set(-10, 2, 0);
    onFloor->angularVelocity.Set(0.3f, 0.2f, 0.5f);
    onRamp = test::MakeBoxBody(kHalf, 10);
    onRamp->position.Set(10, Ground(10) + 1.5f, 3);
    world.AddObject(onFloor, true);
    world.AddObject(onRamp, true);
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) world.Run(PH_STEP);
  }
};
}  // namespace

TEST(PhysicsScene, BoxesDroppedOnFloorAndRampSettleOnTheSurface) {
  sScene scene;
  float worstFloor = 1e9f, worstRamp = 1e9f;
  for (int step = 0; step < 600; ++step) {
    scene.Run(1);
    ASSERT_TRUE(BodyFinite(*scene.onFloor)) << step;
    ASSERT_TRUE(BodyFinite(*scene.onRamp)) << step;
    worstFloor = std::fmin(worstFloor, Clearance(*scene.onFloor));
    worstRamp = std::fmin(worstRamp, Clearance(*scene.onRamp));
  }
  // Never sunk by much more than one step's fall at landing speed (contacts reach 0.4 deep).
  EXPECT_GT(worstFloor, -0.1f);
  EXPECT_GT(worstRamp, -0.1f);
  // Resting on the surface at the end, with no standing speed into it.
  for (cPhObject* body : {scene.onFloor, scene.onRamp}) {
    EXPECT_NEAR(Clearance(*body), 0.0f, 0.01f);
    EXPECT_LT(body->velocity.Len(), 1e-3f);
    EXPECT_LT(body->angularVelocity.Len(), 1e-3f);
  }
  EXPECT_GT(std::fabs(scene.onFloor->axis[1].y), 0.99f);
}

namespace {
struct sRestCase {
  const char* name;
  float slopeDegrees;
  float friction;
  bool rests;
};
}  // namespace

// Turned boxes dropped on flat ground and on ramps: on ground they can stand on (slope below the friction angle)
// they come to rest within 2 s and stay; on a slope steeper than that they slide.
TEST(PhysicsScene, BoxesRestOnGroundTheyCanStandOnAndSlideOffSteeperRamps) {
  const sRestCase cases[] = {
      {"flat", 0, 1.0f, true},
      {"14 degrees, friction 1", 14, 1.0f, true},
      {"14 degrees, friction 0.5", 14, 0.5f, true},
      {"40 degrees, friction 0.5", 40, 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float h = 20 * std::tan(c.slopeDegrees * 3.14159265f / 180);
    cPhEngine world;
    std::vector<u8> block;
    test::AddLevel(world, test::FloorAndRamp(h), block);
    const auto ground = [&](float x, float) { return x <= 0 ? 0 : x * h / 20; };
    // Five boxes across the ramp (or the floor) 2.5 m apart, let go just above it.
    const float cx = c.slopeDegrees > 0 ? 8.0f : -10.0f;
    auto boxes = test::DropBoxes(world, 5, 2.5f, cx, 0, 4242u, ground, 1.0f);
    for (cPhObject* b : boxes) b->friction = c.friction;
    for (int i = 0; i < 200; ++i) world.Run(PH_STEP);
    std::vector<cVector> at2s;
    for (cPhObject* b : boxes) at2s.push_back(b->position);
    float fastest = 0;
    for (cPhObject* b : boxes) fastest = std::fmax(fastest, b->velocity.Len());
    for (int i = 0; i < 1000; ++i) world.Run(PH_STEP);
    float farthest = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      ASSERT_TRUE(BodyFinite(*boxes[i]));
      farthest = std::fmax(farthest, (boxes[i]->position - at2s[i]).Len());
    }
    if (c.rests) {
      EXPECT_LT(fastest, 0.01f);
      EXPECT_LT(farthest, 0.01f);
    } else {
      EXPECT_GT(farthest, 0.5f);
    }
  }
}

TEST(PhysicsScene, CollidingBodiesConserveMomentum) {
  cPhEngine world;
  cPhObject* a = test::MakeBoxBody(kHalf, 10);
  cPhObject* b = test::MakeBoxBody(cVector(0.4f, 0.3f, 0.35f), 25);
  for (cPhObject* body : {a, b}) {
    body->gravity.Set(0, 0, 0);
    body->rotationalDrag = 0;  // no drag: nothing but the pair's impulses acts
    world.AddObject(body, true);
  }
  a->position.Set(-2, 0, 0);
  a->velocity.Set(3, 0.1f, 0);
  b->position.Set(2, 0.2f, 0.1f);
  b->velocity.Set(-2, 0, 0.05f);
  b->angularVelocity.Set(0, 0.5f, 0);
  const cVector before = a->velocity * a->mass + b->velocity * b->mass;
  for (int i = 0; i < 200; ++i) world.Run(PH_STEP);
  const cVector after = a->velocity * a->mass + b->velocity * b->mass;
  EXPECT_TRUE(BodyFinite(*a) && BodyFinite(*b));
  EXPECT_LT(a->velocity.x, 3.0f - 0.5f);  // they did meet
  EXPECT_LT(a->position.x, b->position.x);
  EXPECT_NEAR(after.x, before.x, 1e-3f * 30);
  EXPECT_NEAR(after.y, before.y, 1e-3f * 30);
  EXPECT_NEAR(after.z, before.z, 1e-3f * 30);
}

TEST(PhysicsScene, SameInputsGiveBitIdenticalState) {
  sScene first, second;
  first.Run(300);
  second.Run(300);
  for (auto [x, y] : {std::pair{first.onFloor, second.onFloor}, std::pair{first.onRamp, second.onRamp}}) {
    EXPECT_EQ(std::memcmp(&x->position, &y->position, sizeof(cVector)), 0);
    EXPECT_EQ(std::memcmp(&x->velocity, &y->velocity, sizeof(cVector)), 0);
    EXPECT_EQ(std::memcmp(&x->angularVelocity, &y->angularVelocity, sizeof(cVector)), 0);
    EXPECT_EQ(std::memcmp(x->axis, y->axis, sizeof x->axis), 0);
    EXPECT_EQ(std::memcmp(x->worldPoints, y->worldPoints, sizeof(cVector) * x->pointCount), 0);
  }
}

namespace {
struct sDropCase {
  float spacing;
  bool turned;
};

// The test runner puts the printed value into each case's name; the default printer shows the raw bytes, padding
// included, which differ from run to run.
void PrintTo(const sDropCase& c, std::ostream* os) {
  *os << c.spacing << " m " << (c.turned ? "turned" : "level");
}

std::string DropCaseName(const testing::TestParamInfo<sDropCase>& info) {
  std::string name = std::to_string(int(info.param.spacing * 10.0f + 0.5f)) + "dm";
  return name + (info.param.turned ? "Turned" : "Level");
}

// Boxes dropped on the hill field: unturned ones at 3 m and 5 m spacing land with corners exactly on the level's
// shared edges and vertices; turned ones meet every kind of contact. None may end up under the surface.
class HillDrop : public testing::TestWithParam<sDropCase> {};
}  // namespace

TEST_P(HillDrop, NoBodyEndsBelowTheGround) {
  const sDropCase c = GetParam();
  const test::sHillField hills;
  const auto ground = [&](float x, float z) { return hills.Height(x, z); };
  cPhEngine world;
  world.Init(cBox3d(cVector(-1, -10, -1), cVector(hills.Size() + 1, 40, hills.Size() + 1)), 300000, 700000);
  std::vector<u8> block;
  test::AddLevel(world, hills.Mesh(), block);
  auto boxes = test::DropBoxes(world, 100, c.spacing, hills.Size() / 2, hills.Size() / 2, 777u, ground);
  if (!c.turned) {
    for (cPhObject* b : boxes) b->ResetMotion();
  }
  float worst = 1e9f;
  for (int step = 0; step < 6000; ++step) {
    world.Run(PH_STEP);
    if (step % 100 != 99) continue;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const cPhObject& b = *boxes[i];
      ASSERT_TRUE(BodyFinite(b)) << i << " at step " << step;
      for (int k = 0; k < b.pointCount; ++k) {
        const cVector& p = b.worldPoints[k];
        worst = std::fmin(worst, p.y - hills.Height(p.x, p.z));
      }
      ASSERT_GT(b.position.y, hills.Height(b.position.x, b.position.z)) << "box " << i << " at step " << step;
    }
  }
  // Corners rest a hair inside the surface, never deep in it.
  EXPECT_GT(worst, -0.05f);
}

INSTANTIATE_TEST_SUITE_P(Spacings, HillDrop,
                         testing::Values(sDropCase{1.4f, true}, sDropCase{2.5f, true}, sDropCase{3.0f, true},
                                         sDropCase{5.0f, true}, sDropCase{1.4f, false}, sDropCase{2.5f, false},
                                         sDropCase{3.0f, false}, sDropCase{5.0f, false}),
                         DropCaseName);
