// The player in first person on an X11 display of the test's own: a hosted team deathmatch in which the player is
// deployed at once, turned with the mouse and walked with the keys through xdotool, as from a desktop. The game logs
// the soldier's place, the camera's heading and the eye ("Debug.LogView"); walking is checked against them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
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
  float eyeX = 0, eyeZ = 0;
};

// The yard's north wall: its face towards the yard. The respawn point of the hosted player lies a few metres short
// of it, with open ground to its west.
constexpr float NORTH_WALL_Z = 40.0f;

// Degrees from heading a to heading b, in -180..180.
float Gap(float a, float b) { return std::remainder(b - a, 360.0f); }

// A walk: where the soldier stood and the first place the log shows him at its length.
struct sStep {
  sViewLine from, reached;
  float Heading() const { return std::atan2(reached.x - from.x, reached.z - from.z) * 57.29578f; }
};
std::ostream& operator<<(std::ostream& out, const sStep& s) {
  return out << " (from " << s.from.x << " " << s.from.z << " to " << s.reached.x << " " << s.reached.z << ")";
}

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

  // The view lines so far. The log is read on from where the last call stopped: re-reading the whole growing log at
  // every poll made a loaded machine see each mark late, and the walks overshoot theirs by that much.
  const std::vector<sViewLine>& Lines() {
    for (const std::string& line : log.NewLines()) {
      const size_t at = line.find("---\tView: ");
      sViewLine l;
      float y = 0, eyeY = 0;
      if (at != std::string::npos &&
          std::sscanf(line.c_str() + at, "---\tView: position %f %f %f view %f walk %f camera %f %f %f", &l.x, &y,
                      &l.z, &l.view, &l.walk, &l.eyeX, &eyeY, &l.eyeZ) == 8)
        lines.push_back(l);
    }
    return lines;
  }
  sViewLine Last() { return Lines().empty() ? sViewLine{} : lines.back(); }
  // The soldier stands still and the view holds its heading over the last few lines.
  bool Settled() {
    Lines();
    if (lines.size() < 4) return false;
    for (size_t i = lines.size() - 4; i + 1 < lines.size(); ++i) {
      const sViewLine &a = lines[i], &b = lines[i + 1];
      if (std::fabs(Gap(a.view, b.view)) > 0.01f || std::hypot(a.x - b.x, a.z - b.z) > 0.001f) return false;
    }
    return true;
  }
  std::string Diagnosis() {
    const std::string text = test::ReadFile(dir.File("debug.log"));
    return "\nout:\n" + test::ReadFile(dir.File("out.txt")) + "\nlog (end):\n" +
           text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
  }

  // Holds `key` until the soldier is `metres` from where he stood, lets go and waits for him to stop. The place
  // `metres` away is the first line that shows him there, not where he is when this process sees it: on a loaded
  // machine he may be far past it by then.
  sStep Walk(const char* key, float metres) {
    EXPECT_TRUE(WaitFor([&] { return Settled(); }, std::chrono::seconds(60))) << Diagnosis();
    const size_t start = Lines().size();
    sStep step{Last(), {}};
    const auto away = [&](const sViewLine& l) { return std::hypot(l.x - step.from.x, l.z - step.from.z) >= metres; };
    Xdotool(std::string("keydown ") + key);
    const bool far = WaitFor(
        [&] {
          const std::vector<sViewLine>& all = Lines();
          const auto at = std::find_if(all.begin() + long(start), all.end(), away);
          if (at != all.end()) step.reached = *at;
          return at != all.end();
        },
        std::chrono::seconds(60));
    Xdotool(std::string("keyup ") + key);
    EXPECT_TRUE(far) << key << " did not move the soldier" << Diagnosis();
    EXPECT_TRUE(WaitFor([&] { return Settled(); }, std::chrono::seconds(60))) << Diagnosis();
    return step;
  }

  // Waits for the game's view, gives the window the keys and closes the equipment screen that may still stand over
  // the deployed soldier; then the mouse turns the view, and the degrees a count turns it are measured.
  void EnterPlay() {
    ASSERT_TRUE(WaitFor([&] { return !Lines().empty(); }, std::chrono::seconds(180))) << Diagnosis();
    ASSERT_TRUE(WaitFor(
        [&] {
          Xdotool("mousemove 300 300 click 1");
          Xdotool("key Escape");
          WaitFor([&] { return Settled(); }, std::chrono::seconds(10));
          const float before = Last().view;
          Xdotool("mousemove 340 300");
          if (!WaitFor([&] { return Settled() && std::fabs(Gap(before, Last().view)) > 1.0f; },
                       std::chrono::seconds(3)))
            return false;
          degreesPerCount = Gap(before, Last().view) / 40.0f;
          return true;
        },
        std::chrono::seconds(60)))
        << "the mouse never turned the view" << Diagnosis();
    pointer = 340;
  }

  // Moves the pointer to `x` across the window and waits for the view to have turned and come to rest.
  void MovePointer(int x) {
    const float before = Last().view;
    const int counts = x - pointer;
    pointer = x;
    if (counts != 0) Xdotool("mousemove " + std::to_string(x) + " 300");
    ASSERT_TRUE(WaitFor([&] { return Settled() && (counts == 0 || std::fabs(Gap(before, Last().view)) > 0.2f); },
                        std::chrono::seconds(60)))
        << counts << Diagnosis();
  }

  // Where across the window the pointer turns the view to `heading`, or -1 when no place inside the 640 x 480
  // window does: the game sees only the motion over it, so the window's width bounds the turns.
  int PointerFor(float heading) {
    const float counts = Gap(Last().view, heading) / degreesPerCount;
    const float countsPerTurn = 360.0f / std::fabs(degreesPerCount);
    for (float round : {0.0f, -1.0f, 1.0f})
      if (const int x = pointer + int(std::lround(counts + round * countsPerTurn)); x >= 5 && x <= 635) return x;
    return -1;
  }

  // Turns the view with the mouse to `heading`, within `tolerance` degrees.
  void TurnTo(float heading, float tolerance) {
    ASSERT_GT(std::fabs(degreesPerCount), 0.01f);
    for (int attempt = 0; attempt < 8 && std::fabs(Gap(Last().view, heading)) > tolerance; ++attempt) {
      const int to = PointerFor(heading);
      ASSERT_GE(to, 0) << "the mouse cannot turn the view to " << heading << " inside the window";
      ASSERT_NO_FATAL_FAILURE(MovePointer(to));
    }
    ASSERT_NEAR(Gap(Last().view, heading), 0.0f, tolerance) << "the mouse did not turn the view there";
  }

  std::unique_ptr<test::cXvfb> xvfb;
  test::cTempDir dir;
  test::cFileTail log{dir.File("debug.log")};
  std::vector<sViewLine> lines;
  pid_t game = -1;
  float degreesPerCount = 0;  // signed: a count to the right turns the view by this much
  int pointer = 0;            // the pointer's place across the window
};

