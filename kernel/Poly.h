// A triangle with its unit face normal and three in-plane edge normals, the face record of the collision code.
// The face normal is normalise(e1 x e0): the opposite orientation of the plane cPlane::SetFromThreePoints builds
// from the same corners.
#pragma once
#include <cmath>

#include "kernel/Matrix.h"
#include "kernel/Vector.h"

// 1/sqrt(3): above it, a normal component is the dominant axis for the point-in-triangle projection.
constexpr float POLY_DOMINANT_AXIS = 0.57735026f;

class cPoly {
 public:
  cVector p0, p1, p2;
  cVector normal;
  cVector edgeNormal[3];  // edge k normal = normalise(ek x normal), e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2

  cPoly() {}
  // Corners only; no normal is computed.
  cPoly(const cVector& a, const cVector& b, const cVector& c) : p0(a), p1(b), p2(c) {}

  void Set(const cVector& a, const cVector& b, const cVector& c) {
    p0 = a;
    p1 = b;
    p2 = c;
    CalcAllNormals();
  }

  // The face normal only; the edge normals stay as they are.
  void CalcNormal() {
    normal = (p2 - p1) % (p1 - p0);
    normal.Norm();
  }

  void CalcAllNormals() {
    CalcNormal();
    const cVector edges[3] = {p1 - p0, p2 - p1, p0 - p2};
    for (int k = 0; k < 3; ++k) {
      edgeNormal[k] = edges[k] % normal;
      edgeNormal[k].Norm();
    }
  }

  // Moves the corners as points by m and recomputes the face normal; the edge normals stay as they are.
  void Resize(const cMatrix& m) {
    p0.Rotate(m);
    p1.Rotate(m);
    p2.Rotate(m);
    CalcNormal();
  }

  // Whether p, projected along the dominant normal axis, lies strictly inside; edges and corners are outside and
  // the winding does not matter.
  bool IsInside(const cVector& p) const {
    int u = 0, w = 2;
    if (std::fabs(normal.x) > POLY_DOMINANT_AXIS) {
      u = 1;
    } else if (std::fabs(normal.z) > POLY_DOMINANT_AXIS) {
      w = 1;
    }
    const cVector q[3] = {p0 - p, p1 - p, p2 - p};
    float cross[3];
    for (int i = 0; i < 3; ++i) {
      const cVector& a = q[i];
      const cVector& b = q[(i + 1) % 3];
      cross[i] = a[u] * b[w] - a[w] * b[u];
    }
    return (cross[0] > 0.0f && cross[1] > 0.0f && cross[2] > 0.0f) ||
           (cross[0] < 0.0f && cross[1] < 0.0f && cross[2] < 0.0f);
  }
};
