#include <gtest/gtest.h>

#include <cmath>

#include "kernel/Spline.h"
#include "tests/kernel/MathExpect.h"

using test::Near;

TEST(MathSpline, CatmullRomEndsAndSlopes) {
  struct {
    float p0, p1, p2, p3;
  } cases[] = {{0, 1, 2, 3}, {5, -1, 4, 10}, {0, 0, 0, 0}, {-2, 7, 7, -2}};
  for (const auto& c : cases) {
    EXPECT_EQ(CatmullRom(c.p0, c.p1, c.p2, c.p3, 0.0f), c.p1);
    EXPECT_FLOAT_EQ(CatmullRom(c.p0, c.p1, c.p2, c.p3, 1.0f), c.p2);
    // The tangent at each middle point is half the span of its neighbours.
    EXPECT_FLOAT_EQ(CatmullRomDerivative(c.p0, c.p1, c.p2, c.p3, 0.0f), (c.p2 - c.p0) * 0.5f);
    EXPECT_FLOAT_EQ(CatmullRomDerivative(c.p0, c.p1, c.p2, c.p3, 1.0f), (c.p3 - c.p1) * 0.5f);
  }
  // Evenly spaced points give a straight line.
  for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    EXPECT_FLOAT_EQ(CatmullRom(0, 1, 2, 3, t), 1.0f + t);
    EXPECT_FLOAT_EQ(CatmullRomDerivative(0, 1, 2, 3, t), 1.0f);
  }
  // A symmetric bump peaks above its middle points at t = 0.5: 7 + K1/2 + K2/4 with K1 = 4.5, K2 = -4.5, K3 = 0.
  EXPECT_FLOAT_EQ(CatmullRom(-2, 7, 7, -2, 0.5f), 8.125f);
  EXPECT_FLOAT_EQ(CatmullRomDerivative(-2, 7, 7, -2, 0.5f), 0.0f);
}

TEST(MathSpline, CatmullRomVectorIsPerComponent) {
  const cVector p0(0, 5, -2), p1(1, -1, 7), p2(2, 4, 7), p3(3, 10, -2);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    cVector v, d;
    CatmullRomVector(v, p0, p1, p2, p3, t);
    CatmullRomVectorDerivative(d, p0, p1, p2, p3, t);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(v[k], CatmullRom(p0[k], p1[k], p2[k], p3[k], t));
      EXPECT_EQ(d[k], CatmullRomDerivative(p0[k], p1[k], p2[k], p3[k], t));
    }
  }
  cVector self = p1;
  EXPECT_EQ(&CatmullRomVector(self, p0, self, p2, p3, 0.0f), &self);  // the result may be an input
  EXPECT_EQ(self, p1);
}

TEST(MathSpline, HermiteEndsAndTangents) {
  struct {
    float p0, m0, p1, m1;
  } cases[] = {{0, 0, 1, 0}, {2, 5, -3, 1}, {1, -4, 1, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(Hermite(c.p0, c.m0, c.p1, c.m1, 0.0f), c.p0);
    EXPECT_EQ(Hermite(c.p0, c.m0, c.p1, c.m1, 1.0f), c.p1);
  }
  EXPECT_FLOAT_EQ(Hermite(0, 0, 1, 0, 0.5f), 0.5f);     // smoothstep
  EXPECT_FLOAT_EQ(Hermite(0, 1, 1, 1, 0.3f), 0.3f);     // a line with its own slope
  EXPECT_FLOAT_EQ(Hermite(2, 4, 2, 0, 0.5f), 2.5f);     // h10(0.5) = 1/8

  const cVector p0(1, 2, 3), m0(4, -2, 0), p1(-1, 0, 5), m1(0, 3, -6);
  cVector v;
  EXPECT_EQ(HermiteVector(v, p0, m0, p1, m1, 0.0f), p0);
  EXPECT_EQ(HermiteVector(v, p0, m0, p1, m1, 1.0f), p1);
  HermiteVector(v, p0, m0, p1, m1, 0.4f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], Hermite(p0[k], m0[k], p1[k], m1[k], 0.4f));
}

TEST(MathSpline, HermiteDerivativeIsAClampedCentralDifference) {
  const cVector p0(1, 2, 3), m0(4, -2, 0), p1(-1, 0, 5), m1(0, 3, -6);
  cVector d;

  // The tangents at the ends, within the difference's error.
  EXPECT_TRUE(Near(HermiteVectorDerivative(d, p0, m0, p1, m1, 0.0f), m0, 0.02f));
  EXPECT_TRUE(Near(HermiteVectorDerivative(d, p0, m0, p1, m1, 1.0f), m1, 0.02f));

  // At 0 the window is clamped to 0 .. 0.001; inside it spans t +- 0.001.
  cVector a, b;
  HermiteVector(a, p0, m0, p1, m1, 0.0f);
  HermiteVector(b, p0, m0, p1, m1, 0.001f);
  EXPECT_EQ(HermiteVectorDerivative(d, p0, m0, p1, m1, 0.0f), (b - a) / 0.001f);
  const float t = 0.5f, ta = t - 0.001f, tb = t + 0.001f;
  HermiteVector(a, p0, m0, p1, m1, ta);
  HermiteVector(b, p0, m0, p1, m1, tb);
  EXPECT_EQ(HermiteVectorDerivative(d, p0, m0, p1, m1, t), (b - a) / (tb - ta));

  // A whole step past an end would clamp both sides together: the end's difference is used instead.
  cVector atEnd, atStart;
  HermiteVectorDerivative(atEnd, p0, m0, p1, m1, 1.0f);
  HermiteVectorDerivative(atStart, p0, m0, p1, m1, 0.0f);
  EXPECT_TRUE(Near(HermiteVectorDerivative(d, p0, m0, p1, m1, 2.0f), atEnd, 1e-3f));
  EXPECT_TRUE(Near(HermiteVectorDerivative(d, p0, m0, p1, m1, -1.0f), atStart, 1e-3f));
  EXPECT_TRUE(std::isfinite(HermiteVectorDerivative(d, p0, m0, p1, m1, 1.001f).x));
}
