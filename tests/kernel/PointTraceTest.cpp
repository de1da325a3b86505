/*
 * Checks that a full trace overwrites its oldest samples and that a trace of size zero stores
 * nothing.
 */
#include "kernel/PointTrace.h"

#include <gtest/gtest.h>

namespace {

TEST(PointTraceTest, RingKeepsTheLastSamples) {
  cPointTrace trace(4);
  int count = 0;
  for (int i = 0; i < 6; ++i) count = trace.Add({float(i), 0, 0}, {1, 2, 3}, i * 10);
  EXPECT_EQ(count, 4);
  // Samples 4 and 5 overwrote 0 and 1.
  EXPECT_EQ(trace.Values[0], 40);
  EXPECT_EQ(trace.Values[1], 50);
  EXPECT_EQ(trace.Values[2], 20);
  // Sample 5 starts at x = 5 and adds 1.
  EXPECT_FLOAT_EQ(trace.EndPoints[1].x, 6.0f);
  EXPECT_FLOAT_EQ(trace.EndPoints[1].z, 3.0f);
  cPointTrace none(0);
  EXPECT_EQ(none.Add({}, {}, 1), 0);
}

}  // namespace
