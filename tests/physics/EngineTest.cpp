// The engine and the gearbox: their data files (read as outside input) and their behaviour over single steps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "physics/Engine.h"
#include "physics/GearBox.h"
#include "physics/PhysicsEvents.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/CarFixtures.h"

namespace {
using test::posted;

// Writes small engine, gearbox and curve files for each test and loads them through the real
// readers, so the numbers in these texts are the basis of the expected values below. The loaders
// open the same relative names the helpers write, and a repeated call replaces the earlier file.
class DriveParts : public test::cCarDataTest {
 protected:
  // The samples are fractions. Loading stretches them to the engine's own limits, so a flat curve
  // of 1 reads 300 with maxTorque 300.
  static void Curve(const std::string& name, std::vector<float> samples) { test::WriteCurve(name, 0, 1, samples); }
  // A running engine at 1000..6000 rpm with flat curves: full torque forward, full braking backward.
  static void RunningEngine(cEngine& engine, const std::string& extra = "teta 0.5") {
    Curve("flat.fv", {1, 1});
    // Leaving the inertia out of `extra` gives an engine whose invTeta stays 0, which one test
    // uses on purpose.
    test::WriteFile("e.engine", "enginedata { maxTorque 300 maxRPM 6000 idleRPM 1000 torqueFv flat.fv "
                                "torqueFvRev flat.fv " + extra + " }");
    EXPECT_TRUE(engine.LoadFromText("e.engine"));
    engine.Start();
  }
  // The forward ratios are 3.5, 2.2, 1.5 and 1.0 and the final drive is 4, so second gear totals
  // 8.8. Without the reverse entry the box has no gear below neutral.
  static cGearBox FourGears(bool withReverse) {
    cGearBox box;
    test::WriteFile("g.gearbox", std::string("gearboxdata { fokozatok 4 3.5 2.2 1.5 1.0 ") +
                                     (withReverse ? "hatramenet 3.2 " : "") +
                                     "vegattetel 4 valtoseb 1 felvaltas 0.8 levaltas 0.4 kupplung 400 hajtasteta 2 }");
    EXPECT_TRUE(box.LoadFromTxt("g.gearbox"));
    return box;
  }
};
}  // namespace

// Speeds are kept in radians per second: 6000 rpm is 6000 x 2 pi / 60 = 628.32, and 1000 rpm is
// 104.72. The backward curve is stored negated, although its file holds positive samples. An empty
// log shows that no key was refused.
TEST_F(DriveParts, EngineFileSetsItsLimitsAndCurves) {
  cEngine engine;
  RunningEngine(engine);
  EXPECT_NEAR(engine.maxOmega, 628.32f, 0.01f);
  EXPECT_NEAR(engine.GetMaxRPM(), 6000, 0.05f);
  EXPECT_NEAR(engine.idle, 104.72f, 0.01f);
  EXPECT_FLOAT_EQ(engine.invTeta, 2.0f);
  EXPECT_FLOAT_EQ(engine.torqueFv.Value(100), 300);
  EXPECT_FLOAT_EQ(engine.torqueFvRev.Value(100), -300);
  EXPECT_EQ(Log(), "");
}

TEST_F(DriveParts, GearboxFileOrdersTheRatios) {
  const cGearBox box = FourGears(true);
  EXPECT_EQ(box.count, 4);
  EXPECT_EQ(box.reverse, 1);
  EXPECT_FLOAT_EQ(box.ratios[3], 1.0f);
  EXPECT_FLOAT_EQ(box.ratios[4], 3.2f);  // the reverse right after the forward gears
  // The stored reverse ratio is positive; the sign is added when it is asked for by gear number.
  EXPECT_FLOAT_EQ(box.GetGearRatio(-1), -3.2f);
  // This is not first gear's 3.5 x 4 = 14: the 4.0 matches the last forward gear, 1.0, times the
  // final drive.
  EXPECT_FLOAT_EQ(box.GetMaxRatio(), 4.0f);
  EXPECT_FLOAT_EQ(box.baseFinalDrive, 4.0f);
}

