// The three-component float vector of every subsystem: positions, directions, velocities, normals.
// Several operators carry an unusual meaning: `*` of two vectors is component-wise, `%` is the cross product,
// `||` the part along a unit vector and `^` the part at right angles to it. Nothing here allocates or fails;
// only the normalisations guard a division.
#pragma once
#include <cmath>

class cMatrix;

// Normalisations give the zero vector below this length.
constexpr float VECTOR_NORM_EPSILON = 1e-10f;

class cVector {
 public:
  float x, y, z;

  cVector() = default;  // components left unset: vectors are made in bulk
  constexpr cVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void Set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }

  // 0 = x, 1 = y, 2 = z; the index is the caller's to keep in range.
  float& operator[](int i) { return this->*kAxis[i]; }
  float operator[](int i) const { return this->*kAxis[i]; }

  bool operator==(const cVector& b) const { return x == b.x && y == b.y && z == b.z; }
  bool operator!=(const cVector& b) const { return !(*this == b); }

  cVector& operator+=(const cVector& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  cVector& operator-=(const cVector& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  cVector& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  // One division, then three products (unlike operator/).
  cVector& operator/=(float f) { return *this *= 1.0f / f; }

  cVector operator+(const cVector& b) const { return cVector(x + b.x, y + b.y, z + b.z); }
  cVector operator-(const cVector& b) const { return cVector(x - b.x, y - b.y, z - b.z); }
  cVector operator*(float f) const { return cVector(x * f, y * f, z * f); }
  cVector operator*(const cVector& b) const { return cVector(x * b.x, y * b.y, z * b.z); }
  cVector operator/(float f) const { return cVector(x / f, y / f, z / f); }
  cVector operator-() const { return cVector(-x, -y, -z); }

  // Normalised copy; a length of 1e-10 or less gives the zero vector (Norm keeps exactly 1e-10).
  cVector operator~() const {
    const float len = Len();
    if (len <= VECTOR_NORM_EPSILON) return cVector(0.0f, 0.0f, 0.0f);
    return *this * (1.0f / len);
  }

  cVector operator%(const cVector& b) const {
    return cVector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
  }
  cVector& operator%=(const cVector& b) { return *this = *this % b; }
  void Crossproduct(const cVector* b) { *this %= *b; }

  float Dotproduct(const cVector& b) const { return x * b.x + y * b.y + z * b.z; }
  float Dotproduct(const cVector* b) const { return Dotproduct(*b); }

  // The part along the unit vector b. A non-unit b scales the result by its squared length.
  cVector operator||(const cVector& b) const { return b * Dotproduct(b); }
  // The part at right angles to the unit vector b.
  cVector operator^(const cVector& b) const { return *this - (*this || b); }
  cVector& operator^=(const cVector& b) { return *this = *this ^ b; }

  // Splits this vector into its part along the unit axis and the rest; this vector is unchanged.
  void PMbont(const cVector& axis, cVector& parallel, cVector& perpendicular) const {
    const cVector along = *this || axis;
    const cVector rest = *this - along;
    parallel = along;
    perpendicular = rest;
  }

  // Multiplies the component along the unit axis by f.
  void Scale(const cVector& axis, float f) { *this += axis * (Dotproduct(axis) * (f - 1.0f)); }

  // Turns the vector about the unit axis by -angle (radians); cMatrix::RotateByAxis uses it for each axis row.
  void Forgat(const cVector& axis, float angle) {
    const cVector p = *this ^ axis;
    const cVector turn = axis % p;
    *this += p * (std::cos(-angle) - 1.0f) + turn * std::sin(-angle);
  }

  float SqrLen() const { return x * x + y * y + z * z; }
  float Len() const { return std::sqrt(SqrLen()); }

  // Normalises in place and returns the former length; below 1e-10 the vector becomes zero.
  float Norm() {
    const float len = Len();
    if (len < VECTOR_NORM_EPSILON) {
      Set(0.0f, 0.0f, 0.0f);
    } else {
      *this *= 1.0f / len;
    }
    return len;
  }

  // Transforms by a matrix (row vector times matrix); defined in kernel/Matrix.h.
  void Rotate(const cMatrix& m);                        // as a point, with the translation row
  void Rotate(const cMatrix& m, const cVector& pivot);  // (this - pivot) as a point; the pivot is not added back
  void Rotate_w0(const cMatrix& m);                     // as a direction, 3x3 part only
  float Rotate_w1(const cMatrix& m);                    // (x, y, z, 1) by all 16 cells; returns w, undivided
  void HackRotate(const cMatrix& m);                    // as a direction by the inverse of m

 private:
  static constexpr float cVector::*kAxis[3] = {&cVector::x, &cVector::y, &cVector::z};
};

static_assert(sizeof(cVector) == 3 * sizeof(float), "cVector is three packed floats");

// The transforms above need the whole matrix; including it here lets every user of cVector call them.
#include "kernel/Matrix.h"
