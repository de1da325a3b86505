/*
 * Checks the segment, triangle and box tests on shapes small enough to work out by hand, above all
 * where a point lies on a border. Most tests loop over a table of named cases, and SCOPED_TRACE
 * puts the case's name into a failure. The border rules differ by function: a triangle has a
 * closed and a strict test, a box keeps its min faces but not its max faces, and a shared edge
 * belongs to one triangle alone. The tests share no state, so each can run by itself.
 */
#include "physics/SegmentTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/Poly.h"
#include "tests/physics/PhysicsExpect.h"

namespace {
// Corners (0,0,0), (2,0,0), (0,2,0); normal (0,0,-1).
cPoly FlatTriangle() {
  cPoly t;
  t.Set(cVector(0, 0, 0), cVector(2, 0, 0), cVector(0, 2, 0));
  return t;
}

// In touches, the triangle's plane, edges and corners count. In crosses they don't: the ends must
// lie on opposite sides of the plane and the meeting point strictly inside the edges.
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
    // The same strict test from a bare normal and corners must agree with the polygon form.
    EXPECT_EQ(SegmentCrossesTriangle(c.a, c.b, tri.normal, tri.p0, tri.p1, tri.p2, point2, t2), c.crosses);
  }
}

TEST(SegmentTests, CrossesWritesTheParameterAndPointOutsideTheTriangle) {
  const cPoly tri = FlatTriangle();
  cVector point;
  float t = -1;
  // Height falls from 1 to -3, so the plane is met a quarter of the way, at (3, 3, 0). That is
  // outside the triangle, yet t and point are written although the result is false.
  EXPECT_FALSE(SegmentCrossesPolygon(cVector(3, 3, 1), cVector(3, 3, -3), tri, point, t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_VEC_NEAR(point, cVector(3, 3, 0), 1e-6f);
}

TEST(SegmentTests, DegenerateTriangleNeverCrosses) {
  cPoly line;
  line.Set(cVector(0, 0, 0), cVector(1, 0, 0), cVector(2, 0, 0));
  // Corners on one line give a zero cross product and so no normal; the checks below depend on
  // that.
  ASSERT_EQ(line.normal, cVector(0, 0, 0));
  cVector point;
  float t;
  EXPECT_FALSE(SegmentCrossesPolygon(cVector(0.5f, 1, 0), cVector(0.5f, -1, 0), line, point, t));
  // Against a zero normal every point has plane distance 0, so the plane can't rule out even this
  // distant segment.
  EXPECT_FALSE(SegmentTouchesTriangle(cVector(5, 5, 5), cVector(5, 6, 5), line));
}

// The box is half open: a point on a min face is in, one on a max face is out. Two cases show that
// overlapping extents don't decide: along x + y = 2.1 the segment passes outside the corner (1,
// 1), along x + y = 1.1 it goes through the box. Ends on two max faces still touch when the
// stretch between them is inside.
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
      {"from the max.x face to the max.z face through the inside", {1, 0.5f, 0.2f}, {0.2f, 0.5f, 1}, true},
      {"along the open max.x face", {1, 0.2f, 0.2f}, {1, 0.8f, 0.6f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentTouchesBox(c.a, c.b, box), c.touches);
  }
}

// Follows the same half-open rule. The large triangle lies in x + y + z = 1.5 and has neither a
// corner nor an edge in the box, so only its inner area meets it; at a sum of 4 the plane passes
// beyond the far corner, whose sum is 3. Collinear corners have no normal but must still be found.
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
      {"corners on the max faces, one edge through the inside", {1, 0.5f, 0.2f}, {1, 0.5f, 1}, {0.2f, 0.5f, 1}, true},
      {"lies on the closed min face", {0, 0.2f, 0.2f}, {0, 0.8f, 0.2f}, {0, 0.2f, 0.8f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPoly tri;
    tri.Set(c.p0, c.p1, c.p2);
    EXPECT_EQ(TriangleIntersectsBox(tri.p0, tri.p1, tri.p2, tri.normal, box), c.meets);
  }
}

// A fan of six triangles about (0, 0, 0) on the floor (wound both ways), and a point on each shared edge, on the
// shared corner and inside: every point lies in exactly one triangle, never in none.
TEST(SegmentTests, PointOnSharedEdgesAndCornersLiesInExactlyOneTriangle) {
  std::vector<cVector> ring;
  // Steps of 60 degrees at radius 2, with every other corner raised by 0.3, so the triangles are
  // tilted.
  for (int i = 0; i < 6; ++i) {
    const float a = i * 1.0471976f;
    ring.push_back(cVector(std::cos(a) * 2, 0.3f * (i % 2), std::sin(a) * 2));
  }
  const cVector centre(0, 0, 0);
  // Reversing the winding flips the normals, which must not change how many triangles own an edge.
  for (bool reversed : {false, true}) {
    std::vector<cPoly> fan(6);
    for (int i = 0; i < 6; ++i) {
      const cVector& a = ring[size_t(i)];
      const cVector& b = ring[size_t((i + 1) % 6)];
      reversed ? fan[size_t(i)].Set(centre, b, a) : fan[size_t(i)].Set(centre, a, b);
    }
    std::vector<cVector> probes = {centre};
    for (int i = 0; i < 6; ++i) {
      probes.push_back(ring[size_t(i)] * 0.5f);                                 // on a spoke
      probes.push_back(ring[size_t(i)] * 0.25f + ring[size_t((i + 1) % 6)] * 0.25f);  // inside
    }
    probes.push_back(cVector(1, 0, 0));  // on a spoke along x, where only the second axis decides
    for (const cVector& x : probes) {
      int inside = 0, hits = 0;
      for (const cPoly& t : fan) {
        inside += InsideProjectedTriangle(t.p0, t.p1, t.p2, t.normal, x) ? 1 : 0;
        // A shot straight down through the point hits exactly one triangle too.
        cVector point;
        float at;
        hits += SegmentHitsPolygon(x + cVector(0, 5, 0), x - cVector(0, 5, 0), t, point, at) ? 1 : 0;
      }
      EXPECT_EQ(inside, 1) << x.x << ", " << x.z << (reversed ? " reversed" : "");
      EXPECT_EQ(hits, 1) << x.x << ", " << x.z << (reversed ? " reversed" : "");
    }
  }
  // Off the fan, and with a triangle without area, nothing.
  cPoly t;
  t.Set(centre, ring[0], ring[1]);
  // At 45 degrees this point is within the triangle's 60 degree wedge but past its outer edge.
  EXPECT_FALSE(InsideProjectedTriangle(t.p0, t.p1, t.p2, t.normal, cVector(5, 0, 5)));
  EXPECT_FALSE(InsideProjectedTriangle(centre, centre, centre, cVector(0, 1, 0), centre));
}

TEST(SegmentTests, ClosestLinePoints) {
  float s = 9, t = 9;
  // Parallel lines have no single closest pair; both parameters must then be 0, not left at 9.
  ClosestLinePoints(cVector(0, 0, 0), cVector(1, 0, 0), cVector(0, 1, 0), cVector(1, 0, 0), s, t);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
  // The closest points are (2, 0, 0) and (2, 1, 0), the second 5 back along z from its line's
  // start.
  ClosestLinePoints(cVector(0, 0, 0), cVector(1, 0, 0), cVector(2, 1, 5), cVector(0, 0, 1), s, t);
  EXPECT_FLOAT_EQ(s, 2.0f);
  EXPECT_FLOAT_EQ(t, -5.0f);
  EXPECT_FALSE(NeverTouches());
}

// Sizes are full edge lengths: centres 1.8 apart overlap by 1 + 1 - 1.8 = 0.2. The axis of least
// overlap gives the normal, from A to B. In the last case x and y both overlap (1 + 1.414 > 2.3),
// but along B's diagonal axis the centres are 3.25 apart with a reach of only 2.41.
TEST(SegmentTests, BoxBoxOverlap) {
  const cVector I[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float c45 = std::sqrt(0.5f);
  const cVector turnedY[3] = {{c45, 0, -c45}, {0, 1, 0}, {c45, 0, c45}};  // 45 degrees about y
  const cVector turnedZ[3] = {{c45, c45, 0}, {-c45, c45, 0}, {0, 0, 1}};  // 45 degrees about z
  const struct {
    const char* name;
    cVector centreB;
    const cVector* axesB;
    int result, code;
    cVector normal;
    float depth;
  } cases[] = {
      {"apart along x", {2.5f, 0, 0}, I, 0, 0, {0, 0, 0}, 0},
      {"overlap 0.2 along x: A's face", {1.8f, 0.5f, 0.3f}, I, 1, 1, {1, 0, 0}, 0.2f},
      {"overlap along -y: normal from A to B", {0.2f, -1.9f, 0}, I, 1, 2, {0, -1, 0}, 0.1f},
      {"turned B, its corner into A's x face", {1.6f, 0, 0}, turnedY, 1, 1, {1, 0, 0}, 1 + 2 * c45 - 1.6f},
      {"apart only along B's own axis", {2.3f, 2.3f, 0}, turnedZ, 0, 0, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cVector normal, point;
    float depth = 0;
    int code = 0;
    ASSERT_EQ(BoxBoxOverlap(cVector(0, 0, 0), I, cVector(2, 2, 2), c.centreB, c.axesB, cVector(2, 2, 2), normal, depth,
                            code, point),
              c.result);
    if (!c.result) continue;
    EXPECT_EQ(code, c.code);
    EXPECT_VEC_NEAR(normal, c.normal, 1e-5f);
    EXPECT_NEAR(depth, c.depth, 1e-5f);
  }
  // B's corner reaches into A: with A's face as the axis, the contact is B's corner deepest in A.
  cVector normal, point;
  float depth;
  int code;
  ASSERT_EQ(BoxBoxOverlap(cVector(0, 0, 0), I, cVector(2, 2, 2), cVector(1.6f, 0, 0), turnedY, cVector(2, 2, 2),
                          normal, depth, code, point),
            1);
  // The upper and lower ends of B's leading edge are equally deep; the upper one is expected.
  EXPECT_VEC_NEAR(point, cVector(1.6f - 2 * c45, 1, 0), 1e-5f);
}

TEST(SegmentTests, ClipSegmentToBox) {
  const cVector I[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The ends are cut in place, and the normal is that of the face where more was cut off: beyond z
  // = 1 for the segment ending at 5, a's face when both cuts are equal, zero when nothing was cut.
  // A miss leaves both ends as they were.
  const struct {
    const char* name;
    cVector a, b;
    int result;
    cVector ca, cb, normal;
  } cases[] = {
      {"through along x", {-3, 0, 0}, {3, 0, 0}, 2, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
      {"inside", {0, 0, 0}, {0.5f, 0.5f, 0}, 2, {0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}},
      {"deeper beyond the far face", {0, 0, 0.5f}, {0, 0, 5}, 2, {0, 0, 0.5f}, {0, 0, 1}, {0, 0, 1}},
      {"both ends below in y", {0, -2, 0}, {1, -3, 0}, 0, {0, -2, 0}, {1, -3, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cVector a = c.a, b = c.b, normal;
    EXPECT_EQ(ClipSegmentToBox(cVector(0, 0, 0), I, cVector(2, 2, 2), a, b, normal), c.result);
    EXPECT_VEC_NEAR(a, c.ca, 1e-6f);
    EXPECT_VEC_NEAR(b, c.cb, 1e-6f);
    if (c.result) {
      EXPECT_VEC_NEAR(normal, c.normal, 1e-6f);
    }
  }
}
