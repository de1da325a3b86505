// A plane n . p + d = 0; the signed distance of a point is n . p + d.
#pragma once
#include "kernel/Vector.h"

// Cross products with a squared length below this make no plane.
constexpr float PLANE_DEGENERATE_SQR = 1e-6f;

class cPlane {
 public:
  cVector normal;
  float d;

  cPlane() = default;  // fields left unset
  cPlane(const cVector& n, float d_) : normal(n), d(d_) {}

  void Set(float nx, float ny, float nz, float d_) {
    normal.Set(nx, ny, nz);
    d = d_;
  }

  // The plane through three points with normal (p1 - p0) x (p2 - p0), normalised. Returns the cross product's
  // length (twice the triangle's area), or 0 with all four fields zero for (nearly) collinear points.
  float SetFromThreePoints(const cVector& p0, const cVector& p1, const cVector& p2) {
    const cVector n = (p1 - p0) % (p2 - p0);
    if (n.SqrLen() < PLANE_DEGENERATE_SQR) {
      Set(0.0f, 0.0f, 0.0f, 0.0f);
      return 0.0f;
    }
    const float len = n.Len();
    normal = n / len;
    d = -normal.Dotproduct(p0);
    return len;
  }

  float DistanceToPoint(const cVector& p) const { return normal.Dotproduct(p) + d; }
};

static_assert(sizeof(cPlane) == 4 * sizeof(float), "cPlane is four packed floats");
