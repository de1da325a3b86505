// Yes-or-no tests of segments against triangles and boxes; the level tree files polygons with the triangle-box
// test and the world's casts use the segment-triangle tests. All pure functions on the caller's vectors.
#pragma once
#include "kernel/Box.h"
#include "kernel/Vector.h"

class cPoly;

// The three 2D cross products of (corner i - x) x (corner i+1 - x) after dropping the normal's dominant axis.
void ProjectedCrosses(const cVector& p0, const cVector& p1, const cVector& p2, const cVector& n, const cVector& x,
                      float cross[3]);

// Closed test: a segment that touches the triangle's boundary or ends on it counts.
bool SegmentTouchesTriangle(const cVector& a, const cVector& b, const cPoly& tri);
bool SegmentTouchesTriangle(const cVector& a, const cVector& b, const cVector& n, const cVector& p0,
                            const cVector& p1, const cVector& p2);

// Strict test: the segment crosses the plane strictly between its ends at a point strictly inside the triangle.
// The parameter is written once the plane is crossed, the point once the parameter is in (0, 1).
bool SegmentCrossesPolygon(const cVector& a, const cVector& b, const cPoly& tri, cVector& point, float& t);
bool SegmentCrossesTriangle(const cVector& a, const cVector& b, const cVector& n, const cVector& p0,
                            const cVector& p1, const cVector& p2, cVector& point, float& t);

bool SegmentTouchesBox(const cVector& a, const cVector& b, const cBox3d& box);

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
