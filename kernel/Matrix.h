// The 4x4 float transform of every subsystem. Cell r*4 + c holds row r, column c; rows 0-2 are the images of the
// X, Y and Z axes, row 3 the translation. Points are row vectors (p' = p * M), so A.Concat(B) applies A first,
// then B. Xrotate, Yrotate, Zrotate and Rotate take degrees; RotateByAxis takes radians.
#pragma once
#include "kernel/Vector.h"

// Degrees to radians, as the angle-taking operations convert.
constexpr float DEG_TO_RAD = 0.017453292f;

class cMatrix {
 public:
  float m[16];

  cMatrix() = default;  // cells left unset

  void Ident() { SetCell(kIdentity); }
  void SetCell(const float* cells) {
    for (int i = 0; i < 16; ++i) m[i] = cells[i];
  }

  void Transpose();

  // Identity, then the rotation about one axis (degrees).
  void Xrotate(float degrees);
  void Yrotate(float degrees);
  void Zrotate(float degrees);
  // Zrotate(az) * Xrotate(ax) * Yrotate(ay): Z first, then X, then Y; no translation.
  void Rotate(float ax, float ay, float az);
  void Rotate(const cVector& angles) { Rotate(angles.x, angles.y, angles.z); }
  // Turns each axis row about the unit axis (cVector::Forgat); translation and column 3 stay.
  void RotateByAxis(const cVector& axis, float radians);

  // this = this * b; b may be this matrix.
  void Concat(const cMatrix& b) {
    cMatrix r;
    for (int row = 0; row < 4; ++row) {
      const float* a = m + row * 4;
      for (int c = 0; c < 4; ++c) {
        r.m[row * 4 + c] = a[0] * b.m[c] + a[1] * b.m[4 + c] + a[2] * b.m[8 + c] + a[3] * b.m[12 + c];
      }
    }
    *this = r;
  }

  // General inverse (scaled, sheared and projective matrices too); this matrix is unchanged. A singular matrix
  // gives the transposed 3x3 part with the translation carried back through it.
  cMatrix Invert() const;

  // The axis rows normalised (cVector::Norm) and their former lengths.
  void Extract(cVector& x, cVector& y, cVector& z, cVector& scale) const {
    x = Row(0);
    y = Row(1);
    z = Row(2);
    scale.Set(x.Norm(), y.Norm(), z.Norm());
  }
  // Writes the axis rows scaled by scale's components; the other cells stay.
  void Construct(const cVector& x, const cVector& y, const cVector& z, const cVector& scale) {
    SetRow(0, x * scale.x);
    SetRow(1, y * scale.y);
    SetRow(2, z * scale.z);
  }

  void Translate(const cVector& v) { SetRow(3, Row(3) + v); }
  void SetTranslate(const cVector& v) { SetRow(3, v); }
  cVector GetTranslate() const { return Row(3); }

  // Scale and SetScale touch only the diagonal: on a rotated matrix they do not scale whole rows.
  void SetScale(const cVector& v) { SetDiagonal(v.x, v.y, v.z); }
  void SetScale(float f) { SetDiagonal(f, f, f); }
  void Scale(const cVector& v) { SetDiagonal(m[0] * v.x, m[5] * v.y, m[10] * v.z); }
  void Scale(float f) { SetDiagonal(m[0] * f, m[5] * f, m[10] * f); }

  // The first three cells of a row.
  cVector Row(int r) const { return cVector(m[r * 4], m[r * 4 + 1], m[r * 4 + 2]); }
  void SetRow(int r, const cVector& v) {
    m[r * 4] = v.x;
    m[r * 4 + 1] = v.y;
    m[r * 4 + 2] = v.z;
  }

 private:
  static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  cMatrix SingularInverse() const;

  void SetDiagonal(float sx, float sy, float sz) {
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[15] = 1.0f;
  }
};

static_assert(sizeof(cMatrix) == 16 * sizeof(float), "cMatrix is 16 packed floats");

// cVector's transforms, kept inline: they run for every vertex and body each frame.

inline void cVector::Rotate(const cMatrix& t) {
  const float* c = t.m;
  Set(x * c[0] + y * c[4] + z * c[8] + c[12], x * c[1] + y * c[5] + z * c[9] + c[13],
      x * c[2] + y * c[6] + z * c[10] + c[14]);
}

inline void cVector::Rotate(const cMatrix& t, const cVector& pivot) {
  *this -= pivot;
  Rotate(t);
}

inline void cVector::Rotate_w0(const cMatrix& t) {
  const float* c = t.m;
  Set(x * c[0] + y * c[4] + z * c[8], x * c[1] + y * c[5] + z * c[9], x * c[2] + y * c[6] + z * c[10]);
}

inline float cVector::Rotate_w1(const cMatrix& t) {
  const float w = x * t.m[3] + y * t.m[7] + z * t.m[11] + t.m[15];
  Rotate(t);
  return w;
}

inline void cVector::HackRotate(const cMatrix& t) { Rotate_w0(t.Invert()); }
