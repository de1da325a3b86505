// The scale that turns a body's box ellipsoid into a sphere: lengths along two of the body's axes are scaled, the
// third (its up axis) is left alone. The soldier and the car test the level in that space.
#pragma once
#include "kernel/Vector.h"

// v with its parts along the unit axes a and b scaled by sa and sb.
inline cVector ScaleAlongAxes(const cVector& v, const cVector& a, float sa, const cVector& b, float sb) {
  return v + a * ((sa - 1.0f) * v.Dotproduct(a)) + b * ((sb - 1.0f) * v.Dotproduct(b));
}

// The scale of one extent against the up extent: 1 for a flat or missing extent (no division by 0).
inline float SphereScale(float up, float extent) { return extent > 0 && up > 0 ? up / extent : 1.0f; }
