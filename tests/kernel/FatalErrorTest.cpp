#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "kernel/Log.h"
#include "tests/common/TestCommon.h"

namespace {
// The forked child writes its log into the test's folder.
void ReportBoxAndDie(const std::string& folder, void (*displayDone)()) {
  std::filesystem::current_path(folder);
  logOpen();
  // The hook reports on stderr, which the death test matches.
  platform::SetMessageBoxHook([](HWND owner, const std::string& text, const std::string& caption, UINT type) {
    std::fprintf(stderr, "[box owner=%d caption=%s text=%s type=%x]", owner != nullptr, caption.c_str(), text.c_str(),
                 type);
    return IDOK;
  });
  SetFatalErrorDisplayDone(displayDone);
  FatalError("broken data");
}
}  // namespace

TEST(FatalErrorDeathTest, ShowsTheBoxAndExitsWith255) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  EXPECT_EXIT(ReportBoxAndDie(dir.Path(), nullptr), testing::ExitedWithCode(255),
              "\\[box owner=0 caption=Morvane's Technology - Fatal Error text=broken data type=10\\]");
  EXPECT_NE(test::ReadFile("debug.log").find("FATAL ERROR:\n------------\nbroken data"), std::string::npos);
}

// Running out of memory while showing the box raises the fatal error again: that second entry ends the process at
// once, with one entry in the log, instead of nesting until the stack runs out.
TEST(FatalErrorDeathTest, ASecondFatalErrorOnTheWayOutEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  EXPECT_EXIT(
      {
        std::filesystem::current_path(dir.Path());
        logOpen();
        platform::SetMessageBoxHook([](HWND, const std::string&, const std::string&, UINT) {
          std::fprintf(stderr, "[box]");
          FatalError("Can't alloc more memory!");
          return IDOK;
        });
        FatalError("first");
      },
      testing::ExitedWithCode(255), "^\\[box\\]$");
  const std::string log = test::ReadFile("debug.log");
  EXPECT_EQ(log, "FATAL ERROR:\n------------\nfirst\n");
}

TEST(FatalErrorDeathTest, ClosesTheDisplayBeforeTheBox) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  EXPECT_EXIT(ReportBoxAndDie(dir.Path(), [] { std::fprintf(stderr, "[display done]"); }), testing::ExitedWithCode(255),
              "\\[display done\\]\\[box owner=0");
}
