#include "gui/Mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "tests/common/TestCommon.h"

namespace {
class MaskTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(true);
  }
  void TearDown() override { cFileManager::Done(); }
  bool Load(const std::string& text) {
    test::WriteFile("mask.txt", text);
    return mask.Load("mask.txt");
  }
  int ErrorLines() const {
    const std::string log = test::ReadFile("debug.log");
    int n = 0;
    for (size_t at = log.find("Error in Mask!!!"); at != std::string::npos; at = log.find("Error in Mask!!!", at + 1))
      ++n;
    return n;
  }
  test::cTempDir dir;
  cMask mask;
};
}  // namespace

TEST_F(MaskTest, CellsAtFractionsOfTheSize) {
  ASSERT_TRUE(Load("4 2\n0110\n1111\n"));
  EXPECT_EQ(mask.Test(0.5f, 0.2f), 1);
  EXPECT_EQ(mask.Test(0.1f, 0.2f), 0);
  EXPECT_EQ(mask.Test(0.1f, 0.7f), 1);
  EXPECT_EQ(mask.Test(0.9999999f, 0.9999999f), 1);
  // A point on or beyond the right or bottom edge, or before the top-left corner, is outside.
  const std::pair<float, float> outside[] = {{1.0f, 0.5f}, {0.5f, 1.0f}, {-0.01f, 0.5f}, {0.5f, -0.2f}, {NAN, 0.5f}};
  for (const auto& [u, v] : outside)
    EXPECT_EQ(mask.Test(u, v), 0) << u << " " << v;
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(MaskTest, BadAndMissingCellsLogAndCountAsOutside) {
  ASSERT_TRUE(Load("4 2 0x10 01"));
  EXPECT_EQ(mask.Test(0.3f, 0.2f), 0);  // the cell x
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_EQ(mask.Test(0.3f, 0.7f), 1);
  EXPECT_EQ(mask.Test(0.6f, 0.7f), 0);  // the short row's zero cells
  EXPECT_EQ(mask.Test(0.9f, 0.7f), 0);
  EXPECT_EQ(ErrorLines(), 3);
}

TEST_F(MaskTest, RefusedOrMissingMaskLeavesTheRectangleToDecide) {
  EXPECT_FALSE(mask.Load("nothing-here.txt"));
  EXPECT_EQ(mask.Test(0.5f, 0.5f), 1);
  for (const char* text : {"-1 2 01 10", "0 2", "2 0", "100000 100000 1", "4097 1 1", "", "4"}) {
    EXPECT_FALSE(Load(text)) << text;
    EXPECT_EQ(mask.data, nullptr);
    EXPECT_EQ(mask.width, 0);
    EXPECT_EQ(mask.Test(0.5f, 0.5f), 1);
  }
  EXPECT_NE(test::ReadFile("debug.log").find("*** cMask::Load - Bad mask size -1 x 2: mask.txt"), std::string::npos);
}

TEST_F(MaskTest, LongRowsAreCutAndRowsBeyondTheHeightIgnored) {
  ASSERT_TRUE(Load("2 2 0111111111111111111 10 11 11 11 11"));
  EXPECT_EQ(mask.Test(0.2f, 0.2f), 0);
  EXPECT_EQ(mask.Test(0.7f, 0.2f), 1);
  EXPECT_EQ(mask.Test(0.2f, 0.7f), 1);
  EXPECT_EQ(mask.Test(0.7f, 0.7f), 0);
  // A wide mask with a row far wider than it.
  ASSERT_TRUE(Load("2000 1 " + std::string(5000, '1')));
  EXPECT_EQ(mask.Test(0.99f, 0), 1);
  EXPECT_EQ(ErrorLines(), 0);
  // The tokenizer keeps 2046 characters of a token: the cells of the widest masks beyond them stay empty.
  ASSERT_TRUE(Load("4096 1 " + std::string(5000, '1')));
  EXPECT_EQ(mask.Test(0.49f, 0), 1);
  EXPECT_EQ(mask.Test(0.99f, 0), 0);
}
