/*
 * Follows an error from a fault code or null pointer to a thrown cException, then through its box
 * and log entry to the end of the process. The file and line are kept in cExceptionData, apart
 * from the exception object, so tests set them before raising or handling one. Thrown exceptions
 * travel as pointers, which the catching helper takes over and frees.
 */
#include "kernel/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/Log.h"
#include "platform/crash/Crash.h"
#include "tests/common/TestCommon.h"

namespace {
// Runs `raise` and hands back the exception it threw (null when none was thrown).
template <class F>
std::unique_ptr<cException> Caught(F raise) {
  try {
    raise();
  } catch (cException* e) {
    return std::unique_ptr<cException>(e);
  }
  return nullptr;
}
}  // namespace

TEST(Exception, FaultCodesBecomeExceptionsNamedAfterThem) {
  const struct {
    u32 code;
    const char* name;
  } cases[] = {
      {EXCEPTION_ACCESS_VIOLATION, "STATUS_ACCESS_VIOLATION\n"},
      {STATUS_NO_MEMORY, "STATUS_NO_MEMORY\n"},
      {EXCEPTION_FLT_DIVIDE_BY_ZERO, "STATUS_FLOAT_DIVIDE_BY_ZERO\n"},
      {EXCEPTION_INT_DIVIDE_BY_ZERO, "STATUS_INTEGER_DIVIDE_BY_ZERO\n"},
      {EXCEPTION_STACK_OVERFLOW, "STATUS_STACK_OVERFLOW\n"},
      {STATUS_CONTROL_C_EXIT, "STATUS_CONTROL_C_EXIT\n"},
      {EXCEPTION_BREAKPOINT, "Unknown Exception (Windows)"},
      {EXCEPTION_SIGNAL_BASE | 6, "Unknown Exception (Windows)"},
  };
  for (const auto& c : cases) {
    // Set anew each round, because the translation replaces it: "WINDOWS" and 0 below must come
    // from this call, not from an earlier one.
    cExceptionData::SetFileLine("Game.cpp", 12);
    const auto e = Caught([&] { cException::Translate_w32(c.code, nullptr); });
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_STREQ(e->description, c.name);
    EXPECT_STREQ(cExceptionData::GetFile(), "WINDOWS");
    EXPECT_EQ(cExceptionData::GetLine(), 0);
  }
  const auto unknown = Caught([] { cException::HandleException(nullptr); });
  ASSERT_NE(unknown, nullptr);
  EXPECT_STREQ(unknown->description, "UNKNOWN EXCEPTION!");
  // A place longer than its field is cut, never written past it.
  cExceptionData::SetFileLine(std::string(1000, 'f').c_str(), 7);
  // One place of the field is kept for the terminating zero, so 1000 characters shrink to
  // EXCEPTION_FILE_SIZE - 1.
  EXPECT_EQ(std::string(cExceptionData::GetFile()), std::string(EXCEPTION_FILE_SIZE - 1, 'f'));
  EXPECT_EQ(cExceptionData::GetLine(), 7);
}

TEST(Exception, HandleLogsAndShowsTheBox) {
  test::cTempDir dir;
  logOpen();
  test::cBoxRecorder boxes;
  cExceptionData::SetFileLine("World.cpp", 88);
  cException("bad level").Handle();
  // The cast picks the numeric constructor, whose report has an index instead of a description;
  // the place set above still applies.
  cException(u16(42)).Handle();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, " Description: bad level\n\n File: World.cpp\n Line: 88\n");
  EXPECT_EQ(boxes.boxes[1].text, " Index: 42\n\n File: World.cpp\n Line: 88\n");
  EXPECT_EQ(boxes.boxes[0].caption, "Exception");
  EXPECT_EQ(boxes.boxes[0].type, unsigned(MB_ICONERROR));
  const std::string rule(52, '-');
  // Both sides are cut to 150 characters, which ends inside the closing rule, so the second
  // exception's entry is not compared.
  EXPECT_EQ(test::ReadFile("debug.log").substr(0, 150),
            ("\n\n--------------------- EXCEPTION --------------------\n Description: bad level\n File: World.cpp\n"
             " Line: 88\n" + rule + "\n\n\n")
                .substr(0, 150));
}

TEST(ExceptionDeathTest, HandleExceptionEndsTheProcessWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The block runs in a forked child, so ending the process leaves the test run alive; the empty
  // pattern accepts whatever stderr holds.
  EXPECT_EXIT(
      {
        test::cBoxRecorder boxes;
        cException::HandleException(new cException("stop"));
      },
      testing::ExitedWithCode(0), "");
}