// Every refused value keeps its default and names the file and the key.
TEST_F(DriveParts, BadValuesAreRefusedWithTheirFileAndKey) {
  // Each text holds one bad key, so the three defaults checked below must all be intact: 523.59875
  // is 5000 rpm, the torque is 200 and the inverse inertia 0. 1e40 and the long row of nines are
  // valid numbers, but too large for a float.
  const struct {
    const char* text;
    const char* line;
  } engineCases[] = {
      {"enginedata { teta 0 }", "e.engine: value not positive \"0\" for teta"},
      {"enginedata { teta -2 }", "e.engine: value not positive \"-2\" for teta"},
      {"enginedata { maxRPM nan }", "e.engine: bad value \"nan\" for maxRPM"},
      {"enginedata { maxTorque 1e40 }", "e.engine: bad value \"1e40\" for maxTorque"},
      {"enginedata { maxRPM 99999999999999999999999999999999999999999 }", "bad value"},
  };
  for (const auto& c : engineCases) {
    logOpen();
    test::WriteFile("e.engine", c.text);
    cEngine engine;
    // A refused value does not fail the load. The caller gets true, and the log is where the
    // refusal shows.
    EXPECT_TRUE(engine.LoadFromText("e.engine"));
    EXPECT_NE(Log().find(c.line), std::string::npos) << c.text << "\n" << Log();
    EXPECT_FLOAT_EQ(engine.maxOmega, 523.59875f);
    EXPECT_FLOAT_EQ(engine.maxTorque, 200);
    EXPECT_EQ(engine.invTeta, 0);
  }
  // A bad gear list, unlike a single bad value, fails the whole load. The count has to be a whole
  // number in range and each ratio above zero. The final drive stays 0 although a good value
  // follows the list, so nothing after the refusal is taken over.
  const char* gearCases[] = {
      "gearboxdata { fokozatok 15 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 vegattetel 3 }",
      "gearboxdata { fokozatok 0 vegattetel 3 }",
      "gearboxdata { fokozatok 2.5 1 2 vegattetel 3 }",
      "gearboxdata { fokozatok 2 1 0 vegattetel 3 }",
      "gearboxdata { fokozatok -1 vegattetel 3 }",
  };
  for (const char* text : gearCases) {
    logOpen();
    test::WriteFile("g.gearbox", text);
    cGearBox box;
    EXPECT_FALSE(box.LoadFromTxt("g.gearbox")) << text;
    EXPECT_NE(Log().find("g.gearbox: gear list refused"), std::string::npos) << text;
    EXPECT_EQ(box.count, 0);
    EXPECT_EQ(box.finalDrive, 0);
  }
  logOpen();
  // Without any gear list the load still succeeds. Zero and negative values are refused one by
  // one, which leaves the box without a reverse.
  test::WriteFile("g.gearbox", "gearboxdata { vegattetel 0 hatramenet -1 }");
  cGearBox box;
  EXPECT_TRUE(box.LoadFromTxt("g.gearbox"));
  EXPECT_NE(Log().find("for vegattetel refused"), std::string::npos);
  EXPECT_NE(Log().find("for hatramenet refused"), std::string::npos);
  EXPECT_EQ(box.reverse, 0);
}

TEST_F(DriveParts, MissingFilesAreLoggedAndKeepTheDefaults) {
  cEngine engine;
  cGearBox box;
  EXPECT_FALSE(engine.LoadFromText("none.engine"));
  EXPECT_FALSE(box.LoadFromTxt("none.gearbox"));
  EXPECT_NE(Log().find("Missing engine! <none.engine>"), std::string::npos);
  EXPECT_NE(Log().find("Missing gearbox ! <none.gearbox>"), std::string::npos);
  EXPECT_EQ(box.shiftTime, 1);
}

