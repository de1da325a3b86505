/*
 * Converts rotations between quaternions, matrices, Euler angles and axis-angle form, and blends
 * two quaternions. The matrix conversions share one layout, in which row i is the image of axis i,
 * so ToQuaternion reverses ToMatrix up to sign.
 */
#include "kernel/Quaternion.h"

#include <algorithm>
#include <cmath>

// Expects a unit quaternion. A quarter turn about Z (z = w = 0.7071) gives row 0 = (0, 1, 0): X
// turns to Y.
cMatrix cQuaternion::ToMatrix() const {
  cMatrix m;
  m.Ident();
  m.SetRow(0, cVector(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)));
  m.SetRow(1, cVector(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)));
  m.SetRow(2, cVector(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)));
  return m;
}

void cQuaternion::ToQuaternion(const cMatrix& mat) {
  const auto m = [&mat](int r, int c) { return mat.m[r * 4 + c]; };
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0.0f) {
    // s is 2w here: the identity has trace 3, so s = 2 and w = 1.
    const float s = std::sqrt(trace + 1.0f);
    const float h = 0.5f / s;
    *this = cQuaternion(h * (m(1, 2) - m(2, 1)), h * (m(2, 0) - m(0, 2)), h * (m(0, 1) - m(1, 0)), s * 0.5f);
  } else {
    // Build on the largest diagonal cell, so that s stays well away from zero.
    int i = m(1, 1) > m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // s is twice component i: a half turn about X has diagonal 1, -1, -1, so s = 2 and x = 1.
    const float s = std::sqrt(m(i, i) - (m(k, k) + m(j, j)) + 1.0f);
    const float h = s != 0.0f ? 0.5f / s : 0.0f;
    float q[3];
    q[i] = s * 0.5f;
    q[j] = h * (m(j, i) + m(i, j));
    q[k] = h * (m(k, i) + m(i, k));
    *this = cQuaternion(q[0], q[1], q[2], h * (m(j, k) - m(k, j)));
  }
  Normalize();
}

// Equals qz * qy * qx under this class's product: the turn about X comes first, then Y, then Z.
void cQuaternion::EulerToQuaternion(const cVector& degrees) {
  const auto half = [](float a) { return a * 3.1415927f * 0.0055555557f * 0.5f; };
  const float hx = half(degrees.x), hy = half(degrees.y), hz = half(degrees.z);
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  x = sx * cz * cy - cx * sz * sy;
  y = sy * cx * cz + cy * sx * sz;
  z = cy * cx * sz - sx * cz * sy;
  w = sy * sx * sz + cy * cx * cz;
  Normalize();
}

cQuaternion cQuaternion::QuaternionToAxisAngle() const {
  // A unit quaternion's w can round just past +-1, where acos has no value.
  const float theta = std::acos(std::clamp(w, -1.0f, 1.0f));
  const float s = std::sin(theta);
  const float angle = 2.0f * theta * 180.0f * 0.31830987f;
  // No rotation has no axis; report X so that the result still feeds AxisAngleToQuaternion.
  if (s == 0.0f) return cQuaternion(1.0f, 0.0f, 0.0f, angle);
  return cQuaternion(x / s, y / s, z / s, angle);
}

// The axis must have unit length, as nothing is normalised here. An angle from
// QuaternionToAxisAngle is in degrees and must be converted first.
void cQuaternion::AxisAngleToQuaternion(const cVector& axis, float radians) {
  const float s = std::sin(radians * 0.5f);
  *this = cQuaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
}

cQuaternion& QuaternionSlerp(cQuaternion& result, const cQuaternion& from, const cQuaternion& to, float t) {
  float c = QuaternionDot(from, to);
  cQuaternion b = to;
  // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
  if (c < 0.0f) {
    b = -b;
    c = -c;
  }
  float wa = 1.0f - t;
  float wb = t;
  // For nearly equal inputs s approaches zero, so the linear weights stay. This also keeps a dot
  // product rounded above 1 away from acos.
  if (1.0f - c > 1e-6f) {
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  result = from * wa + b * wb;
  return result;
}
