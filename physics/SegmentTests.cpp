/*
 * Tests segments, triangles and oriented boxes against each other, mostly by signed distances to a
 * plane followed by a check of where the crossing lies. The triangle tests differ in how they
 * treat borders: the touching test accepts them, the crossing test refuses them, and the hit test
 * gives a shared edge to one side. The triangle-box test is built from the touching tests, and the
 * box-box test uses the closest points of two lines for its edge contacts. No state is kept
 * between calls.
 */
#include "physics/SegmentTests.h"

#include <cmath>
#include <utility>

#include "kernel/Poly.h"

// Expects the crosses of ProjectedCrosses for the same corners and normal, since it picks the same
// two axes again to work out the edges.
bool InsideProjectedTriangleOnEdge(const cVector& p0, const cVector& p1, const cVector& p2, const cVector& n,
                                   const float c[3]) {
  // The inside's sign is that of every cross that is not 0.
  float side = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (c[i] == 0.0f) continue;
    const float s = c[i] > 0.0f ? 1.0f : -1.0f;
    // Two crosses of opposite sign put the point outside, whichever way the triangle winds.
    if (side != 0.0f && s != side) return false;
    side = s;
  }
  if (side == 0.0f) return false;  // a triangle without area in this projection
  int u, w;
  ProjectionAxes(n, u, w);
  const cVector* corner[3] = {&p0, &p1, &p2};
  for (int i = 0; i < 3; ++i) {
    if (c[i] != 0.0f) continue;
    // On the edge's line: the cross grows along (1, e) by d[u] e - d[w], d the edge.
    const cVector d = *corner[(i + 1) % 3] - *corner[i];
    // The step along the first axis decides unless the edge runs parallel to it; then the second
    // axis does. For corners (0,0), (1,0), (0,1) and the point (0.5,0), side is 1 and the first
    // edge has d[w] = 0, so slope is 1 and the point is inside. A neighbour below with the same
    // winding runs that edge backwards, gets slope -1 and refuses it.
    const float slope = d[w] != 0.0f ? -d[w] : d[u];
    // Negated so that an edge of no length, whose slope is 0, and a NaN are refused too.
    if (!(side * slope > 0.0f)) return false;
  }
  return true;
}

bool SegmentTouchesTriangle(const cVector& a, const cVector& b, const cPoly& tri) {
  return SegmentTouchesTriangle(a, b, tri.normal, tri.p0, tri.p1, tri.p2);
}

bool SegmentTouchesTriangle(const cVector& a, const cVector& b, const cVector& n, const cVector& p0,
                            const cVector& p1, const cVector& p2) {
  const float ua = (a - p0).Dotproduct(n);
  const float ub = (b - p0).Dotproduct(n);
  if (ua * ub > 0.0f) return false;
  float t = 0.0f;
  // Equal distances that passed the sign test mean both ends are on the plane. Dividing would be
  // by 0, so t stays 0 and a is the point tested.
  if (ua != ub) {
    // Distances 3 and -1 give t = 3 / 4: the plane is three quarters of the way to b.
    t = ua / (ua - ub);
    if (t < 0.0f || t > 1.0f) return false;
  }
  const cVector x = a + (b - a) * t;
  float c[3];
  ProjectedCrosses(p0, p1, p2, n, x, c);
  // Either sign is accepted, so the winding does not matter, and zeros pass because the border
  // counts.
  return (c[0] >= 0.0f && c[1] >= 0.0f && c[2] >= 0.0f) || (c[0] <= 0.0f && c[1] <= 0.0f && c[2] <= 0.0f);
}

bool SegmentCrossesPolygon(const cVector& a, const cVector& b, const cPoly& tri, cVector& point, float& t) {
  return SegmentCrossesTriangle(a, b, tri.normal, tri.p0, tri.p1, tri.p2, point, t);
}

