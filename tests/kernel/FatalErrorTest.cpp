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

TEST(FatalErrorDeathTest, ClosesTheDisplayBeforeTheBox) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  EXPECT_EXIT(ReportBoxAndDie(dir.Path(), [] { std::fprintf(stderr, "[display done]"); }), testing::ExitedWithCode(255),
              "\\[display done\\]\\[box owner=0");
}
