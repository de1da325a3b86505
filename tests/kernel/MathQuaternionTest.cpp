#include <gtest/gtest.h>

#include <cmath>

#include "kernel/Quaternion.h"
#include "tests/kernel/MathExpect.h"

using test::Near;

namespace {

const cVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

cQuaternion AxisAngle(const cVector& axis, float degrees) {
  cQuaternion q;
  q.AxisAngleToQuaternion(axis, degrees * DEG_TO_RAD);
  return q;
}

cQuaternion FromMatrix(const cMatrix& m) {
  cQuaternion q(9, 9, 9, 9);
  q.ToQuaternion(m);
  return q;
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const cQuaternion& got, const cQuaternion& want) {
  if (Near(got, want)) return ::testing::AssertionSuccess();
  return Near(got, -want);
}

}  // namespace

TEST(MathQuaternion, ValueBasics) {
  const cQuaternion id;
  EXPECT_EQ(id, cQuaternion(0, 0, 0, 1));
  cQuaternion q(1, 2, 3, 4);
  EXPECT_EQ(q.x, 1.0f);
  EXPECT_EQ(q.w, 4.0f);
  q.Identity();
  EXPECT_EQ(q, id);

  const cQuaternion a(1, 2, 3, 4), b(5, 6, 7, 8);
  EXPECT_EQ(a + b, cQuaternion(6, 8, 10, 12));
  EXPECT_EQ(b - a, cQuaternion(4, 4, 4, 4));
  EXPECT_EQ(-a, cQuaternion(-1, -2, -3, -4));
  EXPECT_EQ(+a, a);
  EXPECT_EQ(a * 2.0f, cQuaternion(2, 4, 6, 8));
  EXPECT_NE(a, b);
  cQuaternion c = a;
  c += b;
  c -= a;
  EXPECT_EQ(c, b);
  c *= 0.5f;
  EXPECT_EQ(c, cQuaternion(2.5f, 3, 3.5f, 4));
  c /= 0.5f;
  EXPECT_EQ(c, b);
  // operator/ multiplies by the reciprocal, operator/= divides.
  EXPECT_EQ((cQuaternion(5, 5, 5, 5) / 3.0f).x, 5.0f * (1.0f / 3.0f));
  cQuaternion d(5, 5, 5, 5);
  d /= 3.0f;
  EXPECT_EQ(d.x, 5.0f / 3.0f);

  EXPECT_EQ(QuaternionDot(a, b), 70.0f);
  EXPECT_FLOAT_EQ(a.Length(), std::sqrt(30.0f));
  cQuaternion n(0, 3, 0, 4);
  EXPECT_FLOAT_EQ(n.Normalize(), 5.0f);
  EXPECT_TRUE(Near(n, cQuaternion(0, 0.6f, 0, 0.8f)));
  cQuaternion zero(0, 0, 0, 0);
  EXPECT_EQ(zero.Normalize(), 0.0f);
  EXPECT_EQ(zero, cQuaternion(0, 0, 0, 0));  // stays zero, not NaN
}