TEST_F(DriveParts, EngineTargetClutchAndStall) {
  cEngine engine;
  RunningEngine(engine);
  const float idle = engine.idle;
  engine.SetThrottle(0);
  EXPECT_FLOAT_EQ(engine.target, idle);
  engine.SetThrottle(1);
  EXPECT_FLOAT_EQ(engine.target, engine.maxOmega);
  // A closed clutch keeps the engine alive: half the idle speed is lifted to 0.6 of it with a
  // factor of 0, and a speed above the limit is cut to the limit. With the clutch open the speed
  // is taken as given, so at 0.4 of idle the engine stalls, while at 0.6 it still runs.
  const struct {
    float omega;
    bool closed;
    float factor, after;
    bool running;
  } cases[] = {
      {0.7f * idle, true, 0.375f, 0.7f * idle, true},
      {0.5f * idle, true, 0.0f, 0.6f * idle, true},
      {2 * engine.maxOmega, true, 1.0f, engine.maxOmega, true},
      {0.6f * idle, false, 1.0f, 0.6f * idle, true},
      {0.4f * idle, false, 1.0f, 0.4f * idle, false},
  };
  for (const auto& c : cases) {
    cEngine e;
    RunningEngine(e);
    EXPECT_NEAR(e.SetOmega(c.omega, c.closed), c.factor, 1e-4f) << c.omega;
    EXPECT_NEAR(e.omega, c.after, 1e-3f) << c.omega;
    EXPECT_EQ(e.IsRunning(), c.running) << c.omega;
  }
  // A stopped engine aims at 0 even at full throttle, so the throttle cannot bring it back without
  // a start.
  engine.Stop();
  engine.SetThrottle(1);
  EXPECT_EQ(engine.target, 0);
}

TEST_F(DriveParts, EngineWithoutInertiaStaysFinite) {
  cEngine engine;
  // No inertia is given, so the inverse is 0. The box does have one, which leaves the clutch only
  // one side to balance; it must then give no torque rather than an infinite or undefined value.
  RunningEngine(engine, "");
  cGearBox box = FourGears(true);
  box.SetGear(1);
  box.SetTeta(box.drivetrainTeta);
  engine.SetThrottle(1);
  for (int i = 0; i < 100; ++i) {
    engine.Update(0.01f, 0);
    box.Update(0.01f, engine);
  }
  EXPECT_TRUE(std::isfinite(engine.omega));
  EXPECT_EQ(box.clutchTorque, 0);
}

TEST_F(DriveParts, EngineRunsUpToItsTargetWithoutOvershoot) {
  cEngine engine;
  RunningEngine(engine);
  engine.SetThrottle(0.8f);
  engine.Update(0.5f, 0);
  // A started engine turns at idle speed. The net torque of 180 fits 0.8 of the forward 300 less
  // 0.2 of the braking 300, that is 240 - 60. Times the inverse inertia 2 and half a second it
  // adds 180, from 104.72 to 284.72.
  EXPECT_NEAR(engine.omega, engine.idle + 180 * 2 * 0.5f, 1e-3f);
  // Two seconds at the same torque would add 720, more than the engine's top speed, so the step
  // has to end exactly on the target.
  engine.Update(2, 0);  // would pass the target
  EXPECT_FLOAT_EQ(engine.omega, engine.target);
  EXPECT_GT(engine.temperature, 0);
  EXPECT_LE(engine.temperature, 90);
}

// A rising curve: the torque is read at the engine's own speed, not at its target.
TEST_F(DriveParts, TorqueIsReadAtTheEnginesSpeed) {
  Curve("rise.fv", {0, 1});
  Curve("flat.fv", {1, 1});
  test::WriteFile("e.engine", "enginedata { maxTorque 300 maxRPM 6000 idleRPM 1000 torqueFv rise.fv "
                              "torqueFvRev flat.fv teta 0.5 }");
  for (const float fraction : {0.25f, 0.5f}) {
    cEngine engine;
    ASSERT_TRUE(engine.LoadFromText("e.engine"));
    engine.Start();
    // Full throttle puts the target at the top speed, where the rising curve reads 300. At a
    // quarter of that speed the right answer is 75, so the two readings cannot be confused. A
    // quarter is still above idle, and so the open clutch does not stall the engine.
    engine.SetThrottle(1);
    engine.SetOmega(fraction * engine.maxOmega, false);
    EXPECT_NEAR(engine.GetTorque(), 300 * fraction, 0.5f) << fraction;
  }
}

// Both sides with an inertia: the clutch pulls the wheel side towards the shared speed
// (200 x 0.5 + 100 x 1.5) / 2 = 125, that is 1.5 x (125 - 100) over one second.
TEST_F(DriveParts, ClutchTorqueSharesTheSpeedOfBothSides) {
  cEngine engine;
  RunningEngine(engine);
  engine.SetOmega(200, false);
  cGearBox box = FourGears(true);
  box.SetGear(1);
  // These are set by hand after the gear is engaged, so that the expected torque rests on the
  // plain numbers 1.5 and 100, not on the ratios of the box.
  box.reflectedTeta = 1.5f;
  box.wheelSpeed = 100;
  box.clutchFactor = 1;
  box.Update(1, engine);
  EXPECT_NEAR(box.clutchTorque, 37.5f, 1e-3f);
}

