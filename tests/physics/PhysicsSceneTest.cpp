// Whole steps of a small world: bodies dropped on a generated level hull, bodies colliding, and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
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
  cVector floorAt3s, rampAt3s;
  for (int step = 0; step < 600; ++step) {
    scene.Run(1);
    ASSERT_TRUE(BodyFinite(*scene.onFloor)) << step;
    ASSERT_TRUE(BodyFinite(*scene.onRamp)) << step;
    worstFloor = std::fmin(worstFloor, Clearance(*scene.onFloor));
    worstRamp = std::fmin(worstRamp, Clearance(*scene.onRamp));
    if (step == 299) {
      floorAt3s = scene.onFloor->position;
      rampAt3s = scene.onRamp->position;
    }
  }
  // Never sunk by much more than one step's fall at landing speed (contacts reach 0.4 deep).
  EXPECT_GT(worstFloor, -0.1f);
  EXPECT_GT(worstRamp, -0.1f);
  // Resting on the surface at the end.
  EXPECT_NEAR(Clearance(*scene.onFloor), 0.0f, 0.01f);
  EXPECT_NEAR(Clearance(*scene.onRamp), 0.0f, 0.01f);
  EXPECT_GT(std::fabs(scene.onFloor->axis[1].y), 0.99f);
  for (const auto& [body, at3s] : {std::pair{scene.onFloor, floorAt3s}, std::pair{scene.onRamp, rampAt3s}}) {
    // A resting body keeps the speed of a few steps of gravity along the normal, which each step's contacts take
    // back and the depth correction undoes; it no longer tumbles or slides off.
    const cVector n = body == scene.onFloor ? cVector(0, 1, 0) : ~cVector(-kRampHeight / 20, 1, 0);
    const float normalSpeed = body->velocity.Dotproduct(n);
    EXPECT_LT(normalSpeed, 0.0f);
    EXPECT_GT(normalSpeed, -0.45f);
    // The contacts take back only part of each step's gain (a corner's impulse is scaled by its depth share),
    // so on the ramp the box creeps at about g sin(a) dt / 0.25, some 0.1 m/s; on the floor it barely drifts.
    const bool ramp = body == scene.onRamp;
    EXPECT_LT((body->velocity - n * normalSpeed).Len(), ramp ? 0.15f : 0.06f);
    EXPECT_LT(body->angularVelocity.Len(), 0.06f);
    EXPECT_LT((body->position - at3s).Len(), ramp ? 0.5f : 0.2f);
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
