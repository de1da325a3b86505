// A player on an X11 display of the test's own who hosts a game from the command line and walks his soldier out of
// the green base's respawn point to the side's car, then gets in with E. Keys go through xdotool as from a desktop;
// the steps are steered by the local soldier's place, which the game logs ("Debug.TraceLocalSoldierMs").
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/common/TestCommon.h"
#include "tests/common/X11Display.h"

namespace test {

constexpr float CAR_X = 36, CAR_Z = 14;  // the green base's car in the demo level
constexpr float CAR_REACH = 3.8f;        // E reaches a vehicle within 4 m across the ground
constexpr auto CAR_PATIENCE = std::chrono::seconds(120);

// A "Local soldier" line of the log.
struct sTrace {
  bool present = false;
  float x = 0, y = 0, z = 0, yaw = 0;
  int vehicle = -1;
  int hkCall = 0;  // the HUD's Call-HK indicator
  int mode = 0;    // the heavy soldier's operation mode (1: calling the HK)
  int hud = -1;    // the HUD's mode: 0 in play, 1 the equipment screen, 3 the single-player menu
  int seat = -1;   // the vehicle seat (1 the gunner's), -1 on foot
  float turret = 0;  // where the vehicle's turret body points, in the measure of the yaw
};

inline sTrace LastTrace(const std::string& log) {
  sTrace t;
  const size_t at = log.rfind("---\tLocal soldier: ");
  if (at == std::string::npos) return t;
  int bullets = 0;
  t.present = std::sscanf(log.c_str() + at,
                          "---\tLocal soldier: %f %f %f yaw %f vehicle %d hk call %d mode %d hud %d bullets %d seat %d "
                          "turret %f",
                          &t.x, &t.y, &t.z, &t.yaw, &t.vehicle, &t.hkCall, &t.mode, &t.hud, &bullets, &t.seat,
                          &t.turret) >= 6;
  return t;
}

inline float Across(const sTrace& t, float x, float z) { return std::hypot(t.x - x, t.z - z); }

// Where the car lies from the soldier: metres ahead along his yaw (0 along +z, growing towards -x) and metres to
// the side that A steps to (his body's x axis, +x when he faces +z).
struct sWay {
  float ahead = 0, aSide = 0;
};
inline sWay WayToCar(const sTrace& t) {
  const float yaw = t.yaw / 57.29578f, x = CAR_X - t.x, z = CAR_Z - t.z;
  return {-std::sin(yaw) * x + std::cos(yaw) * z, std::cos(yaw) * x + std::sin(yaw) * z};
}

class cCarPlayer : public testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  void SetUp() override {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_FALSE(xvfb.Name().empty()) << "Xvfb did not start";
  }
  // Hosts a game from the command line with `arguments`, the soldier's trace on and `settings` after it; the game
  // runs with `environment` ("NAME=value ..." or "").
  void Host(const std::string& arguments, const std::string& settings, const std::string& environment = "") {
    test::StageWindowedGame(dir, RAVX_RUN_FOLDER,
                            "Debug.TraceLocalSoldierMs 100\nDebug.QuitAfterTicks 1000000\n" + settings);
    test::WriteFile(dir.File("play.sh"), "#!/bin/sh\n" + environment + " exec ./Ravx -profile Joe -server Srv -maps 0 " +
                                             arguments + "\n");
    ASSERT_EQ(chmod(dir.File("play.sh").c_str(), 0755), 0);
    game = test::StartOnDisplay(xvfb.Name(), dir.Path(), "./play.sh");
    ASSERT_GT(game, 0);
    // Without a window manager the keys go to the window under the pointer: the game's, at the top left.
    Xdotool("mousemove 320 240");
  }
  void TearDown() override {
    if (game > 0) {
      kill(game, SIGTERM);
      waitpid(game, nullptr, 0);
    }
  }