TEST(MathQuaternion, ProductTable) {
  const cQuaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one;
  struct {
    cQuaternion a, b, want;
  } cases[] = {
      {i, j, k},   {j, k, i},   {k, i, j},  {j, i, -k}, {k, j, -i},
      {i, k, -j},  {i, i, -one}, {one, k, k}, {{1, 2, 3, 4}, {5, 6, 7, 8}, {24, 48, 48, -6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a * c.b, c.want);
    cQuaternion in_place = c.a;
    in_place *= c.b;
    EXPECT_EQ(in_place, c.want);
  }
}

TEST(MathQuaternion, MatrixConventions) {
  // An axis-angle quaternion's matrix is the axis rotation of cMatrix with the same angle.
  struct {
    cVector axis;
    void (cMatrix::*rotate)(float);
  } axes[] = {{X, &cMatrix::Xrotate}, {Y, &cMatrix::Yrotate}, {Z, &cMatrix::Zrotate}};
  for (const auto& a : axes) {
    for (float deg : {30.0f, 90.0f, -120.0f}) {
      cMatrix want;
      (want.*a.rotate)(deg);
      EXPECT_TRUE(Near(AxisAngle(a.axis, deg).ToMatrix(), want)) << deg;
    }
  }

  // ToMatrix leaves the translation zero and cell 15 one.
  const cMatrix m = cQuaternion(0.1f, 0.2f, 0.3f, 0.9f).ToMatrix();
  for (int cell : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m.m[cell], 0.0f) << cell;
  EXPECT_EQ(m.m[15], 1.0f);

  // With row vectors, (a * b).ToMatrix() applies b first, then a.
  const cQuaternion a = AxisAngle(X, 30), b = AxisAngle(Y, 70);
  cMatrix ba = b.ToMatrix();
  ba.Concat(a.ToMatrix());
  EXPECT_TRUE(Near((a * b).ToMatrix(), ba));
}

TEST(MathQuaternion, MatrixRoundTripCoversEveryBranch) {
  const cQuaternion cases[] = {
      cQuaternion(),                                // zero angle
      AxisAngle(Z, 40),                             // positive trace
      AxisAngle(X, 180),                            // largest diagonal: x
      AxisAngle(Y, 180),                            // y
      AxisAngle(Z, 180),                            // z
      AxisAngle(~cVector(1, 1, 1), 170),            // near half turn about a diagonal
      AxisAngle(~cVector(0.2f, -0.9f, 0.4f), 200),  // w < 0
      AxisAngle(~cVector(-1, 2, 3), -75),
  };
  for (const cQuaternion& q : cases) {
    EXPECT_TRUE(SameRotation(FromMatrix(q.ToMatrix()), q)) << q.x << " " << q.y << " " << q.z << " " << q.w;
  }
  EXPECT_EQ(FromMatrix(test::Identity()), cQuaternion(0, 0, 0, 1));

  // The 3x3 part only: a translation is ignored; and the result comes out normalised.
  cMatrix moved = AxisAngle(Y, 25).ToMatrix();
  moved.SetTranslate(cVector(5, 6, 7));
  EXPECT_TRUE(SameRotation(FromMatrix(moved), AxisAngle(Y, 25)));
  EXPECT_NEAR(FromMatrix(moved).Length(), 1.0f, 1e-6f);
}

TEST(MathQuaternion, EulerAnglesAreDegreesXThenYThenZ) {
  const struct {
    cVector degrees;
    cQuaternion want;
  } single[] = {
      {{90, 0, 0}, AxisAngle(X, 90)},
      {{0, 90, 0}, AxisAngle(Y, 90)},
      {{0, 0, 90}, AxisAngle(Z, 90)},
      {{0, 0, 0}, cQuaternion()},
  };
  for (const auto& s : single) {
    cQuaternion q;
    q.EulerToQuaternion(s.degrees);
    EXPECT_TRUE(Near(q, s.want));
  }

  // Combined: the matrix turns about X, then Y, then Z; cMatrix::Rotate turns Z, X, Y and is a different
  // rotation for the same angles.
  const cVector angles(30, 40, 50);
  cQuaternion q;
  q.EulerToQuaternion(angles);
  EXPECT_TRUE(Near(q, AxisAngle(Z, 50) * AxisAngle(Y, 40) * AxisAngle(X, 30)));
  cMatrix xyz;
  xyz.Xrotate(30);
  cMatrix step;
  step.Yrotate(40);
  xyz.Concat(step);
  step.Zrotate(50);
  xyz.Concat(step);
  EXPECT_TRUE(Near(q.ToMatrix(), xyz));
  cMatrix zxy;
  zxy.Rotate(angles);
  EXPECT_FALSE(Near(q.ToMatrix(), zxy, 1e-2f));
}

TEST(MathQuaternion, AxisAngleTakesRadiansAndGivesDegrees) {
  cQuaternion q;
  q.AxisAngleToQuaternion(Z, 1.5707964f);
  EXPECT_TRUE(Near(q, cQuaternion(0, 0, 0.70710677f, 0.70710677f)));
  const cQuaternion back = q.QuaternionToAxisAngle();
  EXPECT_TRUE(Near(cVector(back.x, back.y, back.z), Z));
  EXPECT_NEAR(back.w, 90.0f, 1e-3f);  // degrees: feeding it back needs a conversion

  const cQuaternion odd = AxisAngle(~cVector(1, -2, 2), 123).QuaternionToAxisAngle();
  EXPECT_TRUE(Near(cVector(odd.x, odd.y, odd.z), ~cVector(1, -2, 2)));
  EXPECT_NEAR(odd.w, 123.0f, 1e-3f);

  // No rotation: angle 0 and a usable axis rather than a division by zero.
  const cQuaternion none = cQuaternion().QuaternionToAxisAngle();
  EXPECT_EQ(none.w, 0.0f);
  EXPECT_EQ(cVector(none.x, none.y, none.z), X);
  // w rounded just past 1 still gives angle 0.
  EXPECT_EQ(cQuaternion(0, 0, 0, 1.0000001f).QuaternionToAxisAngle().w, 0.0f);
}

TEST(MathQuaternion, SlerpTakesTheShortArcUnnormalised) {
  const cQuaternion from = AxisAngle(Z, 0), to = AxisAngle(Z, 90);
  cQuaternion r;
  EXPECT_TRUE(Near(QuaternionSlerp(r, from, to, 0.0f), from));
  EXPECT_TRUE(Near(QuaternionSlerp(r, from, to, 1.0f), to));
  EXPECT_TRUE(Near(QuaternionSlerp(r, from, to, 0.5f), AxisAngle(Z, 45)));
  EXPECT_TRUE(Near(QuaternionSlerp(r, from, to, 0.25f), AxisAngle(Z, 22.5f)));
  EXPECT_EQ(&QuaternionSlerp(r, from, to, 0.5f), &r);

  // -to is the same rotation: the shorter arc gives the same path.
  EXPECT_TRUE(Near(QuaternionSlerp(r, from, -to, 0.5f), AxisAngle(Z, 45)));

  // q and -q: flipped, then equal; the linear weights give q.
  const cQuaternion q = AxisAngle(~cVector(1, 2, 3), 60);
  EXPECT_TRUE(Near(QuaternionSlerp(r, q, -q, 0.5f), q));

  // Nearly equal inputs blend linearly and the result is not normalised.
  const cQuaternion a(0, 0, 0, 1), b(0, 0, 0, 1.0000001f);
  QuaternionSlerp(r, cQuaternion(0, 0, 0, 2), cQuaternion(0, 0, 0, 2), 0.5f);
  EXPECT_EQ(r, cQuaternion(0, 0, 0, 2));
  EXPECT_TRUE(Near(QuaternionSlerp(r, a, b, 0.5f), a));

  // The result may be the first input.
  cQuaternion self = from;
  QuaternionSlerp(self, self, to, 0.5f);
  EXPECT_TRUE(Near(self, AxisAngle(Z, 45)));
}
