/*
 * Checks the tyre's contact value mid-tread and at both edges, where half the 0.2 width is added
 * or taken off, plus two default values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/TyreModel.h"

TEST(TyreModel, ContactValueAcrossTheTread) {
  cTyreModel tyre;
  tyre.radius = 0.4f;
  tyre.width = 0.2f;
  EXPECT_NEAR(tyre.ContactValue(0), std::sqrt(1.001f) * 0.4f, 1e-6f);
  EXPECT_NEAR(tyre.ContactValue(1), std::sqrt(0.001f) * 0.4f + 0.1f, 1e-6f);
  EXPECT_NEAR(tyre.ContactValue(-1), std::sqrt(0.001f) * 0.4f - 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(tyre.frictionZ[0], 1);
  EXPECT_FLOAT_EQ(tyre.slipFactor, 0.1f);
}
