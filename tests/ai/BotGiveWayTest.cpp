// A bot driver and its own side on foot: a car on a simple model (throttle, brakes that bite harder than the driver
// counts on, a turning circle) driven at a goal straight through where a soldier stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotGeometry.h"
#include "ai/BotGiveWay.h"
#include "tests/ai/BotSoldier.h"

namespace {

constexpr float TOP_SPEED = 14.0f, ACCELERATION = 5.0f, BRAKING = 6.0f, ROLLING = 1.0f;
constexpr float TURN_RADIUS = 8.0f;  // at full lock

cVector Along(float heading) { return cVector(-std::sin(heading), 0, std::cos(heading)); }

struct sRun {
  float nearest = 1e9f;  // the car's middle to the soldier, at the closest
  float endSpeed = 0;
};

// The car starts at the origin facing +z at `speed` (negative: backing up) and wants `throttle` and the goal
// `goal` (steering as the driver does), for 8 s.
sRun DriveBy(test::sBotYard& yard, const cVector& goal, float speed, float throttle, const cVector& soldierAt) {
  cVector at(0, 0, 0);
  float heading = 0;
  sRun run;
  for (int tick = 0; tick < 150; ++tick) {
    const cVector forward = Along(heading);
    sDriveCommand want;
    want.throttle = throttle;
    const float error = WrapAngle(HeadingOf(cVector(goal.x - at.x, 0, goal.z - at.z)) - heading);
    want.steer = std::clamp(error * 1.5f, -1.0f, 1.0f) * (throttle < 0 ? -1.0f : 1.0f);
    const sDriveCommand c = GiveWay(yard.world, yard.slots[0], at, forward, forward * speed, want);
    const float dt = test::BOT_TICK;
    if (c.throttle * speed < 0) {
      speed = speed > 0 ? std::max(0.0f, speed - BRAKING * dt) : std::min(0.0f, speed + BRAKING * dt);
    } else if (c.throttle != 0) {
      speed = std::clamp(speed + c.throttle * ACCELERATION * dt, -TOP_SPEED, TOP_SPEED);
    } else {
      speed = speed > 0 ? std::max(0.0f, speed - ROLLING * dt) : std::min(0.0f, speed + ROLLING * dt);
    }
    heading += std::clamp(c.steer, -1.0f, 1.0f) * speed * dt / TURN_RADIUS;
    at += Along(heading) * (speed * dt);
    run.nearest = std::min(run.nearest, FlatDistance(at, soldierAt));
    yard.Tick();
  }
  run.endSpeed = speed;
  return run;
}

TEST(GiveWay, ABotDriverStopsShortOfOrSteersRoundItsOwnSideButNotTheEnemy) {
  struct Case {
    const char* what;
    int team;
    bool riding;
    cVector soldier, goal;
    float speed, throttle;
    bool spared;  // false: the car runs through where the soldier stands
  } cases[] = {
      {"teammate straight ahead", TEAM_RED, false, cVector(0, 0, 30), cVector(0, 0, 200), 12, 1, true},
      {"teammate ahead, off the middle", TEAM_RED, false, cVector(1.5f, 0, 25), cVector(0, 0, 200), 12, 1, true},
      {"teammate on the goal", TEAM_RED, false, cVector(0, 0, 40), cVector(0, 0, 40), 0, 1, true},
      {"teammate behind, backing up", TEAM_RED, false, cVector(0, 0, -12), cVector(0, 0, -200), -4, -1, true},
      {"enemy ahead", TEAM_GREEN, false, cVector(0, 0, 30), cVector(0, 0, 200), 12, 1, false},
      {"teammate riding a vehicle", TEAM_RED, true, cVector(0, 0, 30), cVector(0, 0, 200), 12, 1, false},
  };
  for (const Case& c : cases) {
    test::sBotYard yard;
    yard.Soldier(0, TEAM_RED, cVector(0, 0, -60));  // the driver's own soldier stands elsewhere
    yard.Soldier(1, c.team, c.soldier).inVehicle = c.riding;
    const sRun run = DriveBy(yard, c.goal, c.speed, c.throttle, c.soldier);
    if (c.spared) {
      EXPECT_GT(run.nearest, GIVE_WAY_CAR_REACH) << c.what;  // clear of the body
    } else {
      EXPECT_LT(run.nearest, 1.0f) << c.what;
    }
  }
}

TEST(GiveWay, WaitsWhileTheTeammateStandsInTheWayAndGoesOnOnceItMoves) {
  test::sBotYard yard;
  yard.Soldier(0, TEAM_RED, cVector(0, 0, -60));
  yard.Soldier(1, TEAM_RED, cVector(0, 0, 5));
  const cVector at(0, 0, 0), forward(0, 0, 1);
  sDriveCommand want;
  want.throttle = 1;
  EXPECT_EQ(GiveWay(yard.world, yard.slots[0], at, forward, cVector(0, 0, 0), want).throttle, 0.0f);
  EXPECT_LT(GiveWay(yard.world, yard.slots[0], at, forward, forward * 5.0f, want).throttle, 0.0f);
  yard.Move(1, cVector(8, 0, 5));
  const sDriveCommand free = GiveWay(yard.world, yard.slots[0], at, forward, cVector(0, 0, 0), want);
  EXPECT_EQ(free.throttle, 1.0f);
  EXPECT_EQ(free.steer, 0.0f);
  // A bot of no fighting side has no teammates; a speed that is no number counts as standing.
  yard.Move(1, cVector(0, 0, 5));
  yard.slots[0].team = yard.slots[1].team = TEAM_SPECTATOR;
  EXPECT_EQ(GiveWay(yard.world, yard.slots[0], at, forward, cVector(0, 0, 0), want).throttle, 1.0f);
  yard.slots[0].team = yard.slots[1].team = TEAM_RED;
  EXPECT_EQ(GiveWay(yard.world, yard.slots[0], at, forward, cVector(NAN, 0, NAN), want).throttle, 0.0f);
  const cVector standing(0, 0, 0);
  EXPECT_EQ(GiveWay(yard.world, yard.slots[0], cVector(0, 0, 0), cVector(0, 0, 0), standing, want).throttle, 1.0f);
}

// A car knocked aside, or skidding, travels across its axis: the teammate in the way of its motion counts, not the
// one ahead of its bonnet.
TEST(GiveWay, LooksAlongTheWayTheCarMovesNotWhereItPoints) {
  test::sBotYard yard;
  yard.Soldier(0, TEAM_RED, cVector(0, 0, -60));
  yard.Soldier(1, TEAM_RED, cVector(6, 0, 0));
  const cVector at(0, 0, 0), forward(0, 0, 1);
  sDriveCommand want;
  want.throttle = 1;
  want.steer = 1;
  const sDriveCommand sliding = GiveWay(yard.world, yard.slots[0], at, forward, cVector(10, 0, 0), want);
  EXPECT_EQ(sliding.throttle, 0.0f);  // nothing along the axis to brake: no more throttle
  const sDriveCommand sideways = GiveWay(yard.world, yard.slots[0], at, forward, cVector(10, 0, 2), want);
  EXPECT_LT(sideways.throttle, 0.0f);  // braking what moves along the axis
  const sDriveCommand ahead = GiveWay(yard.world, yard.slots[0], at, forward, cVector(0, 0, 10), want);
  EXPECT_EQ(ahead.throttle, 1.0f);  // driving on past it
  EXPECT_EQ(ahead.steer, 1.0f);
}

// A wave puts soldiers on their respawn points at once, and one may appear right ahead of the car.
TEST(GiveWay, KeepsAStoppingPaceNearTheRespawnPointsOfItsSide) {
  test::sBotYard yard;
  yard.Soldier(0, TEAM_RED, cVector(0, 0, -60));
  sRespawnPoint point{};
  point.team = TEAM_RED;
  point.position = cVector(0, 0, 8);
  sBaseRecord home{};
  home.id = 3;
  home.team = TEAM_RED;
  home.respawnPoints = &point;
  yard.world.bases.push_back(&home);
  const cVector forward(0, 0, 1);
  const struct {
    const char* what;
    cVector at;
    float speed;
    int baseTeam;
    bool brakes;
  } cases[] = {
      {"fast near its side's point", cVector(0, 0, 0), 10, TEAM_RED, true},
      {"backing fast near it", cVector(0, 0, 0), -10, TEAM_RED, true},
      {"at a walking pace near it", cVector(0, 0, 0), 2, TEAM_RED, false},
      {"fast, far from it", cVector(0, 0, -30), 10, TEAM_RED, false},
      {"fast near the enemy's point", cVector(0, 0, 0), 10, TEAM_GREEN, false},
  };
  for (const auto& c : cases) {
    home.team = point.team = c.baseTeam;
    sDriveCommand want;
    want.throttle = c.speed > 0 ? 1.0f : -1.0f;  // on the way it goes
    const sDriveCommand got = GiveWay(yard.world, yard.slots[0], c.at, forward, forward * c.speed, want);
    EXPECT_EQ(got.throttle, c.brakes ? -want.throttle : want.throttle) << c.what;
  }
}

}  // namespace
