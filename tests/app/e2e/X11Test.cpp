// The real program on an X11 display made by Xvfb with Mesa's GLX, as a player starts it on a desktop: once in a
// window and once asking for full screen. The game's own screenshot and the X server's picture are both checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "tests/common/TestCommon.h"
#include "tests/common/X11Display.h"

namespace {

constexpr int SCREEN_W = 1280, SCREEN_H = 720;  // wider than the game's 4:3 frame, so full screen shows bars
constexpr uint32_t CLEARED = 0x102040;           // the menu frame's cleared colour, around the first page
constexpr uint32_t PANEL = 0x303B51;             // the profile manager's panel, around the frame's centre
// The panel is probed 60 frame pixels left of the centre: the pointer starts with its tip at the centre.
constexpr int LEFT = 60;
constexpr auto PATIENCE = std::chrono::seconds(90);

// Red, green and blue of a pixel of a 24-bit BMP, top row 0.
uint32_t BmpPixel(const std::string& bmp, int x, int y) {
  auto u32At = [&](size_t at) {
    return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
           uint32_t(uint8_t(bmp[at + 3])) << 24;
  };
  const int width = int(u32At(18)), height = int(u32At(22));
  const size_t row = (size_t(width) * 3 + 3) & ~size_t(3);
  const size_t at = u32At(10) + size_t(height - 1 - y) * row + size_t(x) * 3;
  if (at + 3 > bmp.size()) return 0xFFFFFFFF;
  return uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
}

class X11Test : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(xvfb.Name().empty()) << "Xvfb did not start"; }

  // Starts the game on the test's display with the given display values, waits until it has saved its screenshot
  // (past the logo, frames shown), grabs the screen and asks the game to end as a desktop would (SIGTERM).
  void Play(const std::vector<std::string>& displayValues) {
    test::StageGame(dir, RAVX_RUN_FOLDER, "Debug.ScreenShotAtFrame 30\nDebug.QuitAfterTicks 100000\n",
                    displayValues);
    const pid_t game = test::StartOnDisplay(xvfb.Name(), dir.Path(), "./Ravx");
    ASSERT_GT(game, 0);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() - start < PATIENCE) {
      log = test::ReadFile(dir.File("debug.log"));
      if (log.find("---\tScreenshot: ScreenShot_0.bmp\n") != std::string::npos) break;
      if (waitpid(game, &status, WNOHANG) == game) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
      screen = test::GrabScreen(xvfb.Name());
      kill(game, SIGTERM);
      waitpid(game, &status, 0);
    }
    log = test::ReadFile(dir.File("debug.log"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << "\n" << log << test::ReadFile(dir.File("out.txt"));
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    EXPECT_NE(log.find("-------------------< End >------------------------"), std::string::npos) << log;
    bmp = test::ReadFile(dir.File("ScreenShot_0.bmp"));
    ASSERT_GE(bmp.size(), 54u + 640u * 480u * 3u) << log;
    ASSERT_EQ(screen.width, SCREEN_W);
    ASSERT_EQ(screen.height, SCREEN_H);
  }

  test::cXvfb xvfb{SCREEN_W, SCREEN_H};
  test::cTempDir dir;
  std::string log, bmp;
  test::sScreen screen;
};

const std::vector<std::string> Display640 = {"Adapter=dword:0", "Width=dword:640",  "Height=dword:480",
                                             "BitDepth=dword:32", "VSync=dword:0", "Trilinear=dword:1"};

TEST_F(X11Test, PlaysInAWindowOfTheSettingsSize) {
  std::vector<std::string> values = Display640;
  values.push_back("Windowed=dword:1");
  ASSERT_NO_FATAL_FAILURE(Play(values));
  EXPECT_NE(log.find("---\tFormat: 640x480x32, 24+0 Windowed\n"), std::string::npos) << log;
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 479}}) EXPECT_EQ(BmpPixel(bmp, x, y), CLEARED);
  EXPECT_EQ(BmpPixel(bmp, 320 - LEFT, 240), PANEL);
  // The window sits at the top left of the desktop; the rest of the screen is not the game's.
  EXPECT_EQ(screen.At(320 - LEFT, 240), PANEL);
  EXPECT_EQ(screen.At(630, 470), CLEARED);
  EXPECT_NE(screen.At(SCREEN_W - 10, SCREEN_H - 10), CLEARED);
}

