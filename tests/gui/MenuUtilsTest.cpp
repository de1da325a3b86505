/*
 * Pins the exact results of the small menu helpers: random draws, segment crossing, hex texts, the
 * screen scale and a few conversions. The tests call free functions directly, without a page or
 * renderer, and compare with fixed numbers, often from a table of cases. RandomSeed is the global
 * state they share, so a test sets it to 0 before it relies on a draw.
 */
#include "gui/MenuUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "kernel/Random.h"

TEST(MenuUtils, RandomDrawsFromTheSharedGeneratorAndZeroDrawsNothing) {
  RandomSeed = 0;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandomSeed, 0u);
  EXPECT_EQ(Random(100), 0);
  // From seed 0 one draw leaves 2531011, and the next must scale to 23 out of 100, so these
  // numbers fix both the generator step and the scaling.
  EXPECT_EQ(RandomSeed, 2531011u);
  EXPECT_EQ(Random(100), 23);
  // The largest draw stays below n, also for n where n * r * 32769 leaves 32 bits.
  RandomSeed = 0;
  for (int i = 0; i < 2000; ++i) {
    const int r = Random(INT_MAX);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, INT_MAX);
  }
}

TEST(MenuUtils, RandomDistinctGivesDifferentValuesOrFails) {
  int out[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(RandomDistinct(out, 5, 3), 1);
  for (int v : out) EXPECT_EQ(v, -1);  // nothing written
  RandomSeed = 0;
  // Five values for five places force a permutation of 0..4, so a single repeat would show up in
  // seen.
  EXPECT_EQ(RandomDistinct(out, 5, 5), 0);
  bool seen[5] = {};
  for (int v : out) {
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    EXPECT_FALSE(seen[v]);
    seen[v] = true;
  }
}

TEST(MenuUtils, IntersectSegments) {
  // The z of the result is the found flag, and x and y are 0 when nothing is found. In the last
  // row the lines meet at (15, 15), beyond the first segment's end at (10, 10).
  struct sCase {
    cVector a, b, c, d, expected;
  };
  const sCase cases[] = {
      {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, {5, 5, 1}},    // crossing diagonals
      {{0, 5, 0}, {10, 5, 0}, {0, 0, 0}, {10, 10, 0}, {0, 0, 0}},     // horizontal first segment
      {{10, 10, 0}, {0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {0, 0, 0}},    // a not the lower-left end
      {{0, 0, 0}, {10, 10, 0}, {3, -5, 0}, {3, 20, 0}, {3, 3, 1}},    // vertical second line
      {{4, 0, 0}, {4, 10, 0}, {0, 0, 0}, {8, 8, 0}, {4, 4, 1}},       // vertical first segment
      {{4, 0, 0}, {4, 10, 0}, {7, 0, 0}, {7, 8, 0}, {0, 0, 0}},       // both vertical
      {{0, 0, 0}, {10, 10, 0}, {30, 0, 0}, {40, -10, 0}, {0, 0, 0}},  // crossing outside the box
  };
  for (const sCase& c : cases) {
    const cVector r = IntersectSegments(c.a, c.b, c.c, c.d);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.z, c.expected.z);
  }
}

TEST(MenuUtils, HexTexts) {
  EXPECT_EQ(HexToInt("0x1g"), 32u);  // a non-digit counts as 16 in its place
  EXPECT_EQ(HexToInt("0xFF00FF00"), 0xFF00FF00u);
  EXPECT_EQ(HexToInt("0xff58685c"), 0xFF58685Cu);
  EXPECT_EQ(HexToInt("0x"), 0u);
  EXPECT_EQ(HexToInt("7"), 0u);
  EXPECT_EQ(HexToInt(nullptr), 0u);

  struct sCase {
    u32 value;
    int minDigits;
    const char* text;
  };
  // A minDigits of -1 acts as 2 in these rows, while 0 adds no padding, which turns the value 0
  // into an empty text.
  const sCase cases[] = {
      {0x1F, 0, "1F"}, {0xA, -1, "0A"}, {0, -1, "00"}, {0, 0, ""}, {255, 8, "000000FF"},
      {0x12345, 2, "12345"}, {0xFFFFFFFF, 1, "FFFFFFFF"},
  };
  char out[HEX_TEXT_SIZE];
  for (const sCase& c : cases) EXPECT_STREQ(UIntToHex(c.value, c.minDigits, out), c.text) << c.value;
  UIntToHex(0xABC, 100, out);  // padding stops at the 63 characters the text holds
  EXPECT_EQ(std::strlen(out), HEX_TEXT_SIZE - 1);
  EXPECT_STREQ(out + HEX_TEXT_SIZE - 4, "ABC");
  EXPECT_EQ(out[0], '0');
}

TEST(MenuUtils, ScreenScaleOfTheVirtualScreen) {
  float ux = 0, uy = 0;
  GetMenuScreenScale(800, 600, &ux, &uy);
  EXPECT_FLOAT_EQ(ux, 0.036090169f);
  EXPECT_FLOAT_EQ(uy, 0.036180615f);
}

TEST(MenuUtils, SmallConversions) {
  EXPECT_EQ(IsTrue("TRUE"), 1);
  EXPECT_EQ(IsTrue("tRuE"), 1);
  EXPECT_EQ(IsTrue("true1"), 0);
  EXPECT_EQ(IsTrue(""), 0);
  EXPECT_STREQ(BoolText(1), "true");
  EXPECT_STREQ(BoolText(0), "false");
  EXPECT_FLOAT_EQ(Min4(3, -2, 7, 0), -2);
  EXPECT_FLOAT_EQ(Hypot2D(3, 4), 5);
  sMenuRect r;
  r.Set(1, 2, 3, 4);
  // The decimal weights give each side its own digit, so a swapped pair would change 4321.
  EXPECT_EQ(r.left + r.top * 10 + r.right * 100 + r.bottom * 1000, 4321);
}
