// The player in first person on an X11 display of the test's own: a hosted team deathmatch in which the player is
// deployed at once, turned with the mouse and walked with the keys through xdotool, as from a desktop. The game logs
// the soldier's place and the camera's heading ("Debug.LogView"); walking is checked against the view from them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TestCommon.h"
#include "tests/common/X11Display.h"

namespace {

using Clock = std::chrono::steady_clock;

struct sViewLine {
  float x = 0, z = 0;
  float view = 0, walk = 0;  // headings in degrees
};

// Degrees from heading a to heading b, in -180..180.
float Gap(float a, float b) { return std::remainder(b - a, 360.0f); }

using test::WaitFor;

class FirstPersonTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string tool = test::MissingX11Tool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
    xvfb = std::make_unique<test::cXvfb>(1024, 768);
    ASSERT_FALSE(xvfb->Name().empty()) << "Xvfb did not start";
    test::StageWindowedGame(dir, RAVX_RUN_FOLDER,
                            "Debug.AutoDeploy 1\nDebug.LogView 50\nDebug.QuitAfterTicks 100000000\n");
    // Team deathmatch without bots: nobody shoots the walker.
    test::WriteFile(dir.File("host.sh"), "#!/bin/sh\nexec ./Ravx -profile Walker -server Walk -maps 0 -gamemode 2\n");
    ASSERT_EQ(chmod(dir.File("host.sh").c_str(), 0755), 0);
    game = test::StartOnDisplay(xvfb->Name(), dir.Path(), "./host.sh");
    ASSERT_GT(game, 0);
  }

  void TearDown() override {
    if (game > 0) {
      kill(game, SIGTERM);
      waitpid(game, nullptr, 0);
    }
  }

  void Xdotool(const std::string& arguments) {
    const int rc = std::system(("DISPLAY=" + xvfb->Name() + " xdotool " + arguments + " >/dev/null 2>&1").c_str());
    (void)rc;
  }

  std::vector<sViewLine> Lines() {
    std::vector<sViewLine> lines;
    const std::string log = test::ReadFile(dir.File("debug.log"));
    for (size_t at = log.find("---\tView: "); at != std::string::npos; at = log.find("---\tView: ", at + 1)) {
      sViewLine l;
      float y = 0;
      if (std::sscanf(log.c_str() + at, "---\tView: position %f %f %f view %f walk %f", &l.x, &y, &l.z, &l.view,
                      &l.walk) == 5)
        lines.push_back(l);
    }
    return lines;
  }
  sViewLine Last() {
    const std::vector<sViewLine> lines = Lines();
    return lines.empty() ? sViewLine{} : lines.back();
  }
  // The soldier stands still and the view holds its heading over the last few lines.
  bool Settled() {
    const std::vector<sViewLine> lines = Lines();
    if (lines.size() < 4) return false;
    for (size_t i = lines.size() - 4; i + 1 < lines.size(); ++i) {
      const sViewLine &a = lines[i], &b = lines[i + 1];
      if (std::fabs(Gap(a.view, b.view)) > 0.01f || std::hypot(a.x - b.x, a.z - b.z) > 0.001f) return false;
    }
    return true;
  }
  std::string Diagnosis() {
    const std::string log = test::ReadFile(dir.File("debug.log"));
    return "\nout:\n" + test::ReadFile(dir.File("out.txt")) + "\nlog (end):\n" +
           log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }

  // Holds `key` until the soldier is `metres` from where he stood, lets go and waits for him to stop; the heading
  // he moved along.
  float Walk(const char* key, float metres) {
    EXPECT_TRUE(WaitFor([&] { return Settled(); }, std::chrono::seconds(60))) << Diagnosis();
    const sViewLine from = Last();
    Xdotool(std::string("keydown ") + key);
    const bool far = WaitFor(
        [&] {
          const sViewLine now = Last();
          return std::hypot(now.x - from.x, now.z - from.z) >= metres;
        },
        std::chrono::seconds(60));
    Xdotool(std::string("keyup ") + key);
    EXPECT_TRUE(far) << key << " did not move the soldier" << Diagnosis();
    EXPECT_TRUE(WaitFor([&] { return Settled(); }, std::chrono::seconds(60))) << Diagnosis();
    const sViewLine to = Last();
    return std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
  }

  std::unique_ptr<test::cXvfb> xvfb;
  test::cTempDir dir;
  pid_t game = -1;
};

// W walks along the view and S straight back, after turns of the view by the mouse of either sign and of more than
// half a turn.
TEST_F(FirstPersonTest, WalkingFollowsTheViewAfterMouseTurns) {
  ASSERT_TRUE(WaitFor([&] { return !Lines().empty(); }, std::chrono::seconds(180))) << Diagnosis();
  // The equipment screen may still stand over the deployed soldier: a click gives the window the keys and Escape
  // closes the screen. In play the mouse turns the view.
  ASSERT_TRUE(WaitFor(
      [&] {
        Xdotool("mousemove 300 300 click 1");
        Xdotool("key Escape");
        WaitFor([&] { return Settled(); }, std::chrono::seconds(10));
        const float before = Last().view;
        Xdotool("mousemove 340 300");
        return WaitFor([&] { return std::fabs(Gap(before, Last().view)) > 1.0f; }, std::chrono::seconds(3));
      },
      std::chrono::seconds(60)))
      << "the mouse never turned the view" << Diagnosis();

  // The pointer stays inside the 640 x 480 window: the game sees only the motion over it. Each move from the
  // last place turns the view by its length; 480 counts are more than a half turn at the default sensitivity.
  float turned = 0;
  int pointer = 340;
  for (int x : {340, 490, 230, 150, 630, 190}) {
    const int counts = x - pointer;
    pointer = x;
    const float before = Last().view;
    if (counts != 0) Xdotool("mousemove " + std::to_string(x) + " 300");
    ASSERT_TRUE(WaitFor([&] { return Settled() && (counts == 0 || std::fabs(Gap(before, Last().view)) > 1.0f); },
                        std::chrono::seconds(60)))
        << counts << Diagnosis();
    const sViewLine at = Last();
    turned += std::fabs(Gap(before, at.view));
    EXPECT_NEAR(Gap(at.view, at.walk), 0.0f, 1.0f) << "turned by " << counts;
    EXPECT_NEAR(Gap(at.view, Walk("w", 1.5f)), 0.0f, 4.0f) << "W after a turn by " << counts;
    EXPECT_NEAR(Gap(at.view + 180.0f, Walk("s", 1.5f)), 0.0f, 4.0f) << "S after a turn by " << counts;
  }
  EXPECT_GT(turned, 270.0f) << "the turns were too small to tell a doubled or mirrored view";
}

}  // namespace
