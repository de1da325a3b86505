// A player's drive, on an X11 display of the test's own: a single-player game hosted from the command line, the
// player's soldier walks out of the green base's respawn point to the side's car, gets in with E, drives it 20 m
// and gets out again. The machine side's heavy soldier calls the HK machine to a point and it comes there.
#include "tests/app/e2e/CarPlayer.h"

namespace {

using test::Across;
using test::sTrace;

constexpr float DRIVE = 20;

class DriveTest : public test::cCarPlayer {
 protected:
  // Whether the game's frame (the window's 640 x 480 at the top left) shows more than the demo level's clear colour:
  // the level and the car fill most of the middle band, which the HUD leaves free.
  bool WorldShown() {
    constexpr uint32_t clear = 0x7896BE;
    const test::sScreen screen = test::GrabScreen(xvfb.Name());
    if (screen.width < 640 || screen.height < 480) return false;
    int other = 0, total = 0;
    for (int y = 180; y < 300; y += 4)
      for (int x = 180; x < 460; x += 4, ++total) other += screen.At(x, y) != clear;
    return other * 2 > total;
  }
};

TEST_F(DriveTest, ThePlayerWalksToHisSidesCarDrivesItAndGetsOut) {
  ASSERT_NO_FATAL_FAILURE(Host("-gamemode 3", ""));
  ASSERT_NO_FATAL_FAILURE(PressStartKey());
  ASSERT_NO_FATAL_FAILURE(WalkIntoTheCar());
  const sTrace entry = trace;
  // Seated, the player sees the level around the car, not the bare clear colour of an empty frame.
  EXPECT_TRUE(test::WaitFor([&] { return WorldShown(); }, std::chrono::seconds(20))) << "the seated view is empty";

  Xdotool("keydown w");
  const bool driven = WaitFor([&](const sTrace& t) { return t.vehicle >= 0 && Across(t, entry.x, entry.z) > DRIVE; });
  Xdotool("keyup w");
  ASSERT_TRUE(driven) << "the car did not get 20 m away" << Diagnosis();

  const bool left = WaitFor([&](const sTrace& t) {
    if (t.vehicle >= 0) Tap("e");
    return t.vehicle < 0;
  });
  ASSERT_TRUE(left) << "E did not take the soldier out" << Diagnosis();
  EXPECT_GT(Across(trace, entry.x, entry.z), DRIVE - 2) << Diagnosis();
  // Out on foot, within the walled yard.
  EXPECT_LT(std::fabs(trace.x), 40.0f);
  EXPECT_LT(std::fabs(trace.z), 40.0f);
  EXPECT_EQ(Log().find("FATAL"), std::string::npos) << Diagnosis();
}

// The signed turn from one heading to another, degrees within half a turn.
float Turn(float from, float to) { return std::remainder(to - from, 360.0f); }

// From the driver's seat, 2 takes the gunner's; the mouse then turns the view and the car's turret body with it, to
// the right and back to the left, the turret by as much as the view.
TEST_F(DriveTest, TheGunnersMouseTurnsTheTurret) {
  ASSERT_NO_FATAL_FAILURE(Host("-gamemode 3", ""));
  ASSERT_NO_FATAL_FAILURE(PressStartKey());
  ASSERT_NO_FATAL_FAILURE(WalkIntoTheCar());
  const bool gunner = WaitFor([&](const sTrace& t) {
    if (t.seat != 1) Tap("2");
    return t.vehicle >= 0 && t.seat == 1;
  });
  ASSERT_TRUE(gunner) << "2 did not seat the soldier at the gun" << Diagnosis();
  for (const int move : {200, -400}) {
    const sTrace before = trace;
    Xdotool("mousemove_relative -- " + std::to_string(move) + " 0");
    const bool turned = WaitFor([&](const sTrace& t) {
      const float view = Turn(before.yaw, t.yaw), turret = Turn(before.turret, t.turret);
      return std::fabs(view) > 30.0f && std::fabs(turret - view) < 3.0f;
    });
    EXPECT_TRUE(turned) << "moved " << move << ": view " << before.yaw << " -> " << trace.yaw << ", turret "
                        << before.turret << " -> " << trace.turret << Diagnosis();
    // The mouse to the right turns both clockwise seen from above.
    EXPECT_LT(Turn(before.yaw, trace.yaw) * float(move), 0.0f);
  }
  EXPECT_EQ(Log().find("FATAL"), std::string::npos) << Diagnosis();
}

// The last "View" line of the log: where the soldier is and where the camera is.
struct sView {
  bool present = false;
  float x = 0, y = 0, z = 0, cx = 0, cy = 0, cz = 0;
};
sView LastView(const std::string& log) {
  sView v;
  const size_t at = log.rfind("---\tView: position ");
  if (at == std::string::npos) return v;
  float view = 0, walk = 0;
  v.present = std::sscanf(log.c_str() + at, "---\tView: position %f %f %f view %f walk %f camera %f %f %f", &v.x, &v.y,
                          &v.z, &view, &walk, &v.cx, &v.cy, &v.cz) == 8;
  return v;
}

// The player walks from his base to the yard's gun base, turning the view with the mouse towards it, and E
// seats him at the gun: at its seat, not on the ground at the base's middle. V then shows him from behind and above
// the gun base, as in the car.
TEST_F(DriveTest, TheGunBasesGunnerSitsAtTheGunAndVLooksOnFromBehind) {
  constexpr float BASE_X = 0, BASE_Z = 10;  // the yard's gun base, its gun resting towards the middle base (-z)
  ASSERT_NO_FATAL_FAILURE(Host("-gamemode 0", "Debug.AutoDeploy 1\nDebug.AutoDeployCast Hunter\nDebug.LogView 100\n"));
  // A hosted match waits on its loading screen for a key; the soldier comes with the next respawn wave.
  for (const auto until = Clock::now() + test::CAR_PATIENCE; Clock::now() < until && !test::LastTrace(Log()).present;
       std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (Log().find("World ready.") != std::string::npos) Tap("space");
  ASSERT_TRUE(WaitFor([](const sTrace&) { return true; })) << "no local soldier" << Diagnosis();
  const sTrace spawn = trace;
  bool walking = false;
  auto tried = Clock::now();
  const bool reached = WaitFor([&](const sTrace& t) {
    if (t.hud != 0) {
      if (Clock::now() - tried > std::chrono::seconds(3)) {
        Xdotool("keyup w key Escape");
        walking = false;
        tried = Clock::now();
      }
      return false;
    }
    const float d = Across(t, BASE_X, BASE_Z);
    if (d < 2.5f) return true;
    // The soldier looks along (-sin yaw, cos yaw); the mouse to the right lowers the yaw.
    const float wanted = std::atan2(-(BASE_X - t.x), BASE_Z - t.z) * 57.29578f;
    const float error = Turn(t.yaw, wanted);
    if (std::fabs(error) > 10.0f) {
      if (walking) Xdotool("keyup w");
      walking = false;
      Xdotool("mousemove_relative -- " + std::to_string(int(-error * 0.6f)) + " 0");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } else if (!walking) {
      Xdotool("keydown w");
      walking = true;
    }
    return false;
  });
  Xdotool("keyup w");
  ASSERT_TRUE(reached) << "the walk from " << spawn.x << " " << spawn.z << " did not reach the gun base" << Diagnosis();
  const bool seated = WaitFor([&](const sTrace& t) {
    if (t.vehicle < 0) Tap("e");
    return t.vehicle >= 0;
  });
  ASSERT_TRUE(seated) << "E did not seat the soldier at the gun base" << Diagnosis();
  // The gun base has the gunner's seat alone: on top of its 1 m of sandbags, 0.3 m behind its middle.
  EXPECT_EQ(trace.seat, 1) << Diagnosis();
  const bool atSeat = WaitFor([&](const sTrace& t) {
    return std::fabs(Across(t, BASE_X, BASE_Z) - 0.3f) < 0.05f && std::fabs(t.y - 1.0f) < 0.05f;
  });
  EXPECT_TRUE(atSeat) << "the gunner sits at " << trace.x << " " << trace.y << " " << trace.z << Diagnosis();

  sView view;
  const bool chased = WaitFor([&](const sTrace&) {
    view = LastView(Log());
    if (!view.present) return false;
    const float back = std::hypot(view.cx - view.x, view.cz - view.z), up = view.cy - view.y;
    if (back > 2.5f && up > 1.5f) return true;
    Tap("v");
    return false;
  });
  EXPECT_TRUE(chased) << "the chase camera at " << view.cx << " " << view.cy << " " << view.cz << ", the soldier at "
                      << view.x << " " << view.y << " " << view.z << Diagnosis();
  EXPECT_EQ(Log().find("FATAL"), std::string::npos) << Diagnosis();
}

// Once the HUD shows that a call is possible, 2 takes the call mode and a click calls the HK machine to the ground
// the soldier looks at; the machine then flies to that point.
TEST_F(DriveTest, TheHeavyMachineSoldierCallsTheHkToThePointHeLooksAt) {
  ASSERT_NO_FATAL_FAILURE(Host("-gamemode 0", "Debug.AutoDeploy 1\nDebug.AutoDeployCast VarkonHeavy\n"));
  // A hosted match waits on its loading screen for a key; the soldier comes with the next respawn wave.
  for (const auto until = Clock::now() + test::CAR_PATIENCE; Clock::now() < until && !test::LastTrace(Log()).present;
       std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (Log().find("World ready.") != std::string::npos) Tap("space");
  const bool offered = WaitFor([&](const sTrace& t) { return t.hkCall == 1; });
  ASSERT_TRUE(offered) << "no HK call offered" << Diagnosis();
  // Call mode, and the aim lowered to the ground ahead.
  const bool callMode = WaitFor([&](const sTrace& t) {
    Tap("2");
    return t.mode == 1;
  });
  ASSERT_TRUE(callMode) << "2 did not take the call mode" << Diagnosis();
  Xdotool("mousemove_relative -- 0 150");
  float x = 0, y = 0, z = 0;
  int hk = -1;
  const bool called = WaitFor([&](const sTrace&) {
    const std::string log = Log();
    const size_t call = log.find(" called to ");
    if (call == std::string::npos) {
      Press("mousedown 1 sleep 0.15 mouseup 1");
      return false;
    }
    const size_t start = log.rfind('\n', call) + 1;
    return std::sscanf(log.c_str() + start, "---\tHK %d called to %f %f %f.", &hk, &x, &y, &z) == 4;
  });
  ASSERT_TRUE(called) << "the click called no HK" << Diagnosis();
  const std::string line = "---\tHK " + std::to_string(hk) + ": ";
  const bool arrived = WaitFor([&](const sTrace&) {
    const std::string log = Log();
    const size_t at = log.rfind(line);
    float hx = 0, hy = 0, hz = 0;
    return at != std::string::npos && std::sscanf(log.c_str() + at + line.size(), "%f %f %f", &hx, &hy, &hz) == 3 &&
           std::hypot(hx - x, hz - z) < 15.0f;
  });
  EXPECT_TRUE(arrived) << "the HK did not come to " << x << " " << z << Diagnosis();
}

}  // namespace
