/*
 * Checks how cBox2d and cBox3d grow from points, test containment and overlap, and clip a line
 * segment. Each test builds its own boxes, and where there is a table of cases one loop runs every
 * row of it. The two types differ at the border: the 2D box holds points on all its edges, while
 * the 3D box leaves out points on its maximum faces yet still overlaps a box that only touches it
 * there.
 */
#include <gtest/gtest.h>

#include "kernel/Box.h"
#include "tests/kernel/MathExpect.h"

using test::Near;

TEST(MathBox2d, GrowsFromEmptyAndTestsEdgesInclusively) {
  cBox2d b;
  EXPECT_TRUE(b.IsEmpty());
  b.Add(3, -1);
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.xmin, 3.0f);
  EXPECT_EQ(b.xmax, 3.0f);
  EXPECT_EQ(b.ymin, -1.0f);
  EXPECT_EQ(b.ymax, -1.0f);
  b.Add(1, 2);
  b.Add(4, 0);
  EXPECT_EQ(b.xmin, 1.0f);
  EXPECT_EQ(b.xmax, 4.0f);
  EXPECT_EQ(b.ymin, -1.0f);
  EXPECT_EQ(b.ymax, 2.0f);
  // The box now spans 1..4 by -1..2, so both sides are 3 and the diameter is the diagonal, sqrt(9
  // + 9).
  EXPECT_FLOAT_EQ(b.GetDiameter(), 3.0f * std::sqrt(2.0f));
  // The next Add must start afresh: if the old bounds survived, xmin would stay 1 instead of
  // becoming 7.
  b.Invalidate();
  b.Add(7, 7);
  EXPECT_EQ(b.xmin, 7.0f);
  EXPECT_EQ(b.ymax, 7.0f);

  const cBox2d r(0, 0, 1, 1);
  struct {
    float x, y;
    bool inside;
  } points[] = {{0.5f, 0.5f, true}, {0, 0, true},     {1, 1, true},      {1, 0.5f, true},
                {1.0001f, 0.5f, false}, {0.5f, -0.0001f, false}, {2, 2, false}};
  for (const auto& p : points) EXPECT_EQ(r.IsInside(p.x, p.y), p.inside) << p.x << " " << p.y;
}

TEST(MathBox2d, OverlapAndCircle) {
  const cBox2d r(0, 0, 1, 1);
  struct {
    cBox2d other;
    bool overlap;
  } boxes[] = {
      {{0.5f, 0.5f, 2, 2}, true}, {{1, 0, 2, 1}, true},   // sharing an edge
      {{1, 1, 2, 2}, true},                               // sharing a corner
      {{-1, -1, 3, 3}, true},     {{1.1f, 0, 2, 1}, false}, {{0, -2, 1, -0.1f}, false},
  };
  for (const auto& c : boxes) {
    EXPECT_EQ(r.HasCommonArea(c.other), c.overlap) << c.other.xmin << " " << c.other.ymin;
    // Overlap must not depend on which box is asked, so each row also runs with the operands
    // swapped.
    EXPECT_EQ(c.other.HasCommonArea(r), c.overlap);
  }

  // A circle meets the box when the squared distance from its centre to the nearest box point is
  // at most the squared radius. For (1.5, 1.2) that is 0.25 + 0.04 = 0.29 > 0.25, a miss; for
  // (-0.3, 1.4) it is 0.09 + 0.16 = 0.25 <= 0.2601, a hit.
  struct {
    float x, y, radius;
    bool meets;
  } circles[] = {
      {0.5f, 0.5f, 0.1f, true}, {1.5f, 0.5f, 0.5f, true},  // touching the right edge
      {0.5f, -0.5f, 0.5f, true},                           // touching the bottom edge
      {1.5f, 1.5f, 0.7f, false},                           // corner distance^2 0.5 > 0.49
      {1.5f, 1.5f, 0.71f, true},                           // 0.5 <= 0.5041
      {1.5f, 1.2f, 0.5f, false}, {-0.3f, 1.4f, 0.51f, true}, {3, 0.5f, 1, false},
  };
  for (const auto& c : circles) EXPECT_EQ(r.HasCommonArea(c.x, c.y, c.radius), c.meets) << c.x << " " << c.y;
}

