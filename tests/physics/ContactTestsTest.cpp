/*
 * Checks the contact routines against hand-computed geometry, comparing both the returned value
 * and the fields written into the sContact that is passed in. Each test but the last loops over a
 * table of named rows and builds a fresh contact per row, so no row sees results left by another.
 * A result of 0 or more is usually a depth, or the distance to the entry point for a segment
 * against a cylinder. A miss is usually -1, but sphere against sphere returns a negative squared
 * gap, and a segment that stays within a cylinder's side also gives -1.
 */
#include "physics/ContactTests.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/Poly.h"
#include "tests/physics/PhysicsExpect.h"

namespace {
// Tight enough to tell the near-centre cases apart: their depth is 1 - 2.5e-5, so a plain 1 would
// miss by 2.5e-5 and fail.
constexpr float kTol = 1e-5f;
const cVector kZero(0, 0, 0);

sContact Sphere(const cVector& c, float r) {
  sContact s;
  s.position = c;
  s.radius = r;
  return s;
}

// The position is the centre of the base, not the middle: the body runs from there along the axis
// for the given length. The disc tests pass length 0.
sContact Cylinder(const cVector& base, const cVector& axis, float r, float length) {
  sContact c;
  c.position = base;
  c.axis = axis;
  c.radius = r;
  c.length = length;
  return c;
}

// Corners (0,0,0), (2,0,0), (0,2,0); normal (0,0,-1).
cPoly FlatTriangle() {
  // The normal points against the cross product of (second - first) and (third - first), which is
  // +z here. Swapping two corners would flip it and turn the front cases into behind cases.
  cPoly t;
  t.Set(cVector(0, 0, 0), cVector(2, 0, 0), cVector(0, 2, 0));
  return t;
}
}  // namespace