bool SegmentCrossesTriangle(const cVector& a, const cVector& b, const cVector& n, const cVector& p0,
                            const cVector& p1, const cVector& p2, cVector& point, float& t) {
  const float da = (a - p0).Dotproduct(n);
  const float db = (b - p0).Dotproduct(n);
  // A product of 0 means an end on the plane, or a segment lying in it; refusing it also keeps the
  // divisor below from being 0.
  if (da * db >= 0.0f) return false;
  t = da / (da - db);
  // Rounding can still bring t to exactly 0 or 1 when one end is very close to the plane.
  if (!(t > 0.0f && t < 1.0f)) return false;
  point = a + (b - a) * t;
  float c[3];
  ProjectedCrosses(p0, p1, p2, n, point, c);
  return (c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f) || (c[0] < 0.0f && c[1] < 0.0f && c[2] < 0.0f);
}

bool SegmentHitsPolygon(const cVector& a, const cVector& b, const cPoly& tri, cVector& point, float& t) {
  const float da = (a - tri.p0).Dotproduct(tri.normal);
  const float db = (b - tri.p0).Dotproduct(tri.normal);
  if (da * db >= 0.0f) return false;
  t = da / (da - db);
  if (!(t > 0.0f && t < 1.0f)) return false;
  point = a + (b - a) * t;
  return InsideProjectedTriangle(tri.p0, tri.p1, tri.p2, tri.normal, point);
}

bool SegmentTouchesBox(const cVector& a, const cVector& b, const cBox3d& box) {
  // Clip the segment to the closed box, slab by slab.
  const cVector d = b - a;
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 3; ++k) {
    // A segment parallel to this slab is in it for its whole length or not at all; dividing by
    // d[k] would give infinity or NaN.
    if (d[k] == 0.0f) {
      if (a[k] < box.min[k] || a[k] > box.max[k]) return false;
      continue;
    }
    // For a slab 0..10 and a segment from -5 to 15, ta = 5 / 20 = 0.25 and tb = 15 / 20 = 0.75. A
    // segment running the other way gets them in reverse order, hence the swap.
    float ta = (box.min[k] - a[k]) / d[k], tb = (box.max[k] - a[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) t0 = ta;
    if (tb < t1) t1 = tb;
    if (t0 > t1) return false;
  }
  // The clipped segment lies in the closed box. It misses the box, whose max faces are open, only when it lies on a
  // max face, and then so does its middle. Testing crossings of the faces alone would miss a segment that runs from
  // one max face to another through the inside (a level triangle's edge across a tree cell's corner).
  const cVector m = a + d * ((t0 + t1) * 0.5f);
  for (int k = 0; k < 3; ++k) {
    if (m[k] >= box.max[k]) return false;
  }
  return true;
}

namespace {
constexpr float ROUNDING_SLACK = 1e-5f;  // of the largest coordinate
constexpr float SEGMENT_SLACK = 1e-3f;

float Largest(const cVector& v) { return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z))); }

cBox3d Grown(cBox3d box, float slack) {
  box.min -= cVector(slack, slack, slack);
  box.max += cVector(slack, slack, slack);
  return box;
}
}  // namespace

cBox3d SegmentReach(const cVector& a, const cVector& b) {
  cBox3d box(a, a);
  box.Add(b);
  // With a largest coordinate of 500 the segment's box grows by 0.001 + 0.005 = 0.006 on each
  // side, and a triangle's by 0.005.
  return Grown(box, SEGMENT_SLACK + ROUNDING_SLACK * std::fmax(Largest(a), Largest(b)));
}

cBox3d PolygonReach(const cVector& p0, const cVector& p1, const cVector& p2) {
  cBox3d box(p0, p0);
  box.Add(p1);
  box.Add(p2);
  return Grown(box, ROUNDING_SLACK * std::fmax(Largest(p0), std::fmax(Largest(p1), Largest(p2))));
}

