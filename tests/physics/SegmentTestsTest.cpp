#include "physics/SegmentTests.h"

#include <gtest/gtest.h>

#include "kernel/Poly.h"
#include "tests/physics/PhysicsExpect.h"

namespace {
// Corners (0,0,0), (2,0,0), (0,2,0); normal (0,0,-1).
cPoly FlatTriangle() {
  cPoly t;
  t.Set(cVector(0, 0, 0), cVector(2, 0, 0), cVector(0, 2, 0));
  return t;
}

struct sSegmentCase {
  const char* name;
  cVector a, b;
  bool touches, crosses;
};

const sSegmentCase kSegmentCases[] = {
    {"through the inside", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, true, true},
    {"ends on the plane inside", {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0}, true, false},
    {"crosses on an edge", {1, 0, 1}, {1, 0, -1}, true, false},
    {"crosses at a corner", {0, 0, 1}, {0, 0, -1}, true, false},
    {"crosses beside the triangle", {3, 3, 1}, {3, 3, -1}, false, false},
    {"parallel above", {0.5f, 0.5f, 1}, {1, 0.5f, 1}, false, false},
    {"lies in the plane", {0.5f, 0.5f, 0}, {1, 0.5f, 0}, true, false},
    {"stops short of the plane", {0.5f, 0.5f, 2}, {0.5f, 0.5f, 1}, false, false},
    {"zero length inside on the plane", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, true, false},
};
}  // namespace

TEST(SegmentTests, SegmentAgainstTriangleClosedAndStrict) {
  const cPoly tri = FlatTriangle();
  for (const auto& c : kSegmentCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentTouchesTriangle(c.a, c.b, tri), c.touches);
    cVector point(9, 9, 9);
    float t = -9;
    EXPECT_EQ(SegmentCrossesPolygon(c.a, c.b, tri, point, t), c.crosses);
    cVector point2;
    float t2;
    EXPECT_EQ(SegmentCrossesTriangle(c.a, c.b, tri.normal, tri.p0, tri.p1, tri.p2, point2, t2), c.crosses);
  }
}

TEST(SegmentTests, CrossesWritesTheParameterAndPointOutsideTheTriangle) {
  const cPoly tri = FlatTriangle();
  cVector point;
  float t = -1;
  EXPECT_FALSE(SegmentCrossesPolygon(cVector(3, 3, 1), cVector(3, 3, -3), tri, point, t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_VEC_NEAR(point, cVector(3, 3, 0), 1e-6f);
}

TEST(SegmentTests, DegenerateTriangleNeverCrosses) {
  cPoly line;
  line.Set(cVector(0, 0, 0), cVector(1, 0, 0), cVector(2, 0, 0));
  ASSERT_EQ(line.normal, cVector(0, 0, 0));
  cVector point;
  float t;
  EXPECT_FALSE(SegmentCrossesPolygon(cVector(0.5f, 1, 0), cVector(0.5f, -1, 0), line, point, t));
  EXPECT_FALSE(SegmentTouchesTriangle(cVector(5, 5, 5), cVector(5, 6, 5), line));
}

TEST(SegmentTests, SegmentAgainstBox) {
  const cBox3d box(cVector(0, 0, 0), cVector(1, 1, 1));
  const struct {
    const char* name;
    cVector a, b;
    bool touches;
  } cases[] = {
      {"start inside", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, true},
      {"starts on the min corner", {0, 0, 0}, {-1, -1, -1}, true},
      {"ends on max.x from beyond", {1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, false},
      {"both below min.y", {0.5f, -1, 0.5f}, {0.7f, -2, 0.5f}, false},
      {"passes through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
      {"passes through along z", {0.5f, 0.5f, -3}, {0.5f, 0.5f, 3}, true},
      {"passes beside past a corner", {-0.1f, 2.2f, 0.5f}, {2.2f, -0.1f, 0.5f}, false},
      {"cuts a corner", {-0.5f, 1.6f, 0.5f}, {1.6f, -0.5f, 0.5f}, true},
      {"zero length outside", {2, 2, 2}, {2, 2, 2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentTouchesBox(c.a, c.b, box), c.touches);
  }
}

TEST(SegmentTests, TriangleAgainstBox) {
  const cBox3d box(cVector(0, 0, 0), cVector(1, 1, 1));
  const struct {
    const char* name;
    cVector p0, p1, p2;
    bool meets;
  } cases[] = {
      {"all corners beyond max.x", {2, 0, 0}, {3, 1, 0}, {2, 0, 1}, false},
      {"all corners below min.z", {0, 0, -2}, {1, 1, -3}, {0, 1, -2}, false},
      {"a corner inside", {0.5f, 0.5f, 0.5f}, {5, 0, 0}, {0, 5, 0}, true},
      {"large triangle through a diagonal only", {4.5f, -1.5f, -1.5f}, {-1.5f, 4.5f, -1.5f}, {-1.5f, -1.5f, 4.5f}, true},
      {"plane misses the box", {6, -1, -1}, {-1, 6, -1}, {-1, -1, 6}, false},
      {"thin triangle through an edge only", {-1, 0.5f, 0.2f}, {2, 0.5f, 0.2f}, {2, 0.5f, 0.25f}, true},
      {"collinear corners through the box", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, true},
      {"lies on the open max face", {1, 0.2f, 0.2f}, {1, 0.8f, 0.2f}, {1, 0.2f, 0.8f}, false},
      {"lies on the closed min face", {0, 0.2f, 0.2f}, {0, 0.8f, 0.2f}, {0, 0.2f, 0.8f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPoly tri;
    tri.Set(c.p0, c.p1, c.p2);
    EXPECT_EQ(TriangleIntersectsBox(tri.p0, tri.p1, tri.p2, tri.normal, box), c.meets);
  }
}

TEST(SegmentTests, ClosestLinePoints) {
  float s = 9, t = 9;
  ClosestLinePoints(cVector(0, 0, 0), cVector(1, 0, 0), cVector(0, 1, 0), cVector(1, 0, 0), s, t);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
  ClosestLinePoints(cVector(0, 0, 0), cVector(1, 0, 0), cVector(2, 1, 5), cVector(0, 0, 1), s, t);
  EXPECT_FLOAT_EQ(s, 2.0f);
  EXPECT_FLOAT_EQ(t, -5.0f);
  EXPECT_FALSE(NeverTouches());
}