  void Xdotool(const std::string& arguments) {
    std::system(("DISPLAY=" + xvfb.Name() + " xdotool " + arguments + " >/dev/null 2>&1").c_str());
  }
  // A short press, held long enough for the game's key poll (every 20 ms) to see it; again only after a second
  // and a half, so that the game's answer to the last one shows in its trace first.
  void Tap(const char* key) { Press(std::string("keydown ") + key + " sleep 0.15 keyup " + key); }
  void Press(const std::string& arguments) {
    if (Clock::now() - lastTap < std::chrono::milliseconds(1500)) return;
    Xdotool(arguments);
    lastTap = Clock::now();
  }
  std::string Log() { return test::ReadFile(dir.File("debug.log")); }
  // Holds the keys of `want` ("w a", say) and only those, from the last call's.
  void Hold(const std::string& want) {
    std::string change;
    for (const char k : held)
      if (k != ' ' && want.find(k) == std::string::npos) change += std::string(" keyup ") + k;
    for (const char k : want)
      if (k != ' ' && held.find(k) == std::string::npos) change += std::string(" keydown ") + k;
    if (!change.empty()) Xdotool(change);
    held = want;
  }
  std::string Diagnosis() {
    const std::string log = Log();
    return "\nlog (end):\n" + log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  }
  // Polls the trace until `done` holds or the patience runs out; the last trace stays in `trace`. The log is read
  // on from the last poll, so that a poll stays quick on a loaded machine however long the log has grown.
  template <typename Done>
  bool WaitFor(Done done) {
    for (const auto until = Clock::now() + CAR_PATIENCE; Clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
      for (const std::string& line : logTail.NewLines())
        if (const sTrace t = LastTrace(line); t.present) trace = t;
      if (trace.present && done(trace)) return true;
    }
    return false;
  }

  // Single player's loading page waits for a key once the world is ready, and only then does the player's soldier
  // come (a key lost on a loaded machine is pressed again).
  void PressStartKey() {
    const auto has = [&](const char* line) { return Log().find(line) != std::string::npos; };
    ASSERT_TRUE(test::WaitFor([&] { return has("---\tWorld ready."); }, CAR_PATIENCE)) << Diagnosis();
    ASSERT_TRUE(test::WaitFor(
        [&] {
          Xdotool("key space");
          return test::WaitFor([&] { return has("---\tStart key taken."); }, std::chrono::seconds(2));
        },
        std::chrono::seconds(60)))
        << "the loading page took no key" << Diagnosis();
  }

  // From the respawn point into the car's driver seat. The walk out of the respawn point passes the car; each look
  // at the trace steers by where the car lies from the soldier's place and yaw, W or S towards it and A or D
  // where the way would pass it out of reach. So a blast that throws him about (the machines' HK flies over the
  // yard) only sets him on from where he lands, and a loaded machine that sees him late only turns him back.
  // Single player opens the team and equipment screen over the deployed soldier, and the keys move him only once
  // Escape has taken the player to play; Escape in play would open the menu, so it is pressed only while the trace
  // shows the HUD out of play. In reach, E seats him (a tap now and then, as a player presses again); a soldier
  // who stopped out of reach steps towards the car first.
  void WalkIntoTheCar() {
    ASSERT_TRUE(WaitFor([](const sTrace&) { return true; })) << "no local soldier" << Diagnosis();
    const sTrace spawn = trace;
    ASSERT_GT(Across(spawn, CAR_X, CAR_Z), CAR_REACH) << "the soldier starts beside the car" << Diagnosis();
    // The keys that take him towards the car; sideways only where the way ahead misses it by a clear margin.
    const auto towards = [](const sTrace& t) {
      const sWay way = WayToCar(t);
      std::string keys = way.ahead > 0.3f ? "w" : way.ahead < -0.3f ? "s" : "";
      if (std::fabs(way.aSide) > CAR_REACH - 1.5f) keys += way.aSide > 0 ? "a" : "d";
      return keys;
    };
    auto tried = Clock::now();
    const bool reached = WaitFor([&](const sTrace& t) {
      if (t.hud != 0 && t.vehicle < 0 && Clock::now() - tried > std::chrono::seconds(3)) {
        Hold("");
        Xdotool("key Escape sleep 0.5");
        tried = Clock::now();
      }
      const bool in = Across(t, CAR_X, CAR_Z) < CAR_REACH;
      Hold(in ? "" : towards(t));
      return in;
    });
    Hold("");
    ASSERT_TRUE(reached) << "the walk did not reach the car; last at " << trace.x << " " << trace.z << " yaw "
                         << trace.yaw << Diagnosis();

    const bool seated = WaitFor([&](const sTrace& t) {
      if (t.vehicle < 0 && Across(t, CAR_X, CAR_Z) >= CAR_REACH) {
        std::string step;
        for (const char k : towards(t)) step += std::string(" keydown ") + k;
        for (const char k : towards(t)) step += std::string(" sleep 0.08 keyup ") + k;
        if (!step.empty()) Xdotool(step + " sleep 0.3");
      } else if (t.vehicle < 0) {
        Tap("e");
      }
      return t.vehicle >= 0;
    });
    ASSERT_TRUE(seated) << "E did not seat the soldier" << Diagnosis();
  }

  test::cXvfb xvfb{1024, 768};
  test::cTempDir dir;
  test::cFileTail logTail{dir.File("debug.log")};
  int game = -1;
  sTrace trace;
  std::string held;  // the keys Hold keeps down
  Clock::time_point lastTap{};
};

}  // namespace test
