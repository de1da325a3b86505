#include <gtest/gtest.h>

#include <cmath>

#include "kernel/Matrix.h"
#include "tests/kernel/MathExpect.h"

using test::Cells;
using test::Identity;
using test::Near;

namespace {

const cVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

cVector Point(cVector v, const cMatrix& m) {
  v.Rotate(m);
  return v;
}

cMatrix Rotation(float ax, float ay, float az) {
  cMatrix m;
  m.Rotate(ax, ay, az);
  return m;
}

}  // namespace

TEST(MathMatrix, AxisRotationCellLayouts) {
  const float c = std::cos(30 * DEG_TO_RAD), s = std::sin(30 * DEG_TO_RAD);
  cMatrix m;
  m.Xrotate(30);
  EXPECT_TRUE(Near(m, Cells({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1})));
  m.Yrotate(30);
  EXPECT_TRUE(Near(m, Cells({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1})));
  m.Zrotate(30);
  EXPECT_TRUE(Near(m, Cells({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})));

  // Each starts from the identity: a translation held before is gone.
  m.SetTranslate(cVector(1, 2, 3));
  m.Xrotate(0);
  EXPECT_TRUE(Near(m, Identity(), 0.0f));

  // Quarter turns of the row vector.
  struct {
    void (cMatrix::*rotate)(float);
    cVector in, out;
  } quarter[] = {
      {&cMatrix::Xrotate, Y, Z}, {&cMatrix::Xrotate, Z, -Y}, {&cMatrix::Yrotate, X, -Z},
      {&cMatrix::Yrotate, Z, X}, {&cMatrix::Zrotate, X, Y},  {&cMatrix::Zrotate, Y, -X},
  };
  for (const auto& q : quarter) {
    cMatrix r;
    (r.*q.rotate)(90);
    EXPECT_TRUE(Near(Point(q.in, r), q.out)) << q.in.x << q.in.y << q.in.z;
  }
  // Degrees go through the single-precision factor.
  m.Zrotate(57.29578f);
  EXPECT_FLOAT_EQ(m.m[0], std::cos(57.29578f * 0.017453292f));
}

TEST(MathMatrix, RotateIsZThenXThenY) {
  struct {
    float ax, ay, az;
    cVector in, out;
  } cases[] = {
      {90, 0, 90, X, Z},   // Z takes X to Y, then X takes Y to Z
      {90, 90, 0, Y, X},   // X takes Y to Z, then Y takes Z to X
      {0, 90, 90, X, Y},   // Z takes X to Y, Y leaves it
      {90, 90, 90, X, X},  // X -> Y -> Z -> X
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Near(Point(c.in, Rotation(c.ax, c.ay, c.az)), c.out)) << c.ax << " " << c.ay << " " << c.az;
  }

  cMatrix z, x, y;
  z.Zrotate(50);
  x.Xrotate(30);
  y.Yrotate(40);
  EXPECT_TRUE(Near(Rotation(30, 40, 50), test::Product(test::Product(z, x), y)));
  cMatrix byVector;
  byVector.Rotate(cVector(30, 40, 50));
  EXPECT_TRUE(Near(byVector, Rotation(30, 40, 50), 0.0f));

  cMatrix held = Identity();
  held.SetTranslate(cVector(4, 5, 6));
  held.Rotate(0, 0, 0);
  EXPECT_TRUE(Near(held, Identity(), 0.0f));
}

TEST(MathMatrix, RotateByAxisTurnsTheAxisRowsOnly) {
  cMatrix m = Cells({1, 0, 0, 0.5f, 0, 1, 0, 0.25f, 0, 0, 1, 0.125f, 7, 8, 9, 1});
  m.RotateByAxis(Z, 1.5707964f);  // by -angle, as cVector::Forgat
  EXPECT_TRUE(Near(m, Cells({0, -1, 0, 0.5f, 1, 0, 0, 0.25f, 0, 0, 1, 0.125f, 7, 8, 9, 1})));
}

