// A player's drive, on an X11 display of the test's own: a single-player game hosted from the command line, the
// player's soldier walks out of the green base's respawn point to the side's car, gets in with E, drives it 20 m
// and gets out again.
#include "tests/app/e2e/CarPlayer.h"

namespace {

using test::Across;
using test::sTrace;

constexpr float DRIVE = 20;

class DriveTest : public test::cCarPlayer {};

TEST_F(DriveTest, ThePlayerWalksToHisSidesCarDrivesItAndGetsOut) {
  ASSERT_NO_FATAL_FAILURE(Host("-gamemode 3", ""));
  ASSERT_NO_FATAL_FAILURE(WalkIntoTheCar());
  const sTrace entry = trace;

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

}  // namespace
