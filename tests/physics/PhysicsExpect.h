// Float comparisons of the physics tests.
#pragma once
#include <gtest/gtest.h>

#include "kernel/Vector.h"

// Checks two vectors axis by axis, not by distance; EXPECT_PRED_FORMAT3 requires the three
// expression texts ahead of the three values.
inline testing::AssertionResult VectorNear(const char* ea, const char* eb, const char* et, const cVector& a,
                                           const cVector& b, float tolerance) {
  // A NaN in either vector makes its comparison false, so the check fails at any tolerance.
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << ea << " = (" << a.x << ", " << a.y << ", " << a.z << "), " << eb << " = ("
                                     << b.x << ", " << b.y << ", " << b.z << ")";
}

#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(VectorNear, a, b, tol)