TEST(MathMatrix, ConcatAppliesThisFirst) {
  cMatrix move = Identity();
  move.SetTranslate(cVector(1, 0, 0));
  cMatrix turn;
  turn.Zrotate(90);

  cMatrix a = move;
  a.Concat(turn);  // move, then turn
  EXPECT_TRUE(Near(Point(cVector(0, 0, 0), a), Y));
  cMatrix b = turn;
  b.Concat(move);  // turn, then move
  EXPECT_TRUE(Near(Point(cVector(0, 0, 0), b), X));

  const cMatrix general = Cells({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  cMatrix square = general;
  square.Concat(square);  // the argument is this matrix
  EXPECT_TRUE(Near(square, test::Product(general, general), 0.0f));
}

TEST(MathMatrix, InvertGeneralMatrices) {
  const cMatrix scaled = Cells({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
  EXPECT_TRUE(Near(scaled.Invert(), Cells({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -1.5f, 1})));
  EXPECT_EQ(scaled.m[0], 2.0f);  // unchanged

  cMatrix placed = Rotation(30, 40, 50);
  placed.Scale(cVector(2, 3, 0.5f));  // the diagonal only: a shear
  placed.SetTranslate(cVector(-4, 5, 6));
  cMatrix projective = Identity();
  projective.m[10] = 2.0f;
  projective.m[11] = 1.0f;
  projective.m[14] = -3.0f;
  projective.m[15] = 0.0f;
  // A zero in the first pivot position forces a row exchange.
  const cMatrix permuted = Cells({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0});
  const cMatrix general = Cells({4, 7, 2, 3, 0, 5, -1, 2, 3, 1, 8, 0, 2, -2, 1, 6});

  for (const cMatrix& m : {placed, projective, permuted, general}) {
    const cMatrix inv = m.Invert();
    EXPECT_TRUE(Near(test::Product(m, inv), Identity(), 1e-5f));
    EXPECT_TRUE(Near(test::Product(inv, m), Identity(), 1e-5f));
  }
  EXPECT_TRUE(Near(permuted.Invert(), permuted, 0.0f));  // its own inverse
}

TEST(MathMatrix, InvertSingularFallsBackToTheRigidInverse) {
  const float c = 0.8f, s = 0.6f;
  struct {
    const char* what;
    cMatrix m;
  } cases[] = {
      {"flattened z row", Cells({c, s, 0, 0, -s, c, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1})},
      {"zero x scale", Cells({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
      {"projective column", Cells({1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})},
  };
  for (const auto& k : cases) {
    const cMatrix& m = k.m;
    const cMatrix inv = m.Invert();
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 3; ++col) EXPECT_EQ(inv.m[r * 4 + col], m.m[col * 4 + r]) << k.what;
      EXPECT_EQ(inv.m[r * 4 + 3], -m.m[r * 4 + 3]) << k.what;
    }
    EXPECT_EQ(inv.m[15], 1.0f) << k.what;
    // The translation is carried back through the transposed rotation: -t . row r.
    const cVector t = m.GetTranslate();
    EXPECT_TRUE(Near(inv.GetTranslate(),
                     cVector(-t.Dotproduct(m.Row(0)), -t.Dotproduct(m.Row(1)), -t.Dotproduct(m.Row(2)))))
        << k.what;
  }
}

TEST(MathMatrix, ExtractConstructAndTheDiagonalScales) {
  cMatrix m = Rotation(10, 20, 30);
  m.Construct(m.Row(0), m.Row(1), m.Row(2), cVector(2, 3, 4));
  m.SetTranslate(cVector(7, 8, 9));
  cVector x, y, z, scale;
  m.Extract(x, y, z, scale);
  EXPECT_TRUE(Near(scale, cVector(2, 3, 4)));
  const cMatrix r = Rotation(10, 20, 30);
  EXPECT_TRUE(Near(x, r.Row(0)));
  EXPECT_TRUE(Near(z, r.Row(2)));

  // Construct writes the three axis rows only.
  cMatrix c = Cells({0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 1, 2, 3, 4});
  c.Construct(X, Y, Z, cVector(2, 3, 4));
  EXPECT_TRUE(Near(c, Cells({2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7, 1, 2, 3, 4}), 0.0f));

  // A zero row extracts as the zero vector with length 0.
  cMatrix flat = Identity();
  flat.SetRow(1, cVector(0, 0, 0));
  flat.Extract(x, y, z, scale);
  EXPECT_EQ(y, cVector(0, 0, 0));
  EXPECT_EQ(scale, cVector(1, 0, 1));

  // Scale and SetScale touch cells 0, 5, 10 and 15 only: a rotated matrix is not scaled row by row.
  cMatrix d = Cells({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0});
  d.Scale(2.0f);
  EXPECT_TRUE(Near(d, Cells({2, 2, 3, 0, 4, 10, 6, 0, 7, 8, 18, 0, 10, 11, 12, 1}), 0.0f));
  d.Scale(cVector(0.5f, 1, 2));
  EXPECT_TRUE(Near(d, Cells({1, 2, 3, 0, 4, 10, 6, 0, 7, 8, 36, 0, 10, 11, 12, 1}), 0.0f));
  d.m[15] = 0.0f;
  d.SetScale(3.0f);
  EXPECT_TRUE(Near(d, Cells({3, 2, 3, 0, 4, 3, 6, 0, 7, 8, 3, 0, 10, 11, 12, 1}), 0.0f));
  d.SetScale(cVector(1, 2, 3));
  EXPECT_TRUE(Near(d, Cells({1, 2, 3, 0, 4, 2, 6, 0, 7, 8, 3, 0, 10, 11, 12, 1}), 0.0f));
}

TEST(MathMatrix, TranslationTransposeAndCells) {
  cMatrix m = Identity();
  m.Translate(cVector(1, 2, 3));
  m.Translate(cVector(1, 1, 1));
  EXPECT_EQ(m.GetTranslate(), cVector(2, 3, 4));
  m.SetTranslate(cVector(-1, 0, 1));
  EXPECT_EQ(m.GetTranslate(), cVector(-1, 0, 1));
  EXPECT_EQ(m.m[12], -1.0f);
  EXPECT_EQ(m.m[14], 1.0f);

  cMatrix t = Cells({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  t.Transpose();
  EXPECT_TRUE(Near(t, Cells({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}), 0.0f));
}
