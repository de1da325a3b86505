// Yes-or-no tests of segments against triangles and boxes; the level tree files polygons with the triangle-box
// test and the world's casts use the segment-triangle tests. All pure functions on the caller's vectors.
#pragma once
#include <cmath>

#include "kernel/Box.h"
#include "kernel/Poly.h"
#include "kernel/Vector.h"

class cPoly;

// The coordinate plane a polygon is projected on: the one its normal is most nearly perpendicular to.
inline void ProjectionAxes(const cVector& n, int& u, int& w) {
  u = 0;
  w = 2;
  if (std::fabs(n.x) > POLY_DOMINANT_AXIS) {
    u = 1;
  } else if (std::fabs(n.z) > POLY_DOMINANT_AXIS) {
    w = 1;
  }
}

// The three 2D cross products of (corner i - x) x (corner i+1 - x) after dropping the normal's dominant axis.
inline void ProjectedCrosses(const cVector& p0, const cVector& p1, const cVector& p2, const cVector& n,
                             const cVector& x, float cross[3]) {
  int u, w;
  ProjectionAxes(n, u, w);
  // Written out: the casts and contacts run this for most polygons they meet.
  const float u0 = p0[u] - x[u], w0 = p0[w] - x[w];
  const float u1 = p1[u] - x[u], w1 = p1[w] - x[w];
  const float u2 = p2[u] - x[u], w2 = p2[w] - x[w];
  cross[0] = u0 * w1 - w0 * u1;
  cross[1] = u1 * w2 - w1 * u2;
  cross[2] = u2 * w0 - w2 * u0;
}

// The rest of InsideProjectedTriangle, for a point on the line of an edge.
bool InsideProjectedTriangleOnEdge(const cVector& p0, const cVector& p1, const cVector& p2, const cVector& n,
                                   const float c[3]);

// Whether x lies in the triangle projected on the plane of ProjectedCrosses. A point exactly on an edge or corner
// counts as if moved an infinitesimal step along the plane's first axis (then its second), so a point on an edge or
// corner shared by triangles of one projection lies in exactly one of them: level contact has no gaps. Each cross
// is computed from the edge's two corners in turn, so a neighbour running the edge the other way gets exactly the
// negated value: the edge belongs to one side or the other, never to both or neither.
inline bool InsideProjectedTriangle(const cVector& p0, const cVector& p1, const cVector& p2, const cVector& n,
                                    const cVector& x) {
  float c[3];
  ProjectedCrosses(p0, p1, p2, n, x, c);
  if (c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f) return true;
  if (c[0] < 0.0f && c[1] < 0.0f && c[2] < 0.0f) return true;
  if (c[0] != 0.0f && c[1] != 0.0f && c[2] != 0.0f) return false;
  return InsideProjectedTriangleOnEdge(p0, p1, p2, n, c);
}

// Closed test: a segment that touches the triangle's boundary or ends on it counts.
bool SegmentTouchesTriangle(const cVector& a, const cVector& b, const cPoly& tri);
bool SegmentTouchesTriangle(const cVector& a, const cVector& b, const cVector& n, const cVector& p0,
                            const cVector& p1, const cVector& p2);

// Strict test: the segment crosses the plane strictly between its ends at a point strictly inside the triangle.
// The parameter is written once the plane is crossed, the point once the parameter is in (0, 1).
bool SegmentCrossesPolygon(const cVector& a, const cVector& b, const cPoly& tri, cVector& point, float& t);
bool SegmentCrossesTriangle(const cVector& a, const cVector& b, const cVector& n, const cVector& p0,
                            const cVector& p1, const cVector& p2, cVector& point, float& t);

// The crossing of SegmentCrossesPolygon with the watertight inside test: a segment through an edge or corner shared
// by triangles of one projection hits exactly one of them (casts and shots pass no seams).
bool SegmentHitsPolygon(const cVector& a, const cVector& b, const cPoly& tri, cVector& point, float& t);

bool SegmentTouchesBox(const cVector& a, const cVector& b, const cBox3d& box);

// Boxes for a quick rejection before SegmentHitsPolygon: a segment whose SegmentReach has no common area with a
// triangle's PolygonReach cannot hit it. Each is the corners' box grown by its share of the slack: 1e-5 of its
// largest coordinate, and 1 mm more for the segment. The crossing that SegmentHitsPolygon computes strays from the
// true one by a few units in the last place of the coordinates involved, far less than the two shares together.
cBox3d SegmentReach(const cVector& a, const cVector& b);
cBox3d PolygonReach(const cVector& p0, const cVector& p1, const cVector& p2);

// The triangle-box test of the level tree.
bool TriangleIntersectsBox(const cVector& p0, const cVector& p1, const cVector& p2, const cVector& n,
                           const cBox3d& box);

// Parameters of the closest points of two lines with unit directions; both 0 for parallel lines.
void ClosestLinePoints(const cVector& p1, const cVector& d1, const cVector& p2, const cVector& d2, float& s,
                       float& t);

// Separating-axis test of two oriented boxes given by centre, unit axes and full sizes. On overlap: the normal
// from A towards B along the axis of least penetration, the depth, the axis code (1-3 A's faces, 4-6 B's faces,
// 7 + 3i + j the cross product of A's axis i and B's axis j) and a contact point; returns 1, else 0.
int BoxBoxOverlap(const cVector& centreA, const cVector axesA[3], const cVector& sizeA, const cVector& centreB,
                  const cVector axesB[3], const cVector& sizeB, cVector& normal, float& depth, int& code,
                  cVector& point);

// Clips the segment a-b in place to the oriented box (centre, unit axes, full sizes); returns 2 when something
// of it lies in the box, else 0. The normal is that of the face where an end was moved the farthest.
int ClipSegmentToBox(const cVector& centre, const cVector axes[3], const cVector& size, cVector& a, cVector& b,
                     cVector& normal);

inline bool NeverTouches() { return false; }
