// Comparisons for the math tests: exact where the convention is exact, within a tolerance where sin/cos round.
#pragma once
#include <gtest/gtest.h>

#include "kernel/Matrix.h"
#include "kernel/Quaternion.h"
#include "kernel/Vector.h"

namespace test {

// Absolute tolerance for each component, not scaled by its size. Tests that need exact equality
// pass 0.0f instead.
constexpr float kTol = 1e-5f;

inline ::testing::AssertionResult Near(const cVector& got, const cVector& want, float tol = kTol) {
  for (int k = 0; k < 3; ++k) {
    // The negated <= makes NaN fail, since a comparison with NaN is false; writing > tol would let
    // it pass.
    if (!(std::fabs(got[k] - want[k]) <= tol)) {
      return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") != (" << want.x
                                           << ", " << want.y << ", " << want.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Compares the four components as they stand, so q and -q count as different although they are the
// same rotation.
inline ::testing::AssertionResult Near(const cQuaternion& got, const cQuaternion& want, float tol = kTol) {
  const float g[4] = {got.x, got.y, got.z, got.w};
  const float w[4] = {want.x, want.y, want.z, want.w};
  for (int k = 0; k < 4; ++k) {
    if (!(std::fabs(g[k] - w[k]) <= tol)) {
      return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                           << ") != (" << want.x << ", " << want.y << ", " << want.z << ", " << want.w
                                           << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Stops at the first cell that differs and names its flat index, row * 4 + column.
inline ::testing::AssertionResult Near(const cMatrix& got, const cMatrix& want, float tol = kTol) {
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(got.m[i] - want.m[i]) <= tol)) {
      return ::testing::AssertionFailure() << "cell " << i << ": " << got.m[i] << " != " << want.m[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Takes the cells row by row, with the translation in cells 12 to 14. The list's length is not
// checked here, so give all 16.
inline cMatrix Cells(std::initializer_list<float> cells) {
  cMatrix m;
  m.SetCell(cells.begin());
  return m;
}

inline cMatrix Identity() {
  cMatrix m;
  m.Ident();
  return m;
}

// Plain triple-loop product, independent of cMatrix::Concat.
inline cMatrix Product(const cMatrix& a, const cMatrix& b) {
  // Sums go into a separate matrix, so a and b may be the same object. With row vectors the result
  // applies a first, then b.
  cMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  }
  return r;
}

}  // namespace test
