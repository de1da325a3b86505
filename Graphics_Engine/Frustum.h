// The view volume as 8 corners and 6 planes, with box tests for the level tree's walk: each plane keeps a corner
// selector picked from the signs of its normal, so a box is tested with two corners per plane. A point is inside a
// plane when n.p + d >= 0.
#pragma once
#include "kernel/Box.h"
#include "kernel/Plane.h"
#include "kernel/Vector.h"

enum eCull { CULL_INSIDE = 0, CULL_OUTSIDE = 1, CULL_INTERSECTING = 2 };

// A plane of a shadow volume.
struct sPlane : cPlane {
  // Through U with normal unit((W - U) x (V - U)); all zero for a cross product shorter than 1e-10.
  void Set(const cVector& u, const cVector& v, const cVector& w);
  void Invert() {
    normal = -normal;
    d = -d;
  }
};

struct sFrustrum {
  cVector corners[8];
  cPlane planes[6];
  // Per plane: which of the box's bounds (1 max, 0 min) make the corner farthest along the normal (x, y, z), then
  // the one farthest against it.
  const int* sides[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

  static const int CornerSelectors[8][6];

  void SetupSides();
  int CullBBox(const cBox3d& box) const;
  // Tests only the planes whose bit is in `mask`, the remembered last failing plane first; `outMask` gets the planes
  // the box straddles. An outside plane is remembered in `lastFailing`; any other answer forgets it.
  int CullBBox(const cBox3d& box, int mask, int* outMask, int* lastFailing) const;
};
