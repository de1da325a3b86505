/*
 * Pins the exact sequences of two random generators, whose state is global and so is seeded before
 * use, and the truncation rules of CopyTextField.
 */
#include <gtest/gtest.h>

#include "kernel/Random.h"
#include "kernel/TextField.h"

TEST(Random, SharedGeneratorFollowsTheRecurrenceFromZero) {
  RandomSeed = 0;
  // state 1: 2531011 -> bits 16..30 = 38; state 2: 2531011*214013+2531011 mod 2^32
  EXPECT_EQ(RandomDraw(), 38);
  EXPECT_EQ(RandomSeed, 2531011u);
  EXPECT_EQ(RandomDraw(), 7719);
  EXPECT_EQ(RandomDraw(), 21238);
  RandomSeed = 0;
  EXPECT_EQ(RandomDraw(), 38);
}

TEST(Random, CrtStandInStartsFromOne) {
  // With the same recurrence, seed 1 gives 214013 + 2531011 = 2745024, and its bits from 16 up are
  // 41.
  CrtSrand(1);
  EXPECT_EQ(CrtRand(), 41);
  EXPECT_EQ(CrtRand(), 18467);
  EXPECT_EQ(CrtRand(), 6334);
  CrtSrand(1);
  EXPECT_EQ(CrtRand(), 41);
}

TEST(TextField, CutsToTheFieldAndSaysSo) {
  char field[8];
  struct {
    const char* src;
    const char* want;
    bool fits;
  } cases[] = {{"short", "short", true}, {"1234567", "1234567", true}, {"12345678", "1234567", false},
               {"", "", true},           {nullptr, "", true}};
  // Seven characters and the terminator just fill the field.
  for (const auto& c : cases) {
    EXPECT_EQ(CopyTextField(field, c.src), c.fits) << (c.src ? c.src : "null");
    EXPECT_STREQ(field, c.want);
  }
  EXPECT_FALSE(CopyTextField(nullptr, 0, "x"));
}