// The depth is the radius minus the distance from the centre to the closest point of the segment,
// and the normal runs from that point to the centre. With the end (1,0,0) closest to a centre at x
// = 2 and radius 1.5, that is 1.5 - 1 = 0.5. At a distance of 0.005 the normal is expected to be
// zero and the squared distance, 2.5e-5, is what comes off the radius.
TEST(ContactTests, SegmentSphere) {
  const struct {
    const char* name;
    cVector a, b, centre;
    float radius, depth;
    cVector normal, point;
  } cases[] = {
      {"just touching gives depth 0", {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, {0, 1, 0}, {0, 0, 0}},
      {"overlap at the middle", {-1, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}, 1, 0.5f, {0, 1, 0}, {0, 0, 0}},
      {"closest point is the end", {-1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1.5f, 0.5f, {1, 0, 0}, {1, 0, 0}},
      {"closest point is the start", {-1, 0, 0}, {1, 0, 0}, {-1.5f, 0, 0}, 1, 0.5f, {-1, 0, 0}, {-1, 0, 0}},
      {"centre on the segment", {-1, 0, 0}, {1, 0, 0}, {0, 0.005f, 0}, 1, 1 - 2.5e-5f, {0, 0, 0}, {0, 0, 0}},
      {"zero-length segment", {0, 0, 0}, {0, 0, 0}, {0, 0.5f, 0}, 1, 0.5f, {0, 1, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact s = Sphere(c.centre, c.radius);
    EXPECT_NEAR(ContactSegmentSphere(c.a, c.b, s), c.depth, kTol);
    EXPECT_NEAR(s.depth, c.depth, kTol);
    EXPECT_VEC_NEAR(s.normal, c.normal, kTol);
    EXPECT_VEC_NEAR(s.point, c.point, kTol);
  }
  // On a miss the return value alone tells the caller: the 7 put into depth beforehand must
  // survive, so an old depth can remain in the contact.
  sContact far = Sphere(cVector(0, 2, 0), 1);
  far.depth = 7;
  EXPECT_EQ(ContactSegmentSphere(cVector(-1, 0, 0), cVector(1, 0, 0), far), -1.0f);
  EXPECT_EQ(far.depth, 7.0f);
}

// The face depth uses the signed distance along the normal. A centre 0.5 in front gives 1 - 0.5 =
// 0.5, one 0.5 behind gives 1 + 0.5 = 1.5, with the same normal. A centre exactly over an edge
// does not count as a face contact and is found only when edges are asked for. Beyond the corner
// at the origin the squared distance is 0.25 + 0.25 + 0.04 = 0.54, hence the square roots in the
// table.
TEST(ContactTests, TriangleSphere) {
  const cPoly tri = FlatTriangle();
  const struct {
    const char* name;
    cVector centre;
    float radius;
    bool edges;
    float depth;
    cVector normal;
    bool edgeContact;
  } cases[] = {
      {"face contact in front", {0.5f, 0.5f, -0.5f}, 1, false, 0.5f, {0, 0, -1}, false},
      {"face contact behind", {0.5f, 0.5f, 0.5f}, 1, false, 1.5f, {0, 0, -1}, false},
      {"too far from the plane", {0.5f, 0.5f, -2}, 1, true, -1, kZero, false},
      {"centre over an edge, faces only", {1, 0, -0.5f}, 1, false, -1, kZero, false},
      {"centre over an edge, with edges", {1, 0, -0.5f}, 1, true, 0.5f, {0, 0, -1}, true},
      {"beyond a corner, with edges", {-0.5f, -0.5f, -0.2f}, 1, true, 1 - std::sqrt(0.54f),
       cVector(-0.5f, -0.5f, -0.2f) * (1 / std::sqrt(0.54f)), true},
      {"beside the triangle, no edge in reach", {5, 5, -0.5f}, 1, true, -1, kZero, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact s = Sphere(c.centre, c.radius);
    const float d = ContactTriangleSphere(tri, s, c.edges);
    EXPECT_NEAR(d, c.depth, kTol);
    // On a miss only the return value is checked, so nothing is promised about the normal or the
    // edge flag.
    if (d > -1) {
      EXPECT_VEC_NEAR(s.normal, c.normal, kTol);
      EXPECT_EQ(s.edgeContact, c.edgeContact);
    }
  }
}

// Overlapping spheres give a depth and a unit normal from the first to the second. From touching
// onwards the result is the squared radius sum minus the squared distance, 4 - 4 = 0 and 4 - 9 =
// -5, and the normal holds the raw offset between the centres, not a unit vector.
TEST(ContactTests, SphereSphere) {
  const struct {
    const char* name;
    cVector cb;
    float result;
    cVector normal, point;
  } cases[] = {
      {"overlapping", {1.5f, 0, 0}, 0.5f, {1, 0, 0}, {0.75f, 0, 0}},
      {"coincident centres", {0, 0, 0}, 2, {0, 0, 0}, {0, 0, 0}},
      {"touching", {2, 0, 0}, 0, {2, 0, 0}, {9, 9, 9}},
      {"apart: squared gap", {3, 0, 0}, -5, {3, 0, 0}, {9, 9, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact a = Sphere(kZero, 1);
    // A marker that no row computes: finding it again afterwards proves that the point was left
    // unwritten for spheres that touch or lie apart.
    a.point = cVector(9, 9, 9);
    const sContact b = Sphere(c.cb, 1);
    EXPECT_NEAR(ContactSphereSphere(a, b), c.result, kTol);
    EXPECT_NEAR(a.depth, c.result, kTol);
    EXPECT_VEC_NEAR(a.normal, c.normal, kTol);
    EXPECT_VEC_NEAR(a.point, c.point, kTol);
  }
}

// With the centre inside, the depth is the way to the nearest face plus the radius, 0.5 + 0.1 =
// 0.6, and the point is the centre itself. Outside, the point lies halfway between the box surface
// and the centre: for a centre at x = 1.5 and a face at 1, that is 1.25. Past an edge the offset
// (0.3, 0, 0.4) has length 0.5, giving the normal (0.6, 0, 0.8).
TEST(ContactTests, BoxSphere) {
  const cVector identity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const cVector turned[3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};  // 90 degrees about y
  const cVector half(1, 2, 1);
  const struct {
    const char* name;
    const cVector* axes;
    cVector centre;
    float radius, depth;
    cVector normal, point;
  } cases[] = {
      {"inside, x and z tie: z wins", identity, {0.5f, 0, 0.5f}, 0.1f, 0.6f, {0, 0, 1}, {0.5f, 0, 0.5f}},
      {"inside, nearest the -y face", identity, {0, -1.5f, 0}, 0.1f, 0.6f, {0, -1, 0}, {0, -1.5f, 0}},
      {"inside at -0 on x", identity, {-0.0f, 0, 0.9f}, 0, 0.1f, {0, 0, 1}, {-0.0f, 0, 0.9f}},
      {"inside, nearest the -x face", identity, {-0.9f, 0, 0}, 0, 0.1f, {-1, 0, 0}, {-0.9f, 0, 0}},
      {"outside along x", identity, {1.5f, 0, 0}, 1, 0.5f, {1, 0, 0}, {1.25f, 0, 0}},
      {"outside past an edge", identity, {1.3f, 0, 1.4f}, 1, 0.5f, {0.6f, 0, 0.8f}, {1.15f, 0, 1.2f}},
      {"turned box, outside along its x", turned, {0, 0, -1.5f}, 1, 0.5f, {0, 0, -1}, {0, 0, -1.25f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact s = Sphere(c.centre, c.radius);
    EXPECT_NEAR(ContactBoxSphere(s, kZero, c.axes, half), c.depth, kTol);
    EXPECT_NEAR(s.depth, c.depth, kTol);
    EXPECT_VEC_NEAR(s.normal, c.normal, kTol);
    EXPECT_VEC_NEAR(s.point, c.point, kTol);
  }
  // The distance to the face equals the radius here. Unlike the segment test, where touching gives
  // 0, this counts as a miss, and the -1 is also written to depth.
  sContact touching = Sphere(cVector(2, 0, 0), 1);
  EXPECT_EQ(ContactBoxSphere(touching, kZero, identity, half), -1.0f);
  EXPECT_EQ(touching.depth, -1.0f);
}

TEST(ContactTests, SegmentCylinder) {
  const sContact base = Cylinder(kZero, cVector(0, 1, 0), 1, 4);
  // Directions of the two slanted rows. Projecting the offset from the start to the entry point
  // onto them gives the expected result, the way travelled before entering.
  const cVector down = ~cVector(2, -6, 0);
  const cVector up = ~cVector(2, 6, 0);
  // The points are where the segment enters and leaves, or its own ends when it lies inside. From
  // (0,6,0) to (2,0,0) it meets the cap y = 4 after a third, at x = 2/3, and the side x = 1
  // halfway, at y = 3. The first two rows return -1 although both points are filled in, so -1
  // alone does not mean that the segment stays clear of the cylinder.
  const struct {
    const char* name;
    cVector a, b;
    float result;
    cVector point, second, normal;
  } cases[] = {
      {"wholly inside", {0, 1, 0}, {0.5f, 2, 0}, -1, {0, 1, 0}, {0.5f, 2, 0}, kZero},
      {"along the axis through both caps", {0.5f, -1, 0}, {0.5f, 5, 0}, -1, {0.5f, 0, 0}, {0.5f, 4, 0}, kZero},
      {"through the side", {-3, 2, 0}, {3, 2, 0}, 2, {-1, 2, 0}, {1, 2, 0}, {-1, 0, 0}},
      {"in through the far cap, out through the side", {0, 6, 0}, {2, 0, 0},
       down.Dotproduct(cVector(2 / 3.0f, -2, 0)), {2 / 3.0f, 4, 0}, {1, 3, 0}, {0, 1, 0}},
      {"in through the base cap, out through the side", {0, -2, 0}, {2, 4, 0},
       up.Dotproduct(cVector(2 / 3.0f, 2, 0)), {2 / 3.0f, 0, 0}, {1, 1, 0}, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact s = base;
    EXPECT_NEAR(ContactSegmentCylinder(c.a, c.b, s), c.result, 1e-4f);
    EXPECT_VEC_NEAR(s.point, c.point, 1e-4f);
    EXPECT_VEC_NEAR(s.secondPoint, c.second, 1e-4f);
    // The two rows that return -1 never cross the side, and their normal is left unchecked.
    if (c.result >= 0) {
      EXPECT_VEC_NEAR(s.normal, c.normal, 1e-4f);
    }
  }
  const struct {
    const char* name;
    cVector a, b;
  } misses[] = {
      {"passes beside", {-3, 2, 2}, {3, 2, 2}},
      {"both ends below the base", {0, -1, 0}, {1, -2, 0}},
      {"both ends above the top", {0, 5, 0}, {1, 6, 0}},
      {"stops before the side", {-3, 2, 0}, {-2, 2, 0}},
  };
  for (const auto& m : misses) {
    SCOPED_TRACE(m.name);
    sContact s = base;
    EXPECT_EQ(ContactSegmentCylinder(m.a, m.b, s), -1.0f);
  }
}

// The normal points from the tested point inwards, to the sphere's centre or straight to the
// cylinder's axis. For the cylinder the depth is measured from the side: at x = 0.5 and radius 1
// it is 0.5, whatever the distance to the caps.
TEST(ContactTests, PointSphereAndPointCylinder) {
  const struct {
    const char* name;
    bool cylinder;
    cVector x;
    float depth;
    cVector normal;
  } cases[] = {
      {"sphere: inside", false, {0, 0, 0}, 0.5f, {0, 1, 0}},
      {"sphere: outside", false, {0, 2, 0}, -1, kZero},
      {"sphere: at the centre", false, {0, 0.495f, 0}, 1 - 2.5e-5f, kZero},
      {"cylinder: inside at mid height", true, {0.5f, 2, 0}, 0.5f, {-1, 0, 0}},
      {"cylinder: below the base", true, {0.5f, -0.5f, 0}, -1, kZero},
      {"cylinder: above the top", true, {0.5f, 4.5f, 0}, -1, kZero},
      {"cylinder: beside", true, {1.5f, 2, 0}, -1, kZero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact s = c.cylinder ? Cylinder(kZero, cVector(0, 1, 0), 1, 4) : Sphere(cVector(0, 0.5f, 0), 1);
    const float d = c.cylinder ? ContactPointCylinder(c.x, s) : ContactPointSphere(c.x, s);
    EXPECT_NEAR(d, c.depth, kTol);
    if (d >= 0) {
      EXPECT_VEC_NEAR(s.normal, c.normal, kTol);
    }
  }
}

// The result is the distance from the crossing to the rim, 1 - 0.9 = 0.1, with the normal pointing
// to the centre. A crossing at the centre has no such direction and gives 0 with a zero normal,
// not the full radius.
TEST(ContactTests, SegmentDisc) {
  const struct {
    const char* name;
    cVector a, b;
    float result;
    cVector normal, point;
  } cases[] = {
      {"crosses half way to the rim", {0.5f, 1, 0}, {0.5f, -1, 0}, 0.5f, {-1, 0, 0}, {0.5f, 0, 0}},
      {"crosses near the rim", {0, 1, -0.9f}, {0, -3, -0.9f}, 0.1f, {0, 0, 1}, {0, 0, -0.9f}},
      {"crosses at the centre", {0, 1, 0}, {0, -1, 0}, 0, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact disc = Cylinder(kZero, cVector(0, 1, 0), 1, 0);
    EXPECT_NEAR(ContactSegmentDisc(c.a, c.b, disc), c.result, kTol);
    EXPECT_VEC_NEAR(disc.normal, c.normal, kTol);
    EXPECT_VEC_NEAR(disc.point, c.point, kTol);
  }
  sContact disc = Cylinder(kZero, cVector(0, 1, 0), 1, 0);
  EXPECT_EQ(ContactSegmentDisc(cVector(2, 1, 0), cVector(2, -1, 0), disc), -1.0f);  // outside the rim
  EXPECT_EQ(ContactSegmentDisc(cVector(0, 1, 0), cVector(1, 1, 0), disc), -1.0f);   // parallel
  EXPECT_EQ(ContactSegmentDisc(cVector(0, 0, 0), cVector(0, -1, 0), disc), -1.0f);  // ends on the disc
}

TEST(ContactTests, TriangleDisc) {
  cPoly ground;  // normal (0, 1, 0)
  ground.Set(cVector(-10, 0, -10), cVector(10, 0, -10), cVector(-10, 0, 10));
  // The expected depths and normals below hold only for an upward normal, so a different corner
  // order has to stop the test here.
  ASSERT_EQ(ground.normal, cVector(0, 1, 0));
  // The depth is how far the lowest point of the disc lies under the plane: 0.5 - 0.3 = 0.2. Past
  // 1 it is cut to a tenth: centre at -0.5 and radius 2 reach down 2.5, giving 0.25. A disc whose
  // top is also under the plane is no contact.
  const struct {
    const char* name;
    cVector centre;
    float radius;
    bool edges;
    float result;
  } cases[] = {
      {"wheel sunk 0.2", {-3, 0.3f, -3}, 0.5f, false, 0.2f},
      {"wheel above the ground", {0, 1, 0}, 0.5f, true, -1},
      {"wheel sunk more than 1: a tenth", {-3, -0.5f, -3}, 2, false, 0.25f},
      {"wheel wholly below", {0, -1, 0}, 0.5f, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sContact disc = Cylinder(c.centre, cVector(1, 0, 0), c.radius, 0);
    EXPECT_NEAR(ContactTriangleDisc(ground, disc, c.edges), c.result, kTol);
    if (c.result > 0) {
      EXPECT_VEC_NEAR(disc.normal, cVector(0, 1, 0), kTol);
    }
  }
}

TEST(ContactTests, TriangleDiscEdgesTurnTheNormalUp) {
  cPoly ground;
  ground.Set(cVector(0, 0, 0), cVector(10, 0, 0), cVector(0, 0, 10));
  // The disc stands across the edge x = 0 outside the triangle, crossing the plane at x = -0.2.
  sContact disc = Cylinder(cVector(-0.2f, 0.3f, 5), cVector(0, 0, 1), 0.5f, 0);
  // The disc cuts the plane from x = -0.6 to 0.2. The middle of that stretch is outside the
  // triangle, so the face alone finds nothing, yet the edge passes through the disc about 0.36
  // from its centre, inside the radius of 0.5.
  EXPECT_EQ(ContactTriangleDisc(ground, disc, false), -1.0f);
  const float d = ContactTriangleDisc(ground, disc, true);
  EXPECT_GT(d, 0.0f);
  EXPECT_EQ(disc.depth, d);
  EXPECT_GE(disc.normal.Dotproduct(ground.normal), 0.0f);
}
