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

// Gauss-Jordan elimination on [M | I] with partial pivoting. For each column, among the rows not yet used (in
// their original order) the one with the largest magnitude is the pivot, the first of equal values winning; the
// right half taken in pivot order is the inverse.
cMatrix cMatrix::Invert() const {
  float a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[r * 4 + c];
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  }
  // Subtracts f times row `from` from row `to`.
  const auto eliminate = [&a](int to, int from, float f) {
    if (f == 0.0f) return;
    for (int c = 0; c < 8; ++c) a[to][c] -= f * a[from][c];
  };

  bool used[4] = {false, false, false, false};
  int pivotRow[4];
  for (int col = 0; col < 4; ++col) {
    int pivot = -1;
    for (int r = 0; r < 4; ++r) {
      if (!used[r] && (pivot < 0 || std::fabs(a[r][col]) > std::fabs(a[pivot][col]))) pivot = r;
    }
    if (a[pivot][col] == 0.0f) return SingularInverse();
    used[pivot] = true;
    pivotRow[col] = pivot;
    const float p = a[pivot][col];
    for (int c = 0; c < 8; ++c) a[pivot][c] /= p;
    for (int r = 0; r < 4; ++r) {
      if (!used[r]) eliminate(r, pivot, a[r][col]);
    }
  }

  // Back substitution: clear each column from the rows that pivoted before it, last column first.
  for (int col = 3; col > 0; --col) {
    for (int above = 0; above < col; ++above) {
      eliminate(pivotRow[above], pivotRow[col], a[pivotRow[above]][col]);
    }
  }

  cMatrix result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) result.m[r * 4 + c] = a[pivotRow[r]][c + 4];
  }
  return result;
}

// What a singular matrix inverts to: the inverse a rigid transform would have (transposed 3x3, translation
// carried back through it), which callers of a degenerate placement can still use.
cMatrix cMatrix::SingularInverse() const {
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
