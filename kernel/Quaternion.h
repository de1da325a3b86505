// The rotation record of animation keys and their blending: x, y, z, then the scalar part w.
// EulerToQuaternion takes degrees, AxisAngleToQuaternion radians, and QuaternionToAxisAngle returns degrees.
#pragma once
#include <cmath>

#include "kernel/Matrix.h"
#include "kernel/Vector.h"

class cQuaternion {
 public:
  float x, y, z, w;

  constexpr cQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  constexpr cQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  void Identity() { *this = cQuaternion(); }

  cQuaternion& operator+=(const cQuaternion& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    w += b.w;
    return *this;
  }
  cQuaternion& operator-=(const cQuaternion& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    w -= b.w;
    return *this;
  }
  cQuaternion& operator*=(const cQuaternion& b) { return *this = *this * b; }
  cQuaternion& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  cQuaternion& operator/=(float f) {
    x /= f;
    y /= f;
    z /= f;
    w /= f;
    return *this;
  }

  cQuaternion operator+() const { return *this; }
  cQuaternion operator-() const { return cQuaternion(-x, -y, -z, -w); }
  cQuaternion operator+(const cQuaternion& b) const { return cQuaternion(x + b.x, y + b.y, z + b.z, w + b.w); }
  cQuaternion operator-(const cQuaternion& b) const { return cQuaternion(x - b.x, y - b.y, z - b.z, w - b.w); }
  // The product a (x) b.
  cQuaternion operator*(const cQuaternion& b) const {
    return cQuaternion(w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                       w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z);
  }
  cQuaternion operator*(float f) const { return cQuaternion(x * f, y * f, z * f, w * f); }
  // One division, then four products (unlike operator/=).
  cQuaternion operator/(float f) const { return *this * (1.0f / f); }

  bool operator==(const cQuaternion& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
  bool operator!=(const cQuaternion& b) const { return !(*this == b); }

  float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  // Divides by the length and returns it; a zero quaternion stays zero instead of becoming NaN.
  float Normalize() {
    const float len = Length();
    if (len != 0.0f) *this /= len;
    return len;
  }

  cMatrix ToMatrix() const;
  // From the 3x3 part of a rotation matrix, normalised.
  void ToQuaternion(const cMatrix& m);
  // From three angles in degrees (the vector's x, y, z), normalised.
  void EulerToQuaternion(const cVector& degrees);
  // x, y, z = the unit rotation axis, w = the angle in degrees.
  cQuaternion QuaternionToAxisAngle() const;
  void AxisAngleToQuaternion(const cVector& axis, float radians);
};

static_assert(sizeof(cQuaternion) == 4 * sizeof(float), "cQuaternion is four packed floats");

inline float QuaternionDot(const cQuaternion& a, const cQuaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Spherical interpolation from `from` to `to` along the shorter arc; the result is not normalised. The result may
// be one of the inputs.
cQuaternion& QuaternionSlerp(cQuaternion& result, const cQuaternion& from, const cQuaternion& to, float t);
