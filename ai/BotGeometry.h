// The small geometry every part of the bot uses: finite vectors (records and collisions come from outside), the
// distance across the ground, and angles brought into -pi..pi.
#pragma once
#include <cmath>

#include "kernel/Vector.h"

constexpr float BOT_PI = 3.14159265f;

inline bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The distance between two places seen from above.
inline float FlatDistance(const cVector& a, const cVector& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// An angle (radians) as the shortest turn, -pi..pi; 0 for a value that is not finite.
inline float WrapAngle(float a) { return std::isfinite(a) ? std::remainder(a, 2 * BOT_PI) : 0.0f; }