TEST(MathBox2d, BoundsAndTheValidFlag) {
  const cBox2d given(1, 2, 3, 4);  // x1, y1, x2, y2
  EXPECT_EQ(given.xmin, 1.0f);
  EXPECT_EQ(given.ymin, 2.0f);
  EXPECT_EQ(given.xmax, 3.0f);
  EXPECT_EQ(given.ymax, 4.0f);
  EXPECT_FALSE(given.IsEmpty());  // a later Add grows it
  cBox2d grown = given;
  grown.Add(0, 3);
  EXPECT_EQ(grown.xmin, 0.0f);
  // Staying at 3 shows that the copy kept its valid flag: a box taken as empty would have
  // restarted at the point, with xmax 0.
  EXPECT_EQ(grown.xmax, 3.0f);

  cBox2d set;
  set.Set(1, 2, 3, 4);
  EXPECT_TRUE(set.IsEmpty());  // Set leaves the flag alone
  EXPECT_TRUE(set.IsInside(2, 3));  // and the tests read the bounds only
}

TEST(MathBox3d, MaximumFacesAreOutside) {
  cBox3d b;
  EXPECT_TRUE(b.IsEmpty());
  b.Add(cVector(1, 2, 3));
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.min, cVector(1, 2, 3));
  EXPECT_EQ(b.max, cVector(1, 2, 3));
  EXPECT_FALSE(b.IsInside(cVector(1, 2, 3)));  // a single point holds nothing
  b.Add(cVector(0, 4, 3));
  b.Add(cVector(2, 2, 5));
  EXPECT_EQ(b.min, cVector(0, 2, 3));
  EXPECT_EQ(b.max, cVector(2, 4, 5));
  // The extents are 2 on each axis, so the diagonal is sqrt(4 + 4 + 4).
  EXPECT_FLOAT_EQ(b.GetDiameter(), std::sqrt(12.0f));

  const cBox3d u(cVector(0, 0, 0), cVector(1, 1, 1));
  EXPECT_FALSE(u.IsEmpty());
  struct {
    cVector p;
    // within_half expects the box grown by 0.5 on every side, -0.5..1.5, with the same rule that
    // the minimum counts and the maximum does not.
    bool inside, within_half;
  } points[] = {
      {{0.5f, 0.5f, 0.5f}, true, true},
      {{0, 0, 0}, true, true},          // minimum faces are inside
      {{1, 0.5f, 0.5f}, false, true},   // maximum faces are outside
      {{0.5f, 0.5f, 1}, false, true},
      {{-0.5f, 0.5f, 0.5f}, false, true},   // on the grown minimum face
      {{1.5f, 0.5f, 0.5f}, false, false},   // on the grown maximum face
      {{0.5f, 1.4f, 0.5f}, false, true},
      {{0.5f, 0.5f, -0.6f}, false, false},
  };
  for (const auto& c : points) {
    EXPECT_EQ(u.IsInside(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(u.HasCommonArea(c.p, 0.5f), c.within_half) << c.p.x << " " << c.p.y << " " << c.p.z;
  }

  cBox3d set;
  set.Set(cVector(0, 0, 0), cVector(1, 1, 1));
  EXPECT_TRUE(set.IsEmpty());
  // No expectation follows, so this only shows that the call returns.
  set.Draw(0xFFFFFFFF);
}

TEST(MathBox3d, OverlapAndFit) {
  const cBox3d u(cVector(0, 0, 0), cVector(1, 1, 1));
  struct {
    cBox3d other;
    // overlap is symmetric, but fits asks only whether other lies within u, borders included. The
    // box from -1 to 2 therefore overlaps u without fitting.
    bool overlap, fits;
  } cases[] = {
      {{{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}}, true, true},
      {{{0, 0, 0}, {1, 1, 1}}, true, true},           // the same box fits
      {{{1, 0, 0}, {2, 1, 1}}, true, false},          // sharing a face
      {{{1, 1, 1}, {2, 2, 2}}, true, false},          // sharing a corner
      {{{0.5f, 0.5f, 0.5f}, {1.5f, 1, 1}}, true, false},
      {{{-1, -1, -1}, {2, 2, 2}}, true, false},
      {{{0, 0, 1.01f}, {1, 1, 2}}, false, false},
      {{{0, -3, 0}, {1, -0.5f, 1}}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u.HasCommonArea(c.other), c.overlap) << c.other.min.x << " " << c.other.max.x;
    EXPECT_EQ(c.other.HasCommonArea(u), c.overlap);
    EXPECT_EQ(c.other.CanFitInto(u), c.fits) << c.other.min.x << " " << c.other.max.x;
  }
  const cBox3d big(cVector(-1, -1, -1), cVector(2, 2, 2));
  EXPECT_TRUE(u.CanFitInto(big));
  EXPECT_FALSE(big.CanFitInto(u));
}

TEST(MathBox3d, LineInBoxRejectsAndClipsInItsFixedOrder) {
  const cBox3d b(cVector(0, 0, 0), cVector(4, 4, 4));
  struct {
    const char* what;
    cVector a, b;
    bool hit;
    // The ends expected after the call, on a miss too. They pin the clipping order: in "beside
    // after the z clip" the first end stops at z = 0 with y still -1, so z was clipped before y.
    // Rows rejected before any clip keep their ends as given.
    cVector a_after, b_after;
  } cases[] = {
      {"inside to outside: the inner end stays", {1, 1, 1}, {6, 1, 1}, true, {1, 1, 1}, {4, 1, 1}},
      {"wholly inside", {1, 1, 1}, {3, 2, 1}, true, {1, 1, 1}, {3, 2, 1}},
      {"through on every axis", {-1, -1, -1}, {5, 5, 5}, true, {0, 0, 0}, {4, 4, 4}},
      {"clipped on z alone", {2, 2, -2}, {2, 2, 6}, true, {2, 2, 0}, {2, 2, 4}},
      {"clipped on y alone", {2, 8, 2}, {2, -4, 2}, true, {2, 4, 2}, {2, 0, 2}},
      {"both at the maximum x face", {4, 1, 1}, {4, 3, 3}, false, {4, 1, 1}, {4, 3, 3}},
      {"both below the minimum z", {1, 1, -1}, {3, 3, -0.5f}, false, {1, 1, -1}, {3, 3, -0.5f}},
      {"on the minimum face", {0, 1, 1}, {0, 3, 3}, true, {0, 1, 1}, {0, 3, 3}},
      // Beside the box on y and z once clipped to its x range: rejected at the y-z test after the x clip.
      {"beside after the x clip", {7, 5, -4}, {-3, -3, 0}, false, {4, 2.6f, -2.8f}, {0, -0.6f, -1.2f}},
      // Rejected at the x-y test after the z clip.
      {"beside after the z clip", {0, -3, -1}, {-4, 1, 1}, false, {-2, -1, 0}, {-4, 1, 1}},
      // Rejected at the x-z test after the y clip.
      {"beside after the y clip", {0, 5, 4}, {-3, 0, 2}, false, {-0.6f, 4, 3.6f}, {-3, 0, 2}},
  };
  for (const auto& c : cases) {
    // LineInBox writes the clipped ends back into its arguments, so it gets copies and the table
    // row stays intact. The second is named e because b is the box here.
    cVector a = c.a, e = c.b;
    EXPECT_EQ(b.LineInBox(a, e), c.hit) << c.what;
    // Clipped coordinates are interpolated, such as 5 - 0.3 * 8 = 2.6, and may round, hence a
    // tolerance.
    EXPECT_TRUE(Near(a, c.a_after, 1e-5f)) << c.what;
    EXPECT_TRUE(Near(e, c.b_after, 1e-5f)) << c.what;
  }
}
