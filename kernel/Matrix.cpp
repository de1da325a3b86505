#include "kernel/Matrix.h"

#include <cmath>
#include <utility>

void cMatrix::Transpose() {
  for (int r = 0; r < 4; ++r) {
    for (int c = r + 1; c < 4; ++c) std::swap(m[r * 4 + c], m[c * 4 + r]);
  }
}

namespace {

// Identity, then cos at the two diagonal cells of the plane the rotation turns, sin at `plus`, -sin at `minus`.
void AxisRotation(cMatrix& t, float degrees, int lo, int hi, int plus, int minus) {
  const float a = degrees * DEG_TO_RAD;
  const float c = std::cos(a);
  const float s = std::sin(a);
  t.Ident();
  t.m[lo] = c;
  t.m[hi] = c;
  t.m[plus] = s;
  t.m[minus] = -s;
}

}  // namespace

void cMatrix::Xrotate(float degrees) { AxisRotation(*this, degrees, 5, 10, 6, 9); }
void cMatrix::Yrotate(float degrees) { AxisRotation(*this, degrees, 0, 10, 8, 2); }
void cMatrix::Zrotate(float degrees) { AxisRotation(*this, degrees, 0, 5, 1, 4); }

void cMatrix::Rotate(float ax, float ay, float az) {
  cMatrix step;
  Zrotate(az);
  step.Xrotate(ax);
  Concat(step);
  step.Yrotate(ay);
  Concat(step);
}

void cMatrix::RotateByAxis(const cVector& axis, float radians) {
  for (int r = 0; r < 3; ++r) {
    cVector row = Row(r);
    row.Forgat(axis, radians);
    SetRow(r, row);
  }
}

// Gauss-Jordan elimination on [M | I] with partial pivoting. Among the rows not yet used, the one with the largest
// magnitude in the column is the pivot (the first of equal values wins); rows are swapped into pivot order.
cMatrix cMatrix::Invert() const {
  float a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[r * 4 + c];
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  }

  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (a[pivot][col] == 0.0f) {
      // Singular: fall back to the inverse a rigid transform would have (transposed rotation, translation carried
      // back through it), which is what callers of a degenerate placement can still use.
      cMatrix r;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i * 4 + j] = m[j * 4 + i];
        r.m[i * 4 + 3] = -m[i * 4 + 3];
      }
      const cVector t = GetTranslate();
      r.SetRow(3, cVector(-t.Dotproduct(Row(0)), -t.Dotproduct(Row(1)), -t.Dotproduct(Row(2))));
      r.m[15] = 1.0f;
      return r;
    }
    if (pivot != col) {
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    }
    const float p = a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] /= p;
    for (int r = col + 1; r < 4; ++r) {
      const float f = a[r][col];
      if (f == 0.0f) continue;
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }

  // Back substitution: clear each column above its pivot, last column first.
  for (int col = 3; col > 0; --col) {
    for (int r = 0; r < col; ++r) {
      const float f = a[r][col];
      if (f == 0.0f) continue;
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }

  cMatrix result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) result.m[r * 4 + c] = a[r][c + 4];
  }
  return result;
}