TEST_F(DriveParts, FuelRunsOutAndRefills) {
  cEngine engine;
  RunningEngine(engine);
  engine.SetThrottle(1);
  for (int i = 0; i < 1000; ++i) engine.Update(0.01f, 0);
  EXPECT_TRUE(engine.IsRunning());  // fuel -1 never runs out
  EXPECT_TRUE(posted.empty());

  // Small enough to be used up within the 100 steps, which also bound the loop should the engine
  // keep running. The tank must end at exactly 0, not below, and the stop posts a single event.
  engine.fuel = 0.001;
  for (int i = 0; i < 100 && engine.IsRunning(); ++i) engine.Update(0.01f, 0);
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_EQ(engine.fuel, 0);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, EV_OBJ_ENGINE_STATE);
  EXPECT_EQ(posted[0].second, 0);
  engine.Start();
  EXPECT_FALSE(engine.IsRunning());  // an empty tank does not start

  cEngine unlimited;
  RunningEngine(unlimited);
  // From the unlimited -1 the tank first becomes a real one starting at 0. The fuel then flows in
  // over time: one step of 0.01 s brings 0.04, not the whole 10.
  unlimited.AddFuel(10);
  unlimited.Update(0.01f, 0);
  EXPECT_NEAR(unlimited.fuel, 0.04, 1e-6);  // a tank from empty
  // A negative amount brings back the unlimited state, again at the next update.
  unlimited.AddFuel(-1);
  unlimited.Update(0.01f, 0);
  EXPECT_EQ(unlimited.fuel, -1);
}

TEST_F(DriveParts, BoostWidensTheTorqueCurve) {
  cEngine engine;
  RunningEngine(engine);
  // The first factor widens the speed range, the second raises the torque: 300 x 2 = 600. maxOmega
  // itself keeps its value, and factors of 1 take the boost away again.
  engine.SetBoost(1.5f, 2);
  EXPECT_FLOAT_EQ(engine.BoostedMaxOmega(), 1.5f * engine.maxOmega);
  EXPECT_FLOAT_EQ(engine.BoostedMaxTorque(), 600);
  engine.SetThrottle(1);
  EXPECT_FLOAT_EQ(engine.target, 1.5f * engine.maxOmega);
  engine.SetBoost(1, 1);
  EXPECT_FLOAT_EQ(engine.BoostedMaxTorque(), 300);
}

TEST_F(DriveParts, SetGearClampsAndPostsItsChange) {
  // Requests beyond the ends land on the nearest gear there is: 5 becomes 4 and -3 becomes the
  // reverse. Without a reverse, -3 ends in neutral, and for that row no event is expected.
  const struct {
    bool reverse;
    int asked, engaged;
  } cases[] = {{true, 5, 4}, {true, -3, -1}, {false, -3, 0}, {true, 2, 2}};
  for (const auto& c : cases) {
    cGearBox box = FourGears(c.reverse);
    // No gear has this number, so finding it in the event proves that the box's id is passed along
    // and not the gear.
    box.id = 77;
    posted.clear();
    EXPECT_EQ(box.SetGear(c.asked), c.engaged) << c.asked;
    if (c.engaged != 0) {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].first, EV_OBJ_GEAR_CHANGED);
      EXPECT_EQ(posted[0].second, 77);
      EXPECT_FLOAT_EQ(box.totalRatio, box.GetGearRatio(c.engaged) * 4);
    } else {
      EXPECT_TRUE(posted.empty());
    }
  }
}