// W walks along the view and S straight back, after turns of the view by the mouse of either sign and of more than
// half a turn.
TEST_F(FirstPersonTest, WalkingFollowsTheViewAfterMouseTurns) {
  ASSERT_NO_FATAL_FAILURE(EnterPlay());
  // From the spawn through the first turn of the mouse, the view never leaves the body's heading, not even for the
  // few frames of a step on the spot (one swung it 20 degrees past the heading and back).
  for (const sViewLine& l : Lines()) ASSERT_NEAR(Gap(l.view, l.walk), 0.0f, 2.0f) << Diagnosis();
  // The respawn point lies 5 m short of the yard's north wall, with the side's car south-west of it. First into the
  // open, west of the car: on a loaded machine each walk goes on for a while past its mark, and a soldier who ended
  // up at a wall would slide along it.
  ASSERT_NO_FATAL_FAILURE(TurnTo(-110.0f, 3.0f));
  const sStep open = Walk("w", 7.0f);
  EXPECT_NEAR(Gap(Last().view, open.Heading()), 0.0f, 4.0f) << "W into the open" << open;
  // Each move from the last place turns the view by its length; 480 counts are more than a half turn at the default
  // sensitivity. Each pair of walks starts with the one towards the open place just reached, so that it has room
  // whatever the walks before overshot by; the other then goes back over the ground the first crossed.
  const sViewLine home = Last();
  float turned = 0;
  for (int x : {340, 490, 230, 150, 630, 190}) {
    const int counts = x - pointer;
    const float before = Last().view;
    ASSERT_NO_FATAL_FAILURE(MovePointer(x));
    const sViewLine at = Last();
    turned += std::fabs(Gap(before, at.view));
    EXPECT_NEAR(Gap(at.view, at.walk), 0.0f, 1.0f) << "turned by " << counts;
    const float rad = at.view / 57.29578f;
    const bool homeAhead = std::sin(rad) * (home.x - at.x) + std::cos(rad) * (home.z - at.z) >= 0;
    sStep w, s;
    if (homeAhead) {
      w = Walk("w", 1.5f);
      s = Walk("s", 1.5f);
    } else {
      s = Walk("s", 1.5f);
      w = Walk("w", 1.5f);
    }
    EXPECT_NEAR(Gap(at.view, w.Heading()), 0.0f, 4.0f) << "W after a turn by " << counts << w;
    EXPECT_NEAR(Gap(at.view + 180.0f, s.Heading()), 0.0f, 4.0f) << "S after a turn by " << counts << s;
  }
  EXPECT_GT(turned, 270.0f) << "the turns were too small to tell a doubled or mirrored view";
}

