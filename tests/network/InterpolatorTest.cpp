// The interpolators: step counting from the owner's messages, linear spreading, the Hermite position curve with
// its jump and overshoot limits.
#include <gtest/gtest.h>

#include <vector>

#include "network/Interpolator.h"

namespace {

constexpr float DT = 0.01f;

TEST(Interpolator, FloatSpreadsEachChangeOverTheStepsBetweenMessages) {
  cFloatInterpolator f;
  float out = -1.0f;
  // Without any receive: the to value, counting ticks.
  f.Interpolate(out);
  EXPECT_EQ(out, 0.0f);
  // The first receive is taken at once.
  f.Recive(10.0f);
  f.ClearTimer();
  f.Interpolate(out);
  EXPECT_EQ(out, 10.0f);
  for (int i = 0; i < 4; ++i) f.Interpolate(out);
  // A message every 5 steps: t = 0.2, 0.4, ..., 1.0.
  f.Recive(20.0f);
  f.ClearTimer();
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    f.Interpolate(out);
    seen.push_back(out);
  }
  const std::vector<float> expected = {12.0f, 14.0f, 16.0f, 18.0f, 20.0f};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << i;
  // The next message did not carry the value (a second ClearTimer): the following one is taken at once.
  f.ClearTimer();
  for (int i = 0; i < 5; ++i) f.Interpolate(out);
  f.Recive(30.0f);
  f.ClearTimer();
  f.Interpolate(out);
  EXPECT_EQ(out, 30.0f);
  // More than 200 steps since the last message: at once too.
  for (int i = 0; i < 201; ++i) f.Interpolate(out);
  f.Recive(40.0f);
  f.Interpolate(out);
  EXPECT_EQ(out, 40.0f);
  f.Force(-1.0f);
  f.GetActual(out);
  EXPECT_EQ(out, -1.0f);
}

TEST(Interpolator, VectorSpreadsLinearly) {
  cVectorInterpolator v;
  cVector out;
  v.Recive({1, 1, 1});
  v.ClearTimer();
  v.Interpolate(out);
  EXPECT_EQ(out, cVector(1, 1, 1));
  for (int i = 0; i < 3; ++i) v.Interpolate(out);
  v.Recive({5, 1, -3});
  v.ClearTimer();
  v.Interpolate(out);
  EXPECT_NEAR(out.x, 2.0f, 1e-5f);
  EXPECT_NEAR(out.z, 0.0f, 1e-5f);
}

struct sTrack {
  cVector2Interpolator ip;
  cVector position{0, 0, 0}, velocity{0, 0, 0};
  void Step(int n) {
    for (int i = 0; i < n; ++i) ip.Interpolate(position, velocity, DT);
  }
  void Receive(const cVector& p, const cVector& v) {
    ip.Recive(p, v);
    ip.ClearTimer();
  }
};

TEST(Interpolator, PositionCurveJumpAndOvershoot) {
  struct sCase {
    const char* name;
    cVector start, startVelocity, target, targetVelocity;
    int steps;
    cVector atEnd;
  };
  // Every change spread over 10 steps of 10 ms reaches its target exactly.
  const sCase cases[] = {
      {"straight", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 10, {1, 0, 0}},
      {"with velocity", {0, 0, 0}, {10, 0, 0}, {1, 2, 0}, {10, 0, 0}, 10, {1, 2, 0}},
      {"more than 50 jumps", {0, 0, 0}, {0, 0, 0}, {60, 0, 0}, {0, 0, 0}, 1, {60, 0, 0}},
  };
  for (const sCase& c : cases) {
    sTrack t;
    t.Receive(c.start, c.startVelocity);
    t.Step(10);
    t.Receive(c.target, c.targetVelocity);
    t.Step(c.steps);
    EXPECT_NEAR(t.position.x, c.atEnd.x, 1e-4f) << c.name;
    EXPECT_NEAR(t.position.y, c.atEnd.y, 1e-4f) << c.name;
    EXPECT_EQ(t.velocity, c.targetVelocity) << c.name;
  }

  // Arriving fast along x at a target 1 ahead, the curve would pass it: it stops at the target's distance along
  // the direction of travel and keeps its sideways offset.
  sTrack t;
  t.Receive({0, 0, 0}, {0, 0, 0});
  t.Step(10);
  t.Receive({1, 0, 0}, {200, 50, 0});
  float most = 0.0f;
  bool sideways = false;
  for (int i = 0; i < 10; ++i) {
    t.Step(1);
    most = std::max(most, t.position.x);
    sideways = sideways || t.position.y != 0.0f;
  }
  EXPECT_LE(most, 1.0f + 1e-5f);
  EXPECT_TRUE(sideways);
  // Position and velocity placed by Force stop any movement.
  t.ip.Force({3, 3, 3}, {0, 0, 1});
  t.Step(1);
  EXPECT_EQ(t.position, cVector(3, 3, 3));
  EXPECT_EQ(t.velocity, cVector(0, 0, 1));
}

}  // namespace