TEST_F(X11Test, FullScreenCoversTheDesktopAndScalesTheFrameWithBars) {
  ASSERT_NO_FATAL_FAILURE(Play(Display640));
  EXPECT_NE(log.find("---\tFormat: 640x480x32, 24+0 FullScreen\n"), std::string::npos) << log;
  EXPECT_EQ(BmpPixel(bmp, 320 - LEFT, 240), PANEL);
  if (log.find("***\tFull screen not available, running in a window.\n") != std::string::npos) {
    // The fallback: the frame in a window of its own size.
    EXPECT_EQ(screen.At(320 - LEFT, 240), PANEL);
    return;
  }
  // The 4:3 frame fills the height of the 16:9 desktop, 960 wide and centred: black bars of 160 on each side.
  EXPECT_EQ(screen.At(640 - LEFT * 3 / 2, 360), PANEL);
  for (const auto& [x, y] : {std::pair{170, 5}, {1110, 714}, {170, 714}})
    EXPECT_EQ(screen.At(x, y), CLEARED) << x << "," << y;
  for (const auto& [x, y] : {std::pair{5, 360}, {150, 5}, {1130, 714}, {1275, 360}})
    EXPECT_EQ(screen.At(x, y), 0u) << x << "," << y;
}

TEST_F(X11Test, AStoredModeTheDisplayDoesNotOfferFallsBackToTheDefaults) {
  ASSERT_NO_FATAL_FAILURE(Play({"Adapter=dword:0", "Width=dword:1920", "Height=dword:1080", "BitDepth=dword:32",
                                "VSync=dword:0", "Trilinear=dword:1", "Windowed=dword:1"}));
  EXPECT_NE(log.find("***\tDisplay mode 1920x1080x32 not offered, using the defaults.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("---\tFormat: 800x600x32, 24+0 Windowed\n"), std::string::npos) << log;
  EXPECT_EQ(screen.At(400 - LEFT, 300), PANEL);
}

// A host started from the command line on the desktop: its game runs, the debug rotation changes the map once, the
// game starts again on it and the program ends by itself.
TEST_F(X11Test, AServerFromTheCommandLinePlaysThroughAMapChangeAndEnds) {
  std::vector<std::string> values = Display640;
  values.push_back("Windowed=dword:1");
  test::StageGame(dir, RAVX_RUN_FOLDER, "Debug.QuitAfterTicks 600\nDebug.NextMapAfterTicks 20\n", values);
  test::WriteFile(dir.File("host.sh"), "#!/bin/sh\nexec ./Ravx -profile Joe -server Srv -maps 0\n");
  ASSERT_EQ(chmod(dir.File("host.sh").c_str(), 0755), 0);
  const pid_t game = test::StartOnDisplay(xvfb.Name(), dir.Path(), "./host.sh");
  ASSERT_GT(game, 0);
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(game, &status, WNOHANG) != game) {
    if (std::chrono::steady_clock::now() - start > PATIENCE) {
      kill(game, SIGTERM);
      waitpid(game, &status, 0);
      FAIL() << "the game did not end by itself\n" << test::ReadFile(dir.File("debug.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  log = test::ReadFile(dir.File("debug.log"));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << log;
  size_t at = 0;
  for (const char* line : {"---\tFormat: 640x480x32, 24+0 Windowed\n", "---\tLogin accepted. Srv\n",
                           "---\tCast 'Fk' added.\n", "---\tNext Level: Demo\n", "---\tcBase::Done()\n",
                           "---\tcBase::Init()\n", "---\tLogin accepted. Srv\n", "---\tCast 'Fk' added.\n",
                           "---\tcBase::Done()\n", "-------------------< End >------------------------"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << log;
    at = found + std::strlen(line);
  }
}

}  // namespace