// Turned to the yard's wall with the mouse, W walks the soldier into it nearly head on: he stops at it. Turned to a
// slant, W slides him along it. Neither he nor the eye ever passes into the wall.
TEST_F(FirstPersonTest, WallsStopTheSoldierAndHeSlidesAlongThem) {
  // The yard's walls face it at 40 m from its middle. His middle stays short of a wall by about half his width; the
  // eye a little less.
  constexpr float YARD = 40.0f, BODY_MARGIN = 0.15f, EYE_MARGIN = 0.05f;
  const auto toWall = [&](float x, float z) { return YARD - std::max(std::fabs(x), std::fabs(z)); };
  const auto outside = [&](const sViewLine& l) {
    return toWall(l.x, l.z) < BODY_MARGIN || toWall(l.eyeX, l.eyeZ) < EYE_MARGIN;
  };
  ASSERT_NO_FATAL_FAILURE(EnterPlay());
  const sViewLine spawn = Last();
  ASSERT_LT(toWall(spawn.x, spawn.z), 11.0f) << "the respawn point moved away from the walls";
  ASSERT_GT(spawn.x, 10.0f) << "the respawn point moved";
  ASSERT_GT(spawn.z, 10.0f) << "the respawn point moved";

  // The respawn point lies 5 m short of the north wall and 10 m short of the east one, with open ground along both.
  // A turn takes the pointer across the window, whose width allows no full turn: the first way to a wall whose two
  // headings the mouse reaches from here is taken. Headings: towards +z is 0, towards +x 90.
  const struct {
    float against, slant;  // nearly head on, and 40 degrees off the wall's normal
  } ways[] = {{-10, -40}, {10, 40}, {100, 130}};
  const auto reached = std::find_if(std::begin(ways), std::end(ways),
                                    [&](const auto& w) { return PointerFor(w.against) >= 0 && PointerFor(w.slant) >= 0; });
  ASSERT_NE(reached, std::end(ways)) << "no wall within the mouse's reach";

  // Holds W from the soldier's place now until `done` holds for the lines since, or he is inside the wall; true when
  // `done` held.
  const auto walk = [&](const auto& done) {
    const size_t start = Lines().size();
    std::vector<sViewLine> since;
    Xdotool("keydown w");
    bool held = false;
    WaitFor(
        [&] {
          const std::vector<sViewLine>& all = Lines();
          since.assign(all.begin() + long(std::min(start, all.size())), all.end());
          for (const sViewLine& l : since)
            if (outside(l)) return true;
          held = done(since);
          return held;
        },
        std::chrono::seconds(60));
    Xdotool("keyup w");
    const auto in = std::find_if(since.begin(), since.end(), outside);
    if (in != since.end())
      ADD_FAILURE() << "in the wall at " << in->x << " " << in->z << ", the eye at " << in->eyeX << " " << in->eyeZ
                    << Diagnosis();
    EXPECT_TRUE(WaitFor([&] { return Settled(); }, std::chrono::seconds(60))) << Diagnosis();
    return held;
  };

  // Nearly head on: he comes to the wall and stays pressed to it, W still held.
  ASSERT_NO_FATAL_FAILURE(TurnTo(reached->against, 2.0f));
  const bool stopped = walk([&](const std::vector<sViewLine>& lines) {
    if (lines.size() < 6 || toWall(lines.back().x, lines.back().z) > 1.0f) return false;
    for (size_t i = lines.size() - 6; i + 1 < lines.size(); ++i)
      if (std::fabs(toWall(lines[i + 1].x, lines[i + 1].z) - toWall(lines[i].x, lines[i].z)) > 0.002f) return false;
    return true;
  });
  ASSERT_TRUE(stopped) << "W did not take him to the wall" << Diagnosis();

  // At the slant he slides along the wall, pressed to it.
  ASSERT_NO_FATAL_FAILURE(TurnTo(reached->slant, 3.0f));
  const sViewLine turned = Last();
  const bool slid = walk([&](const std::vector<sViewLine>& lines) {
    return !lines.empty() && std::hypot(lines.back().x - turned.x, lines.back().z - turned.z) > 4.0f;
  });
  EXPECT_TRUE(slid) << "W at a slant did not slide him along the wall" << Diagnosis();
  EXPECT_LT(toWall(Last().x, Last().z), 0.5f) << "he left the wall";
}

}  // namespace