TEST_F(DriveParts, HalverMultipliesTheFinalDrive) {
  cGearBox box = FourGears(true);
  box.SetGear(2);
  const float total = box.totalRatio;
  // Engaging second gear has already posted an event; without clearing it the count of one below
  // would fail.
  posted.clear();
  box.SetHalver(true);
  // In second gear the total goes from 2.2 x 4 = 8.8 to 22, and switching the halver off has to
  // restore it.
  EXPECT_FLOAT_EQ(box.totalRatio, 2.5f * total);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, EV_OBJ_HALVER_CHANGED);
  EXPECT_EQ(posted[0].second, 2);
  box.SetHalver(false);
  EXPECT_FLOAT_EQ(box.totalRatio, total);
  box.SetGear(0);
  // The inverse is what shows neutral: it is 0 while the total ratio still holds the value of the
  // last gear, so the total cannot be used to tell whether a gear is engaged.
  EXPECT_EQ(box.invTotalRatio, 0);
  EXPECT_FLOAT_EQ(box.totalRatio, total);  // neutral keeps the last total
}

TEST_F(DriveParts, ATimedShiftChangesGearAtHalfTime) {
  cEngine engine;
  RunningEngine(engine);
  engine.Stop();  // the clutch then leaves the factor to the shift alone
  cGearBox box = FourGears(true);
  box.SetGear(1);
  // This only records the wish. The gear itself changes during the updates that follow, so the box
  // must keep being updated for the shift to happen.
  box.ShiftGearUp(true);
  EXPECT_EQ(box.requested, 2);
  const float dt = 0.01f;
  box.Update(dt, engine);  // starts the shift
  float lowest = 1;
  float changedAt = -1;
  // The shift takes 1 second and 110 steps cover 1.1, so it is over when the loop ends. The clutch
  // opens until the gear changes at 0.5 s and closes again to 1. The tolerances leave room for the
  // steps not falling exactly on the turning point.
  for (int i = 1; i <= 110; ++i) {
    box.Update(dt, engine);
    lowest = std::min(lowest, box.clutchFactor);
    if (changedAt < 0 && box.gear == 2) changedAt = i * dt;
  }
  EXPECT_NEAR(changedAt, 0.5f, 0.015f);
  EXPECT_NEAR(lowest, 0, 0.03f);
  EXPECT_NEAR(box.clutchFactor, 1, 1e-4f);
  EXPECT_EQ(box.shiftTimer, 0);
}

TEST_F(DriveParts, ShiftRequestsFollowTheMode) {
  // -9 is no gear and means that no request was written. In mode 1 a shift moves one gear and
  // stops at either end. In mode 0 the driver moves only between reverse, neutral and forward:
  // second gear down goes straight to 0, and up from second does nothing.
  const struct {
    u8 mode;
    int gear;
    bool up;
    int requested;
  } cases[] = {
      {1, 4, true, -9}, {1, 2, true, 3},  {1, -1, false, -9}, {1, 0, false, -1}, {0, -1, true, 0},
      {0, 0, true, 1},  {0, 2, true, -9}, {0, 2, false, 0},   {0, 0, false, -1},
  };
  for (const auto& c : cases) {
    cGearBox box = FourGears(true);
    box.mode = c.mode;
    box.SetGear(c.gear);
    box.requested = -9;
    c.up ? box.ShiftGearUp(true) : box.ShiftGearDown(true);
    EXPECT_EQ(box.requested, c.requested) << int(c.mode) << " " << c.gear << " " << c.up;
  }
}

TEST_F(DriveParts, AutomaticShiftPoints) {
  const struct {
    int gear;
    float rpmFraction;
    // The box goes up from second at 0.85 of the top speed but not at 0.6, and neither leaves
    // fourth upwards nor first downwards. The 0.4 in the file is not compared with this fraction
    // directly: third gear stays at 0.3 and goes down only at 0.2.
    int requested;
  } cases[] = {{2, 0.85f, 3}, {2, 0.6f, 2}, {4, 0.95f, 4}, {3, 0.2f, 2}, {3, 0.3f, 3}, {1, 0.1f, 1}};
  for (const auto& c : cases) {
    cEngine engine;
  RunningEngine(engine);
    cGearBox box = FourGears(true);
    box.mode = 0;
    box.SetGear(c.gear);
    // Matching the request to the engaged gear means no shift is pending, so a different value
    // after the update can only come from the automatic choice.
    box.requested = c.gear;
    engine.omega = c.rpmFraction * engine.maxOmega;
    box.Update(0.01f, engine);
    EXPECT_EQ(box.requested, c.requested) << c.gear << " at " << c.rpmFraction;
  }
}
