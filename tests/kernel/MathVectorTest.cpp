#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/Plane.h"
#include "kernel/Poly.h"
#include "kernel/Vector.h"
#include "tests/kernel/MathExpect.h"

using test::Near;

namespace {

const cVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
constexpr float kHalfPi = 1.5707964f;

}  // namespace

TEST(MathVector, OperatorMeanings) {
  const cVector a(1, 2, 3), b(4, 5, 6);
  struct {
    const char* what;
    cVector got, want;
  } cases[] = {
      {"+", a + b, {5, 7, 9}},
      {"-", a - b, {-3, -3, -3}},
      {"* float", a * 2.0f, {2, 4, 6}},
      {"* vector is component-wise", a * b, {4, 10, 18}},
      {"/ float", a / 2.0f, {0.5f, 1, 1.5f}},
      {"unary -", -a, {-1, -2, -3}},
      {"% is the cross product", a % b, {-3, 6, -3}},
      {"X % Y = Z", X % Y, Z},
      {"Y % X = -Z", Y % X, -Z},
      {"|| is the part along a unit vector", a || Y, {0, 2, 0}},
      {"^ is the part across a unit vector", a ^ Y, {1, 0, 3}},
      {"|| with a non-unit vector scales by its squared length", a || Y * 2.0f, {0, 8, 0}},
      {"^ with a non-unit vector", a ^ Y * 2.0f, {1, -6, 3}},
      {"~ normalises", ~cVector(0, 3, 4), {0, 0.6f, 0.8f}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  cVector v = a;
  v += b;
  EXPECT_EQ(v, cVector(5, 7, 9));
  v -= b;
  EXPECT_EQ(v, a);
  v *= 3.0f;
  EXPECT_EQ(v, cVector(3, 6, 9));
  v %= b;  // (3,6,9) x (4,5,6)
  EXPECT_EQ(v, cVector(-9, 18, -9));
  v = a;
  v.Crossproduct(&b);
  EXPECT_EQ(v, a % b);
  v = a;
  v ^= Y;
  EXPECT_EQ(v, cVector(1, 0, 3));
  EXPECT_EQ(a.Dotproduct(b), 32.0f);
  EXPECT_EQ(a.Dotproduct(&b), 32.0f);
  EXPECT_EQ(a.SqrLen(), 14.0f);
  EXPECT_FLOAT_EQ(a.Len(), std::sqrt(14.0f));
}

TEST(MathVector, IndexEqualityAndSet) {
  cVector v(7, 8, 9);
  EXPECT_EQ(v[0], 7.0f);
  EXPECT_EQ(v[1], 8.0f);
  EXPECT_EQ(v[2], 9.0f);
  v[1] = -1.0f;
  EXPECT_EQ(v.y, -1.0f);
  v.Set(1, 2, 3);
  EXPECT_TRUE(v == cVector(1, 2, 3));
  EXPECT_TRUE(v != cVector(1, 2, 3.0001f));
  EXPECT_FALSE(cVector(0.0f, 0, 0) != cVector(-0.0f, 0, 0));  // exact float equality: 0 == -0
}

TEST(MathVector, DivideInPlaceMultipliesByTheReciprocal) {
  // 5 * (1/3) and 5 / 3 round differently in float: /= is the former, / the latter.
  cVector in_place(5, 5, 5);
  in_place /= 3.0f;
  const cVector divided = cVector(5, 5, 5) / 3.0f;
  EXPECT_EQ(in_place.x, 5.0f * (1.0f / 3.0f));
  EXPECT_EQ(divided.x, 5.0f / 3.0f);
  EXPECT_NE(in_place.x, divided.x);

  // No guard: a division by zero gives non-finite components.
  cVector v(1, 2, 3);
  v /= 0.0f;
  EXPECT_TRUE(std::isinf(v.x));
  EXPECT_TRUE(std::isinf((cVector(1, 2, 3) / 0.0f).z));
}

TEST(MathVector, NormalisationThresholds) {
  struct {
    cVector in;
    float norm_returns;
    cVector after_norm, tilde;
  } cases[] = {
      {{0, 0, 0}, 0.0f, {0, 0, 0}, {0, 0, 0}},
      {{1e-11f, 0, 0}, 1e-11f, {0, 0, 0}, {0, 0, 0}},
      // A length of exactly 1e-10: Norm keeps it, operator~ drops it.
      {{1e-10f, 0, 0}, 1e-10f, {1, 0, 0}, {0, 0, 0}},
      {{2e-10f, 0, 0}, 2e-10f, {1, 0, 0}, {1, 0, 0}},
      {{0, -3, 4}, 5.0f, {0, -0.6f, 0.8f}, {0, -0.6f, 0.8f}},
  };
  for (const auto& c : cases) {
    cVector v = c.in;
    EXPECT_FLOAT_EQ(v.Norm(), c.norm_returns) << c.in.x;
    EXPECT_TRUE(Near(v, c.after_norm)) << c.in.x;
    EXPECT_TRUE(Near(~c.in, c.tilde)) << c.in.x;
  }
}

TEST(MathVector, SplitScaleAndTurnAboutAnAxis) {
  const cVector a(1, 2, 3);
  cVector along, across;
  a.PMbont(Z, along, across);
  EXPECT_EQ(along, cVector(0, 0, 3));
  EXPECT_EQ(across, cVector(1, 2, 0));
  cVector self = a;
  self.PMbont(Z, self, across);  // outputs may alias the vector
  EXPECT_EQ(self, cVector(0, 0, 3));
  EXPECT_EQ(across, cVector(1, 2, 0));

  cVector s = a;
  s.Scale(Y, 3.0f);
  EXPECT_EQ(s, cVector(1, 6, 3));

  // Forgat turns by -angle: a quarter turn about Z takes X to -Y (Zrotate(90) takes it to +Y).
  struct {
    cVector v, axis;
    float angle;
    cVector want;
  } turns[] = {
      {X, Z, kHalfPi, {0, -1, 0}},
      {Y, Z, kHalfPi, {1, 0, 0}},
      {Y, X, kHalfPi, {0, 0, -1}},
      {Z, Y, kHalfPi, {-1, 0, 0}},
      {X, Z, -kHalfPi, {0, 1, 0}},
      {{1, 2, 3}, Z, 3.1415927f, {-1, -2, 3}},
      {{0, 0, 5}, Z, 1.0f, {0, 0, 5}},  // along the axis: unchanged
  };
  for (const auto& t : turns) {
    cVector v = t.v;
    v.Forgat(t.axis, t.angle);
    EXPECT_TRUE(Near(v, t.want)) << t.v.x << " " << t.v.y << " " << t.v.z << " by " << t.angle;
  }
}

TEST(MathVector, TransformsByAMatrix) {
  cMatrix m = test::Cells({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
  cVector p(1, 1, 1);
  p.Rotate(m);
  EXPECT_EQ(p, cVector(3, 4, 5));

  cVector d(1, 1, 1);
  d.Rotate_w0(m);
  EXPECT_EQ(d, cVector(2, 2, 2));

  cVector q(5, 5, 5);
  q.Rotate(m, cVector(4, 4, 4));  // the pivot is taken off and not added back
  EXPECT_EQ(q, cVector(3, 4, 5));

  cVector h(2, 4, 6);
  h.HackRotate(m);  // by the inverse, as a direction
  EXPECT_TRUE(Near(h, cVector(1, 2, 3)));

  cVector w(1, 2, 3);
  EXPECT_EQ(w.Rotate_w1(test::Identity()), 1.0f);
  EXPECT_EQ(w, cVector(1, 2, 3));

  // A projective matrix: w comes back undivided.
  cMatrix proj = test::Identity();
  proj.m[11] = 1.0f;
  proj.m[15] = 0.0f;
  cVector pw(1, 2, 7);
  EXPECT_EQ(pw.Rotate_w1(proj), 7.0f);
  EXPECT_EQ(pw, cVector(1, 2, 7));

  // Row vectors: the image of X is row 0.
  cMatrix rz;
  rz.Zrotate(90);
  cVector x = X;
  x.Rotate_w0(rz);
  EXPECT_TRUE(Near(x, Y));
}

TEST(MathPlane, FromThreePoints) {
  cPlane pl;
  EXPECT_FLOAT_EQ(pl.SetFromThreePoints({0, 0, 5}, {2, 0, 5}, {2, 2, 5}), 4.0f);  // twice the area
  EXPECT_TRUE(Near(pl.normal, Z));
  EXPECT_FLOAT_EQ(pl.d, -5.0f);
  EXPECT_FLOAT_EQ(pl.DistanceToPoint({9, 9, 7}), 2.0f);
  EXPECT_FLOAT_EQ(pl.DistanceToPoint({0, 0, 3}), -2.0f);

  // The other winding flips the normal.
  pl.SetFromThreePoints({0, 0, 5}, {2, 2, 5}, {2, 0, 5});
  EXPECT_TRUE(Near(pl.normal, -Z));
  EXPECT_FLOAT_EQ(pl.d, 5.0f);

  struct {
    cVector p1, p2;
    bool plane;
  } degenerate[] = {
      {{1, 1, 1}, {2, 2, 2}, false},            // collinear
      {{0.0009f, 0, 0}, {0, 1, 0}, false},      // squared cross 8.1e-7 < 1e-6
      {{0.0011f, 0, 0}, {0, 1, 0}, true},       // 1.21e-6
  };
  for (const auto& c : degenerate) {
    cPlane q(cVector(9, 9, 9), 9.0f);
    const float len = q.SetFromThreePoints({0, 0, 0}, c.p1, c.p2);
    if (c.plane) {
      EXPECT_FLOAT_EQ(len, c.p1.x);
      EXPECT_TRUE(Near(q.normal, Z));
    } else {
      EXPECT_EQ(len, 0.0f);
      EXPECT_EQ(q.normal, cVector(0, 0, 0));
      EXPECT_EQ(q.d, 0.0f);
    }
  }

  cPlane s;
  s.Set(0, 1, 0, -2);
  EXPECT_EQ(s.DistanceToPoint({5, 3, 5}), 1.0f);
}

TEST(MathPoly, FaceNormalIsOppositeToThePlaneNormal) {
  const cVector p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0);
  cPoly tri;
  tri.Set(p0, p1, p2);
  cPlane pl;
  pl.SetFromThreePoints(p0, p1, p2);
  EXPECT_TRUE(Near(tri.normal, cVector(0, 0, -1)));
  EXPECT_TRUE(Near(pl.normal, cVector(0, 0, 1)));

  // Edge normals lie in the plane and point into the triangle.
  EXPECT_TRUE(Near(tri.edgeNormal[0], cVector(0, 1, 0)));
  EXPECT_TRUE(Near(tri.edgeNormal[1], cVector(-1, 0, 0)));
  EXPECT_TRUE(Near(tri.edgeNormal[2], cVector(0.70710677f, -0.70710677f, 0)));
}

TEST(MathPoly, WhichNormalsEachOperationComputes) {
  const cVector p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0);
  const cVector marker(7, 7, 7);

  cPoly corners_only(p0, p1, p2);
  EXPECT_EQ(corners_only.p2, p2);

  cPoly face;
  face.p0 = p0;
  face.p1 = p1;
  face.p2 = p2;
  face.edgeNormal[0] = face.edgeNormal[1] = face.edgeNormal[2] = marker;
  face.CalcNormal();
  EXPECT_TRUE(Near(face.normal, cVector(0, 0, -1)));
  EXPECT_EQ(face.edgeNormal[1], marker);
  face.CalcAllNormals();
  EXPECT_TRUE(Near(face.edgeNormal[1], cVector(-1, 0, 0)));

  // Resize moves the corners and the face normal only.
  cPoly moved;
  moved.Set(p0, p1, p2);
  moved.edgeNormal[0] = marker;
  cMatrix turn;
  turn.Xrotate(90);  // takes Z to -Y
  turn.Translate(cVector(0, 0, 10));
  moved.Resize(turn);
  EXPECT_TRUE(Near(moved.p2, cVector(1, 0, 11)));
  EXPECT_TRUE(Near(moved.normal, cVector(0, 1, 0)));
  EXPECT_EQ(moved.edgeNormal[0], marker);

  // A degenerate triangle gets the zero normal, never NaN.
  cPoly flat;
  flat.Set(p0, p1, cVector(2, 0, 0));
  EXPECT_EQ(flat.normal, cVector(0, 0, 0));
}

TEST(MathPoly, IsInsideIsStrictAndWindingFree) {
  cPoly cw, ccw;
  cw.Set({0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  ccw.Set({0, 0, 0}, {1, 1, 0}, {1, 0, 0});
  struct {
    cVector p;
    bool inside;
  } cases[] = {
      {{0.75f, 0.25f, 0}, true},
      {{0.75f, 0.25f, 5}, true},  // projected into the plane
      {{0, 0, 0}, false},         // corner
      {{1, 1, 0}, false},         // corner
      {{0.5f, 0, 0}, false},      // on an edge
      {{1, 0.5f, 0}, false},      // on an edge
      {{0.5f, 0.5f, 0}, false},   // on the diagonal edge
      {{0.25f, 0.75f, 0}, false},
      {{2, 0, 0}, false},         // on an edge's line, outside
      {{-1, 0.5f, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cw.IsInside(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(ccw.IsInside(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

TEST(MathPoly, IsInsideProjectsAlongTheDominantNormalAxis) {
  // Off-plane points show which two coordinates were kept.
  struct {
    const char* what;
    cVector p0, p1, p2, p;
    bool inside;
  } cases[] = {
      // Normal (0.6, 0, 0.8): |x| > 0.57735026 wins although z is larger, so (y, z) are kept.
      {"x first", {0, 0, 0}, {0, 1, 0}, {4, 0, -3}, {100, 0.2f, -0.5f}, true},
      {"x first, outside in (y, z)", {0, 0, 0}, {0, 1, 0}, {4, 0, -3}, {0.1f, 0.2f, 0.5f}, false},
      // Normal along z: (x, y) are kept.
      {"z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, -50}, true},
      // Normal along y: (x, z) are kept.
      {"y", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.2f, 50, 0.2f}, true},
      // Normal (0, 0.8, 0.6): no component above 0.57735026 but z, so (x, y) are kept.
      {"z over y", {0, 0, 0}, {1, 0, 0}, {0, 3, -4}, {0.2f, 0.5f, 100}, true},
      // Normal (0.5, 0.7071, 0.5): none dominant, (x, z) are kept.
      {"neither", {0, 0, 0}, {1.4142135f, -1, 0}, {0, -1, 1.4142135f}, {0.3f, -100, 0.3f}, true},
  };
  for (const auto& c : cases) {
    cPoly tri;
    tri.Set(c.p0, c.p1, c.p2);
    EXPECT_EQ(tri.IsInside(c.p), c.inside) << c.what;
  }
}
