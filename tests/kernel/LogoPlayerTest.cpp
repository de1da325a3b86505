/*
 * Runs a small generated video through the shared LogoPlayer object and checks its timing,
 * skipping, pausing and error handling. The fixture tests write the file, start a manual clock and
 * create the window, then call Open, usually followed by Play, and read the player's fields. The
 * size check can end the whole process, so it is tested through OpenWithSize in a child process
 * instead.
 */
#include "kernel/LogoPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "kernel/Log.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

namespace {

// Ten frames of 40 ms: a 400 ms logo.
std::string Logo() {
  // Each frame holds 8 * 6 * 3 = 144 bytes; the 40000 passed below is microseconds per frame, so
  // ten frames last 400 ms.
  std::vector<std::vector<uint8_t>> frames(10, std::vector<uint8_t>(8 * 6 * 3, 0x40));
  return platform::WriteAvi(8, 6, 40000, frames);
}

// The intro window over the desktop, on the manual clock so the player's sleeps take no time.
class LogoPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    test::WriteFile("logo.avi", Logo());
    platform::UseManualClock(5000);
    intro = CreateIntroWindow(nullptr, nullptr);
    ASSERT_NE(intro, nullptr);
  }
  // LogoPlayer outlives each test, so it is closed here, while its window still exists.
  void TearDown() override {
    LogoPlayer.Close();
    DestroyIntroWindow(intro, nullptr);
    platform::ShutdownWindows();
    platform::UseSystemClock();
  }
  test::cTempDir dir;
  HWND intro = nullptr;
};

TEST_F(LogoPlayerTest, PlaysEveryFrameOnceInItsTime) {
  LogoPlayer.Open("LOGO.AVI", intro, u32(Logo().size()));  // found whatever the case
  if (!LogoPlayer.Playable) GTEST_SKIP() << "no way to draw into a window here";
  LogoPlayer.Play();
  EXPECT_EQ(LogoPlayer.Done, 1);
  EXPECT_EQ(LogoPlayer.Screen.FramesShown(), 10);
  // The clock started at 5000, so the difference is playing time: at least the full 400 ms, with
  // under 100 ms of overrun.
  EXPECT_GE(timeGetTime() - 5000, 400u);
  EXPECT_LT(timeGetTime() - 5000, 500u);
}

TEST_F(LogoPlayerTest, EscapeSkipsTheRest) {
  LogoPlayer.Open("logo.avi", intro, 0);
  if (!LogoPlayer.Playable) GTEST_SKIP() << "no way to draw into a window here";
  // Posted before Play, so the key is already queued when playback begins.
  PostMessage(intro, WM_KEYDOWN, VK_ESCAPE, 0);
  LogoPlayer.Play();
  EXPECT_EQ(LogoPlayer.Done, 1);
  // A key that waited as the logo began skips it before any drawing is set up.
  EXPECT_EQ(LogoPlayer.Screen.FramesShown(), 0);
  EXPECT_FALSE(LogoPlayer.Attached);
  // The close that the skip posted was dropped by the player: the window lives on.
  EXPECT_TRUE(IsWindow(intro));
}

TEST_F(LogoPlayerTest, SwitchingAwayPausesAndMinimisesSwitchingBackResumes) {
  LogoPlayer.Open("logo.avi", intro, 0);
  // SendMessage returns only after the window has handled the message, so the results can be
  // checked without running Play.
  SendMessage(intro, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(LogoPlayer.Paused, 1);
  EXPECT_TRUE(IsIconic(intro));
  EXPECT_EQ(GetWindowLong(intro, GWL_EXSTYLE) & LONG(WS_EX_TOPMOST), 0);
  SendMessage(intro, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(LogoPlayer.Paused, 0);
  EXPECT_NE(GetWindowLong(intro, GWL_EXSTYLE) & LONG(WS_EX_TOPMOST), 0);
}

TEST_F(LogoPlayerTest, AFileThatCannotPlayIsSkipped) {
  test::WriteFile("logo.avi", "RIFF not a video");
  // A size of 0 turns off the size comparison, so the bad content itself is what gets reported.
  LogoPlayer.Open("logo.avi", intro, 0);
  EXPECT_FALSE(LogoPlayer.Playable);
  LogoPlayer.Play();
  EXPECT_EQ(LogoPlayer.Done, 1);
  // The manual clock has not moved: Play returned without waiting.
  EXPECT_EQ(timeGetTime(), 5000u);
  EXPECT_NE(test::ReadFile("debug.log").find("---\tLogo skipped: logo.avi: "), std::string::npos);
}

// Exits with 0 only if Open returns; the box text goes to stderr because EXPECT_EXIT matches its
// pattern there.
void OpenWithSize(const std::string& folder, long delta) {
  std::filesystem::current_path(folder);
  platform::SetMessageBoxHook([](HWND owner, std::string text, const std::string& caption, UINT type) {
    for (char& c : text)
      if (c == '\n') c = '/';  // one line for the death test's match
    std::fprintf(stderr, "[box owner=%d %s|%s|%x]", owner != nullptr, caption.c_str(), text.c_str(), type);
    return IDOK;
  });
  HWND intro = CreateIntroWindow(nullptr, nullptr);
  LogoPlayer.Open("logo.avi", intro, u32(long(Logo().size()) + delta));
  std::fprintf(stderr, "[opened]");
  std::exit(0);
}

TEST(LogoPlayerDeathTest, ALogoOfAnotherSizeEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  test::WriteFile("logo.avi", Logo());
  const char* box = "\\[box owner=1 Ravonix 3\\|LOGO FILE IS DAMAGED./PLEASE REINSTALL THE GAME!\\|50010\\]";
  EXPECT_EXIT(OpenWithSize(dir.Path(), 1), testing::ExitedWithCode(255), box);
  EXPECT_EXIT(OpenWithSize(dir.Path(), -1), testing::ExitedWithCode(255), box);
  EXPECT_EXIT(OpenWithSize(dir.Path(), 0), testing::ExitedWithCode(0), "\\[opened\\]");
  std::filesystem::remove("logo.avi");
  // A missing file ends the same way as a wrong size.
  EXPECT_EXIT(OpenWithSize(dir.Path(), 0), testing::ExitedWithCode(255), box);
}

}  // namespace