// Runs from cheap to costly: reject by the triangle's extent, accept by a corner inside, then try
// the box's diagonals and last the triangle's edges.
bool TriangleIntersectsBox(const cVector& p0, const cVector& p1, const cVector& p2, const cVector& n,
                           const cBox3d& box) {
  for (int k = 0; k < 3; ++k) {
    if (p0[k] > box.max[k] && p1[k] > box.max[k] && p2[k] > box.max[k]) return false;
  }
  for (int k = 0; k < 3; ++k) {
    if (p0[k] < box.min[k] && p1[k] < box.min[k] && p2[k] < box.min[k]) return false;
  }
  if (box.IsInside(p0) || box.IsInside(p1) || box.IsInside(p2)) return true;
  const cVector& lo = box.min;
  const cVector& hi = box.max;
  const cVector diagonals[4][2] = {{cVector(lo.x, lo.y, lo.z), cVector(hi.x, hi.y, hi.z)},
                                   {cVector(lo.x, hi.y, lo.z), cVector(hi.x, lo.y, hi.z)},
                                   {cVector(hi.x, hi.y, lo.z), cVector(lo.x, lo.y, hi.z)},
                                   {cVector(hi.x, lo.y, lo.z), cVector(lo.x, hi.y, hi.z)}};
  // Finds a triangle that cuts through the box with its corners and edges all outside. The plane
  // then parts the ends of at least one diagonal, and the crossing lies in the triangle.
  for (const auto& d : diagonals) {
    if (SegmentTouchesTriangle(d[0], d[1], n, p0, p1, p2)) return true;
  }
  return SegmentTouchesBox(p0, p1, box) || SegmentTouchesBox(p1, p2, box) || SegmentTouchesBox(p2, p0, box);
}

void ClosestLinePoints(const cVector& p1, const cVector& d1, const cVector& p2, const cVector& d2, float& s,
                       float& t) {
  const cVector w = p2 - p1;
  const float c = d1.Dotproduct(d2);
  const float D = 1.0f - c * c;
  // Rounding can push c * c slightly above 1 for parallel directions, so a negative D counts as
  // parallel as well.
  if (D <= 0.0f) {
    s = t = 0.0f;
    return;
  }
  const float d1w = d1.Dotproduct(w);
  const float d2w = d2.Dotproduct(w);
  // Both formulas follow from the joining line being perpendicular to both directions. With p1 at
  // the origin along x and p2 = (3,4,5) along y, c = 0, s = 3 and t = -4: the points are (3,0,0)
  // and (3,0,5).
  s = (d1w - c * d2w) / D;
  t = (c * d1w - d2w) / D;
}

namespace {
// Half of a box's extent along a unit direction.
float Reach(const cVector axes[3], const cVector& half, const cVector& d) {
  return half.x * std::fabs(axes[0].Dotproduct(d)) + half.y * std::fabs(axes[1].Dotproduct(d)) +
         half.z * std::fabs(axes[2].Dotproduct(d));
}

// The corner of a box farthest along d.
cVector FarCorner(const cVector& centre, const cVector axes[3], const cVector& half, const cVector& d) {
  cVector c = centre;
  for (int k = 0; k < 3; ++k) c += axes[k] * (axes[k].Dotproduct(d) >= 0.0f ? half[k] : -half[k]);
  return c;
}

// The middle of the box edge parallel to axis `along` that lies farthest along d.
cVector FarEdge(const cVector& centre, const cVector axes[3], const cVector& half, int along, const cVector& d) {
  cVector c = centre;
  for (int k = 0; k < 3; ++k) {
    if (k != along) c += axes[k] * (axes[k].Dotproduct(d) >= 0.0f ? half[k] : -half[k]);
  }
  return c;
}
}  // namespace

