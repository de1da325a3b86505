// The small geometry every part of the bot uses: finite vectors (records and collisions come from outside), the
// distance across the ground and to a stretch, a body's running, and angles brought into -pi..pi.
#pragma once
#include <algorithm>
#include <cmath>

#include "kernel/Vector.h"

constexpr float BOT_PI = 3.14159265f;

inline bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The distance between two places seen from above.
inline float FlatDistance(const cVector& a, const cVector& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The point of the stretch from `a` to `b` nearest to `p`, and the distance from `p` to it.
inline cVector NearestOnStretch(const cVector& p, const cVector& a, const cVector& b) {
  const cVector ab = b - a;
  const float l2 = ab.SqrLen();
  const float k = l2 > 0 ? std::clamp((p - a).Dotproduct(ab) / l2, 0.0f, 1.0f) : 0.0f;
  return a + ab * k;
}
inline float ToStretch(const cVector& p, const cVector& a, const cVector& b) {
  return (p - NearestOnStretch(p, a, b)).Len();
}

// A body's velocity as running: one not finite or faster than MAX_RUNNING_SPEED (a throw by a blast, a body put
// somewhere else) is no running, and nothing is foreseen from it.
constexpr float MAX_RUNNING_SPEED = 40.0f;  // m/s
inline cVector Running(const cVector& velocity) {
  return Finite(velocity) && velocity.SqrLen() < MAX_RUNNING_SPEED * MAX_RUNNING_SPEED ? velocity : cVector(0, 0, 0);
}

// An angle (radians) as the shortest turn, -pi..pi; 0 for a value that is not finite.
inline float WrapAngle(float a) { return std::isfinite(a) ? std::remainder(a, 2 * BOT_PI) : 0.0f; }
