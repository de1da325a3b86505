/*
 * Culls boxes against six planes by testing at most two opposite corners per plane. SetupSides
 * must run again whenever a normal changes, since both CullBBox overloads rely on the selectors it
 * caches. The masked overload reports the planes still straddled, so a caller can pass that mask
 * on for boxes contained in this one.
 */
#include "Graphics_Engine/Frustum.h"

#include <cmath>

const int sFrustrum::CornerSelectors[8][6] = {
    {1, 1, 1, 0, 0, 0}, {1, 1, 0, 0, 0, 1}, {1, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 1, 1},
    {0, 1, 1, 1, 0, 0}, {0, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 1, 0}, {0, 0, 0, 1, 1, 1},
};

void sPlane::Set(const cVector& u, const cVector& v, const cVector& w) {
  const cVector n = (w - u) % (v - u);
  const float len = n.Len();
  // The negated comparison also catches a NaN length, which `len < 1e-10f` would let through.
  if (!(len >= 1e-10f)) {
    cPlane::Set(0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  normal = n / len;
  d = -normal.Dotproduct(u);
}

void sFrustrum::SetupSides() {
  for (int i = 0; i < 6; ++i) {
    const cVector& n = planes[i].normal;
    // A normal of (0, -1, 0) gives index 2: farthest corner (max.x, min.y, max.z), nearest (min.x,
    // max.y, min.z).
    sides[i] = CornerSelectors[4 * (n.x < 0) + 2 * (n.y < 0) + (n.z < 0)];
  }
}

namespace {

cVector Corner(const cBox3d& box, const int* s) {
  return cVector(s[0] ? box.max.x : box.min.x, s[1] ? box.max.y : box.min.y, s[2] ? box.max.z : box.min.z);
}

// 1 outside, 2 straddling, 0 inside one plane.
int TestPlane(const cPlane& plane, const int* side, const cBox3d& box) {
  if (plane.DistanceToPoint(Corner(box, side)) < 0) return CULL_OUTSIDE;
  if (plane.DistanceToPoint(Corner(box, side + 3)) < 0) return CULL_INTERSECTING;
  return CULL_INSIDE;
}

}  // namespace

int sFrustrum::CullBBox(const cBox3d& box) const {
  int result = CULL_INSIDE;
  for (int i = 0; i < 6; ++i) {
    // A plane without a selector is skipped, so before SetupSides every box counts as inside.
    if (!sides[i]) continue;
    const int r = TestPlane(planes[i], sides[i], box);
    if (r == CULL_OUTSIDE) return CULL_OUTSIDE;
    if (r == CULL_INTERSECTING) result = CULL_INTERSECTING;
  }
  return result;
}

int sFrustrum::CullBBox(const cBox3d& box, int mask, int* outMask, int* lastFailing) const {
  const int last = *lastFailing;
  if (last >= 0 && last < 6 && (mask & (1 << last)) && sides[last] &&
      TestPlane(planes[last], sides[last], box) == CULL_OUTSIDE)
    return CULL_OUTSIDE;
  *outMask = 0;
  // `outMask` is complete only when the loop finishes; after CULL_OUTSIDE it must not be used.
  int result = CULL_INSIDE;
  for (int i = 0; i < 6; ++i) {
    if (!(mask & (1 << i)) || !sides[i]) continue;
    const int r = TestPlane(planes[i], sides[i], box);
    if (r == CULL_OUTSIDE) {
      *lastFailing = i;
      return CULL_OUTSIDE;
    }
    if (r == CULL_INTERSECTING) {
      *outMask |= 1 << i;
      result = CULL_INTERSECTING;
    }
  }
  *lastFailing = -1;
  return result;
}
