/*
 * Checks the curve class that maps x to y through evenly spaced samples, each a fraction of the y
 * range. Curves are built as raw bytes by FvBytes and loaded through a memory reader, or saved and
 * loaded through the file manager. Refused data must leave an empty curve, and a curve loaded by
 * its constructor must exist and be sound or the program ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "tests/common/TestCommon.h"

namespace {
// Lays out a 24-byte header and then the samples, four bytes each. The count is written as given,
// not taken from the list, so a test can make the two disagree.
std::string FvBytes(s32 count, float xMin, float xMax, float yMin, float yMax, std::initializer_list<float> samples) {
  std::string out;
  auto put = [&out](const void* p) { out.append(static_cast<const char*>(p), 4); };
  const s32 reserved = 0;
  put(&count);
  put(&reserved);
  for (float v : {xMin, xMax, yMin, yMax}) put(&v);
  for (float v : samples) put(&v);
  return out;
}

bool Read(cFunction& f, const std::string& bytes) {
  cMemoryReader reader(bytes.data(), static_cast<int>(bytes.size()));
  return f.Serialize(&reader);
}
}  // namespace

// An x outside the range takes the end sample unless clampLow or clampHigh is set, which puts
// lowValue or highValue in its place. NaN is treated as lying below the range.
TEST(Function, InterpolatesAndClampsAtBothEnds) {
  cFunction f;
  ASSERT_TRUE(Read(f, FvBytes(2, 0, 10, 0, 100, {0, 1})));
  EXPECT_FLOAT_EQ(f.Value(5), 50);
  EXPECT_FLOAT_EQ(f.Value(-1), 0);
  EXPECT_FLOAT_EQ(f.Value(11), 100);
  EXPECT_FLOAT_EQ(f.Value(10), 100);  // exactly x max uses the last sample
  EXPECT_FLOAT_EQ(f.MaxValue(), 100);
  f.clampHigh = 1;
  f.highValue = 7;
  EXPECT_FLOAT_EQ(f.Value(11), 7);
  f.clampLow = 1;
  f.lowValue = -3;
  EXPECT_FLOAT_EQ(f.Value(-0.5f), -3);
  EXPECT_FLOAT_EQ(f.Value(std::numeric_limits<float>::quiet_NaN()), -3);
  f.clampHigh = 0;
  EXPECT_FLOAT_EQ(f.Value(1e30f), 100);
  EXPECT_FLOAT_EQ(f.Value(std::numeric_limits<float>::infinity()), 100);
}

TEST(Function, AFirstSampleBelowFiveHundredthsBecomesZero) {
  cFunction f;
  ASSERT_TRUE(Read(f, FvBytes(3, 0, 2, 0, 1, {0.04f, 0.5f, 1})));
  EXPECT_EQ(f.samples[0], 0.0f);
  // Three samples over x 0 to 2 lie 1 apart, so 0.5 is halfway between 0 and 0.5, giving 0.25. An
  // unchanged 0.04 would give 0.27.
  EXPECT_FLOAT_EQ(f.Value(0.5f), 0.25f);
  cFunction empty;
  EXPECT_EQ(empty.Value(3), 0.0f);
  ASSERT_TRUE(Read(empty, FvBytes(0, 0, 1, 0, 1, {})));
  EXPECT_EQ(empty.Value(0.5f), 0.0f);
}

TEST(Function, DamagedCurvesAreRefused) {
  test::cTempDir dir;
  logOpen();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string damaged[] = {
      FvBytes(-1, 0, 1, 0, 1, {}),
      FvBytes(0x7FFFFFFF, 0, 1, 0, 1, {0, 1}),
      FvBytes(2, 3, 3, 0, 1, {0, 1}),       // no x range
      FvBytes(2, nan, 1, 0, 1, {0, 1}),     // NaN x
      FvBytes(2, 0, 1, 0, INFINITY, {0, 1}),
      FvBytes(3, 0, 1, 0, 1, {0, 1}),       // fewer samples than counted
      FvBytes(2, 0, 1, 0, 1, {0, nan}),
      std::string("\x02\0\0", 3),           // cut inside the header
  };
  for (const std::string& bytes : damaged) {
    cFunction f;
    EXPECT_FALSE(Read(f, bytes));
    // A refused curve has no samples, so Value gives 0 instead of reading partly loaded data.
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.Value(0.5f), 0.0f);
  }
  EXPECT_NE(test::ReadFile("debug.log").find("***\tcFunction: damaged curve"), std::string::npos);
}

TEST(Function, SaveAndLoadThroughTheFileManager) {
  test::cTempDir dir;
  cFileManager::Init(true);
  std::filesystem::create_directory("fv");
  cFunction out;
  const float samples[] = {0.2f, 0.6f, 1.0f};
  ASSERT_TRUE(out.Set(samples, 3, -1, 1, 10, 20));
  ASSERT_TRUE(out.Save("fv/ramp.fv"));
  EXPECT_STREQ(out.name, "fv/ramp.fv");
  EXPECT_EQ(test::ReadFile("fv/ramp.fv"), FvBytes(3, -1, 1, 10, 20, {0.2f, 0.6f, 1.0f}));

  cFunction in("ramp.fv");  // read as "fv\ramp.fv"
  EXPECT_EQ(in.count, 3);
  // The middle sample 0.6 over the y range 10 to 20 gives 10 + 0.6 * 10 = 16.
  EXPECT_FLOAT_EQ(in.Value(0), 16);
  EXPECT_FALSE(out.Save("missing-folder/x.fv"));
  cFileManager::Done();
}

// The first curve is missing, the second has an empty x range. The threadsafe style runs the test
// again in a new process, and the hook prints the box text to stderr, where EXPECT_EXIT looks for
// the name as it was passed.
TEST(FunctionDeathTest, AMissingRequiredCurveIsFatalWithItsName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::cTempDir dir;
  test::WriteFile("fv/broken.fv", FvBytes(2, 1, 1, 0, 1, {0, 1}));
  auto load = [](const char* name) {
    platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) {
      std::fprintf(stderr, "[box %s]", text.c_str());
      return IDOK;
    });
    cFileManager::Init(true);
    cFunction f(name);
  };
  EXPECT_EXIT(load("HK\\HKspeed.fv"), testing::ExitedWithCode(255), "\\[box HK\\\\HKspeed.fv\\]");
  EXPECT_EXIT(load("broken.fv"), testing::ExitedWithCode(255), "\\[box broken.fv\\]");
}