int BoxBoxOverlap(const cVector& centreA, const cVector axesA[3], const cVector& sizeA, const cVector& centreB,
                  const cVector axesB[3], const cVector& sizeB, cVector& normal, float& depth, int& code,
                  cVector& point) {
  const cVector T = centreB - centreA;
  const cVector hA = sizeA * 0.5f;
  const cVector hB = sizeB * 0.5f;
  float best = -1e20f;
  cVector bestAxis(0, 0, 0);
  int bestCode = 0;
  for (int c = 1; c <= 15; ++c) {
    cVector axis;
    if (c <= 3) {
      axis = axesA[c - 1];
    } else if (c <= 6) {
      axis = axesB[c - 4];
    } else {
      // Undoes the code 7 + 3i + j: code 12 gives i = 1 and j = 2.
      const int i = (c - 7) / 3, j = (c - 7) % 3;
      axis = axesA[i] % axesB[j];
      const float len = axis.Len();
      // Parallel edges span no cross axis, and the face axes already cover that case.
      if (len == 0.0f) continue;
      axis *= 1.0f / len;
    }
    // Two aligned cubes of size 2 with centres 1.5 apart along x give 1.5 - (1 + 1) = -0.5 on x
    // and -2 on y and z, so x wins with depth 0.5.
    const float separation = std::fabs(T.Dotproduct(axis)) - (Reach(axesA, hA, axis) + Reach(axesB, hB, axis));
    if (separation > 0.0f) return 0;
    // Overlaps are negative, so the largest is the shallowest. A tie keeps the earlier axis, which
    // prefers a face to an edge pair.
    if (separation > best) {
      best = separation;
      bestAxis = axis;
      bestCode = c;
    }
  }
  normal = bestAxis.Dotproduct(T) < 0.0f ? -bestAxis : bestAxis;
  depth = -best;
  code = bestCode;
  // When a face of B gives the axis, the contact is A's corner reaching farthest into B; for a
  // face of A the roles swap.
  if (bestCode >= 4 && bestCode <= 6) {
    point = FarCorner(centreA, axesA, hA, normal);
  } else if (bestCode <= 3) {
    point = FarCorner(centreB, axesB, hB, -normal);
  } else {
    const int i = (bestCode - 7) / 3, j = (bestCode - 7) % 3;
    const cVector pA = FarEdge(centreA, axesA, hA, i, normal);
    const cVector pB = FarEdge(centreB, axesB, hB, j, -normal);
    float s, t;
    ClosestLinePoints(pA, axesA[i], pB, axesB[j], s, t);
    point = ((pA + axesA[i] * s) + (pB + axesB[j] * t)) * 0.5f;
  }
  return 1;
}

int ClipSegmentToBox(const cVector& centre, const cVector axes[3], const cVector& size, cVector& a, cVector& b,
                     cVector& normal) {
  // Measured from this corner, the box spans 0 to size[i] on each axis.
  const cVector corner = centre - (axes[0] * size.x + axes[1] * size.y + axes[2] * size.z) * 0.5f;
  float deepest = 0.0f;
  normal.Set(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const float U = (a - corner).Dotproduct(axes[i]);
    const float V = (b - corner).Dotproduct(axes[i]);
    // Later axes see the ends as already clipped, which is how a segment passing diagonally beside
    // the box is found out. The ends may therefore have moved even when 0 is returned.
    if ((U < 0.0f && V < 0.0f) || (U > size[i] && V > size[i])) return 0;
    // Each end outside the slab moves onto the face it lies beyond; how far outside it was is its parameter.
    const auto clip = [&](cVector& end, const cVector& other, float e, float o) {
      const bool below = e < 0.0f;
      if (!below && e <= size[i]) return;
      const float face = below ? 0.0f : size[i];
      const float parameter = below ? e : size[i] - e;
      // An end at -2 with the other at 6 moves 2 / 8 of the way. The divisor is not 0, because the
      // two ends are never beyond the same face here.
      end = end + (other - end) * ((face - e) / (o - e));
      if (parameter < deepest) {
        deepest = parameter;
        normal = below ? -axes[i] : axes[i];
      }
    };
    clip(a, b, U, V);
    // The distance of a is measured again because the first call may have moved it. If no end is
    // ever moved, the normal stays zero.
    clip(b, a, V, (a - corner).Dotproduct(axes[i]));
  }
  return 2;
}
