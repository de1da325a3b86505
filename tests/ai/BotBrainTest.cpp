// A bot's decisions on a fake game: the goal by game mode, following a path, the inputs that walk it, getting
// unstuck, and asking for a soldier.
#include <gtest/gtest.h>

#include <vector>

#include "ai/BotBrain.h"
#include "ai/BotBody.h"
#include "ai/WaypointGraph.h"
#include "physics/PhEngine.h"
#include "physics/PhThrown.h"
#include "physics/Weapon.h"
#include "tests/ai/BotSoldier.h"

namespace {
sBaseRecord Base(int id, int team, int capturable, const cVector& at) {
  sBaseRecord b{};
  b.id = id;
  b.team = team;
  b.capturable = capturable;
  b.position = at;
  return b;
}

void ExpectNear(const cVector& a, const cVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Domination bases: the pseudo-base nearest of all, an own base, a base that cannot be taken, a neutral one and an
// enemy one farther off.
struct DominationFixture : ::testing::Test {
  sBaseRecord pseudo = Base(0, TEAM_SPECTATOR, 1, cVector(1, 0, 0));
  sBaseRecord own = Base(1, TEAM_RED, 1, cVector(2, 0, 0));
  sBaseRecord fixed = Base(2, TEAM_GREEN, 0, cVector(3, 0, 0));
  sBaseRecord neutral = Base(3, TEAM_SPECTATOR, 1, cVector(20, 0, 0));
  sBaseRecord enemy = Base(4, TEAM_GREEN, 1, cVector(-30, 0, 0));
  sBotWorld w;
  void SetUp() override {
    w.gameMode = GAME_MODE_DOMINATION;
    w.bases = {&pseudo, &own, &fixed, &neutral, &enemy};
  }
};

TEST_F(DominationFixture, GoesForTheNearestBaseNotItsOwnNeverThePseudoBase) {
  struct Case {
    int team;
    cVector from;
    const sBaseRecord* expected;
  } cases[] = {
      {TEAM_RED, cVector(0, 0, 0), &neutral},      // nearer than the enemy base
      {TEAM_RED, cVector(-20, 0, 0), &enemy},      // nearer than the neutral one
      {TEAM_GREEN, cVector(0, 0, 0), &own},        // the red base, for the green team
      {TEAM_RED, cVector(2, 5, 40), &neutral},     // horizontal distance counts
  };
  for (const Case& c : cases) {
    sBotGoal goal;
    ASSERT_TRUE(ModeGoal(w, c.team, c.from, false, goal));
    ExpectNear(goal.at, c.expected->position);
    EXPECT_LT(goal.radius, 8.0f);  // a base turns only for soldiers within 8 m
  }
}

TEST_F(DominationFixture, GoesBackForAnOwnBaseThatTurnedNeutralAndStopsWhenAllAreItsOwn) {
  neutral.team = enemy.team = TEAM_RED;
  sBotGoal goal;
  EXPECT_FALSE(ModeGoal(w, TEAM_RED, cVector(0, 0, 0), false, goal));
  own.team = TEAM_SPECTATOR;
  ASSERT_TRUE(ModeGoal(w, TEAM_RED, cVector(30, 0, 0), false, goal));
  ExpectNear(goal.at, own.position);
}

// A side that takes a base and runs on to the next loses it again: one bot stays. Red bots at x = 0, 10 and 25 (as
// many as alive), the red base at x = 2, a neutral base at x = 20 (both held by red in some cases).
TEST(DominationGuardTest, TheBotNearestAHeldBaseGuardsItWhileOthersAttack) {
  struct Case {
    const char* what;
    int alive;              // red bots with a soldier, from slot 0 on
    bool neutralTaken;      // the neutral base is red too: nothing left to take
    bool guards[3];         // by slot
    int guardedBase[3];     // 1: the red base, 3: the other one
  } cases[] = {
      {"one guard, the nearest", 3, false, {true, false, false}, {1, 0, 0}},
      {"a lone bot attacks", 1, false, {false, false, false}, {0, 0, 0}},
      {"all taken: each holds the nearest", 3, true, {true, true, true}, {1, 1, 3}},
  };
  for (const Case& c : cases) {
    test::sBotYard yard;
    yard.world.gameMode = GAME_MODE_DOMINATION;
    yard.world.physics = &yard.barracks.world;
    sBaseRecord own = Base(1, TEAM_RED, 1, cVector(2, 0, 0));
    sBaseRecord home = Base(2, TEAM_GREEN, 0, cVector(40, 0, 0));  // not capturable: never guarded nor attacked
    sBaseRecord other = Base(3, c.neutralTaken ? TEAM_RED : TEAM_SPECTATOR, 1, cVector(20, 0, 0));
    yard.world.bases = {&own, &home, &other};
    const float xs[3] = {0, 10, 25};
    for (int i = 0; i < c.alive; ++i) yard.Soldier(i, TEAM_RED, cVector(xs[i], 0, 0));
    yard.Soldier(3, TEAM_GREEN, cVector(1, 0, 0));  // an enemy nearer the base counts for nothing
    for (int i = 0; i < c.alive; ++i) {
      cVector at(-1, -1, -1);
      EXPECT_EQ(DominationGuard(yard.world, yard.slots[i], at), c.guards[i]) << c.what << ", slot " << i;
      if (c.guards[i]) ExpectNear(at, (c.guardedBase[i] == 1 ? own : other).position);
    }
    yard.world.gameMode = GAME_MODE_MISSION;
    cVector at;
    EXPECT_FALSE(DominationGuard(yard.world, yard.slots[0], at)) << c.what;
  }
}

// A mission: capture a base, then download from an object and carry the data to a base, then destroy a target.
struct MissionFixture : ::testing::Test {
  sBaseRecord first = Base(1, TEAM_RED, 1, cVector(10, 0, 0));
  sBaseRecord drop = Base(2, TEAM_GREEN, 1, cVector(-10, 0, 0));
  sMissionObjectRecord terminal{};
  sMissionObjectRecord target{};
  sMissionObjective objectives[3]{};
  sBotWorld w;
  void SetUp() override {
    terminal.id = 7;
    terminal.matrix.Ident();
    terminal.matrix.SetTranslate(cVector(0, 0, 30));
    target.id = 8;
    target.matrix.Ident();
    target.matrix.SetTranslate(cVector(0, 0, -50));
    objectives[0] = Objective(OBJECTIVE_BASE, &first, -1);
    objectives[1] = Objective(OBJECTIVE_DOWNLOAD, &drop, 7);
    objectives[2] = Objective(OBJECTIVE_TERMINATE, nullptr, 8);
    w.gameMode = GAME_MODE_MISSION;
    w.missionTeam = TEAM_GREEN;
    w.missionOrder = 1;
    w.objectives = objectives;
    w.objectiveCount = 3;
    w.missionObjects = {&terminal, &target};
  }
  static sMissionObjective Objective(int type, sBaseRecord* base, int object) {
    sMissionObjective o{};
    o.type = type;
    o.base = base;
    o.missionObjectId = object;
    return o;
  }
};

TEST_F(MissionFixture, AttackersWorkTheCurrentObjectiveAndDefendersGuardIt) {
  struct Case {
    int done;  // objectives done, in order
    int team;
    bool carrying;
    cVector expected;
    float radius;
  } cases[] = {
      {0, TEAM_GREEN, false, cVector(10, 0, 0), CAPTURE_RADIUS},
      {0, TEAM_RED, false, cVector(10, 0, 0), GUARD_RADIUS},
      {1, TEAM_GREEN, false, cVector(0, 0, 30), CAPTURE_RADIUS},   // the download object
      {1, TEAM_GREEN, true, cVector(-10, 0, 0), CAPTURE_RADIUS},   // the data to the base
      {1, TEAM_RED, true, cVector(0, 0, 30), GUARD_RADIUS},        // defenders guard the object
      {2, TEAM_GREEN, false, cVector(0, 0, -50), TARGET_RADIUS},   // the target, worked from on top
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) objectives[i].done = i < c.done;
    sBotGoal goal;
    ASSERT_TRUE(ModeGoal(w, c.team, cVector(0, 0, 0), c.carrying, goal)) << c.done;
    ExpectNear(goal.at, c.expected);
    EXPECT_EQ(goal.radius, c.radius);
  }
}

TEST_F(MissionFixture, UnorderedTakesTheNearestAndAnOutOfRangeCountIsBounded) {
  w.missionOrder = 0;
  EXPECT_EQ(CurrentObjective(w, cVector(0, 0, 25)), &objectives[1]);
  EXPECT_EQ(CurrentObjective(w, cVector(12, 0, 0)), &objectives[0]);
  w.objectiveCount = -5;
  EXPECT_EQ(CurrentObjective(w, cVector(0, 0, 0)), nullptr);
  // A download whose object is unknown has no place.
  objectives[0].done = objectives[2].done = 1;
  objectives[1].missionObjectId = 99;
  objectives[1].base = nullptr;
  w.objectiveCount = 3;
  EXPECT_EQ(CurrentObjective(w, cVector(0, 0, 0)), nullptr);
}

TEST_F(MissionFixture, WithoutObjectivesTheBotFightsAsInTeamDeathmatch) {
  w.objectives = nullptr;
  sPlayerSlot self{};
  self.team = TEAM_GREEN;
  self.bot = 1;
  cBotBrain brain(&self);
  cWaypointGraph graph;
  sKnownEnemy enemy;
  enemy.slot = 3;
  enemy.lastPosition = cVector(5, 0, 9);
  ASSERT_TRUE(brain.ChooseGoal(w, graph, cVector(0, 0, 0), &enemy, false));
  ExpectNear(brain.Goal(), enemy.lastPosition);
  // No enemy known and no graph to roam: nowhere to go.
  EXPECT_FALSE(brain.ChooseGoal(w, graph, cVector(0, 0, 0), nullptr, false));
}

TEST(BotRoam, WithoutAGraphRoamsTheLevelsBoxAndDrawsAgainOnceThereOrAfterAWhile) {
  cPhEngine physics;
  physics.levelBox = cBox3d(cVector(-40, -1, -40), cVector(40, 8, 40));
  sBotWorld w;
  w.gameMode = GAME_MODE_TDM;
  w.physics = &physics;
  sPlayerSlot self{};
  self.bot = 1;
  cBotBrain brain(&self);
  cWaypointGraph graph;
  const cVector from(0, 2, 0);
  ASSERT_TRUE(brain.ChooseGoal(w, graph, from, nullptr, false));
  const cVector first = brain.Goal();
  EXPECT_TRUE(first.x >= -40 && first.x <= 40 && first.z >= -40 && first.z <= 40);
  EXPECT_EQ(first.y, from.y);
  w.now += 1000;
  ASSERT_TRUE(brain.ChooseGoal(w, graph, cVector(5, 2, 5), nullptr, false));
  EXPECT_EQ(brain.Goal(), first);  // kept while on the way
  ASSERT_TRUE(brain.ChooseGoal(w, graph, first, nullptr, false));
  const cVector second = brain.Goal();
  EXPECT_NE(second, first);  // reached: drawn again
  w.now += ROAM_MS;
  ASSERT_TRUE(brain.ChooseGoal(w, graph, first, nullptr, false));
  EXPECT_NE(brain.Goal(), second);  // not reached in time: drawn again
  physics.levelBox.valid = false;
  w.now += ROAM_MS;
  EXPECT_FALSE(brain.ChooseGoal(w, graph, first, nullptr, false));
}

TEST(BotRoam, DrawsAFarPointElseTheFarthestDrawnAndNothingWithoutPoints) {
  sBotWorld w;
  w.random = 12345;
  const std::vector<cVector> far = {cVector(1, 0, 0), cVector(25, 0, 0), cVector(0, 9, 30)};
  const auto farOf = [&](int i) { return far[size_t(i)]; };
  for (int k = 0; k < 20; ++k) {
    const int i = PickRoamPoint(w, int(far.size()), farOf, cVector(0, 0, 0));
    EXPECT_TRUE(i == 1 || i == 2) << i;
  }
  const std::vector<cVector> near = {cVector(0, 0, 0), cVector(3, 0, 0)};
  const int i = PickRoamPoint(w, 2, [&](int k) { return near[size_t(k)]; }, cVector(0, 0, 0));
  EXPECT_EQ(i, 1);  // eight draws from two points find the farther one
  EXPECT_EQ(PickRoamPoint(w, 0, farOf, cVector(0, 0, 0)), -1);
}

TEST(BotPath, PopsThePointsReachedAndHeadsForTheNext) {
  const std::vector<cVector> points = {cVector(0, 0, 0), cVector(1, 3, 0), cVector(5, 0, 0), cVector(9, 0, 0)};
  const auto pointOf = [&](int i) { return points[size_t(i)]; };
  struct Case {
    cVector at;
    size_t left;  // points still to walk
    int next;
  } cases[] = {
      {cVector(-3, 0, 0), 4, 0},     // not yet at the first
      {cVector(0.5f, 0, 0), 2, 2},   // within reach of the first two (the second above it)
      {cVector(4.0f, 0, 0.5f), 1, 3},  // 1.1 m from the third: passed
  };
  std::vector<int> path = {0, 1, 2, 3};
  for (const Case& c : cases) {
    cVector next(0, 0, 0);
    ASSERT_TRUE(NextOnPath(path, c.at, WAYPOINT_REACH, pointOf, next));
    EXPECT_EQ(path.size(), c.left);
    ExpectNear(next, points[size_t(c.next)]);
  }
  cVector next(0, 0, 0);
  EXPECT_FALSE(NextOnPath(path, cVector(9, 0, 1), WAYPOINT_REACH, pointOf, next));
  EXPECT_TRUE(path.empty());
}

TEST(BotWalk, StepsForwardOnlyWhenFacingTheWayAndStrafesWhileAiming) {
  const cVector facing(0, 0, 1);
  const cVector bodyX(1, 0, 0);  // up x facing: where a positive sideways input carries the body
  struct Case {
    cVector direction;
    bool strafe;
    float forward, sideways;
  } cases[] = {
      {cVector(0, 0, 1), false, 10, 0},
      {cVector(0.5f, 0, 1), false, 10, 0},     // 27 degrees off: walk while turning
      {cVector(1, 0, 0.5f), false, 0, 0},      // 63 degrees off: turn first
      {cVector(0, 0, -1), false, 0, 0},
      {bodyX, true, 0, 1},
      {bodyX * -1.0f, true, 0, -1},
      {cVector(-1, 0, -1), true, -10, -1},
      {cVector(0, 5, 1), true, 10, 0},         // height does not count
      {cVector(0, 0, 0), true, 0, 0},
  };
  for (const Case& c : cases) {
    const sWalkInputs in = WalkInputs(facing, c.direction, c.strafe);
    EXPECT_EQ(in.forward, c.forward) << c.direction.x << "," << c.direction.z;
    EXPECT_EQ(in.sideways, c.sideways) << c.direction.x << "," << c.direction.z;
  }
}

TEST(BotUnstuck, JumpsThenStrafesThenPlansAgainAndCountsTheStretch) {
  cStuckWatch watch;
  sBotStats stats;
  const cVector still(0, 0, 0);
  // A bot that wants to move but whose body does not: one tick every 500 ms.
  std::vector<eUnstuckStep> steps;
  for (u32 t = 0; t <= 6500; t += 500) steps.push_back(cStuckWatch::StepOf(watch.Update(still, true, t, stats)));
  const std::vector<eUnstuckStep> expected = {
      UNSTUCK_NONE,   UNSTUCK_NONE,   UNSTUCK_NONE,   UNSTUCK_NONE,   UNSTUCK_NONE,  UNSTUCK_NONE,  UNSTUCK_JUMP,
      UNSTUCK_JUMP,   UNSTUCK_STRAFE, UNSTUCK_STRAFE, UNSTUCK_REPLAN, UNSTUCK_REPLAN, UNSTUCK_JUMP, UNSTUCK_JUMP};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(stats.stuckMs, 6500u);  // the whole stretch, once past 3 s
  EXPECT_EQ(stats.longestStuckMs, 6500u);

  // Moving on (a metre or more, horizontally) ends the stretch; a jump in place does not.
  EXPECT_EQ(watch.Update(cVector(0, 1.5f, 0.5f), true, 7000, stats), 7000u);
  EXPECT_EQ(watch.Update(cVector(1.2f, 0, 0), true, 7500, stats), 0u);
  for (u32 t = 8000; t <= 11000; t += 500) watch.Update(cVector(1.2f, 0, 0), true, t, stats);
  EXPECT_EQ(stats.stuckMs, 7000u + 3500u);
  EXPECT_EQ(stats.longestStuckMs, 7000u);
  // Not wanting to move is not being stuck.
  EXPECT_EQ(watch.Update(cVector(1.2f, 0, 0), false, 11500, stats), 0u);
  EXPECT_EQ(watch.Update(cVector(1.2f, 0, 0), true, 12000, stats), 500u);
  EXPECT_EQ(stats.stuckMs, 10500u);
}

// A request still pending after a second was refused or lost: the bot asks again rather than wait for good.
TEST(BotRespawn, AsksOnWavesAtMostOnceASecondNeverWithASoldierAndAgainWhileARequestIsUnanswered) {
  sPlayerSlot self{};
  self.bot = 1;
  self.team = TEAM_RED;
  cBotBrain brain(&self);
  sBotWorld w;
  w.gameMode = GAME_MODE_TDM;
  cWaypointGraph graph;
  sSoldierRecord soldier{};
  struct Step {
    u32 now;
    bool tick;  // a plug-in tick instead of a wave
    bool soldier;
    bool requested;
    bool asks;
  } steps[] = {
      {100, false, false, false, true},  {150, false, false, false, false}, {1050, false, false, false, false},
      {1100, true, false, false, false}, {1100, false, false, false, true}, {1600, false, false, true, false},
      {2200, false, false, true, true},  {2300, false, true, false, false}, {9000, true, false, false, false}, {9100, false, false, false, true},
      {9200, false, false, false, false}, {11000, true, true, false, false},
  };
  for (const Step& s : steps) {
    w.now = s.now;
    self.soldier = s.soldier ? &soldier : nullptr;
    self.respawnRequested = s.requested;
    if (s.tick) {
      brain.Tick(w, graph, 0.055f);
      continue;
    }
    EXPECT_EQ(brain.OnRespawnWave(w), s.asks) << s.now;
  }
  // The longest wait from the first chance without a soldier to a soldier again: 100 to 2300 (then 9100 to
  // 11000).
  EXPECT_EQ(brain.stats.worstRespawnMs, 2200u);
  // A slot not marked bot never asks.
  sPlayerSlot human{};
  cBotBrain other(&human);
  EXPECT_FALSE(other.OnRespawnWave(w));
}
// With no soldier to fight, a bot turns to a car it sees with an enemy crew and fires at it; an empty car it leaves
// alone.
TEST(BotFire, AtACarWithAnEnemyCrewNotAtAnEmptyOne) {
  for (const bool crewed : {true, false}) {
    test::sBotYard yard;
    yard.world.gameMode = GAME_MODE_TDM;
    yard.world.physics = &yard.barracks.world;
    yard.Soldier(0, TEAM_RED, cVector(0, 0, 0));
    cMatrix carAt;
    carAt.Ident();
    carAt.SetTranslate(cVector(8, 0, 14));
    sVehicleRecord car{};
    car.alive = 1;
    car.matrix = &carAt;
    car.objectNumber = 4;
    car.team = crewed ? TEAM_GREEN : TEAM_SPECTATOR;
    car.occupiedSeats = crewed ? CarSeatBit(CAR_DRIVER) : 0;
    yard.slots[0].seenVehicles[0] = &car;
    yard.slots[0].seenVehicleCount = 1;
    cBotBrain brain(&yard.slots[0]);
    cWaypointGraph graph;
    int fired = 0;
    for (int tick = 0; tick < 40; ++tick) {
      brain.Tick(yard.world, graph, test::BOT_TICK);
      fired += yard.soldiers[0].primaryFire;
      yard.Tick();
    }
    SCOPED_TRACE(crewed ? "crewed" : "empty");
    EXPECT_EQ(fired > 0, crewed);
    if (crewed) {
      cVector at;
      ASSERT_TRUE(BotPosition(&yard.soldiers[0], at));
      const cVector aim = carAt.GetTranslate() + cVector(0, 0.5f, 0) - BotEye(yard.soldiers[0], at);
      EXPECT_LT(yard.AngleOff(0, aim), 8.0f);
    }
  }
}

// A bot standing in the base it goes for, with no enemy in sight, walks round it after a while: two sides each
// behind a crate from the other in one base otherwise stand there, the base taken by neither, till the match ends.
// With an enemy in sight it holds its place and fights.
TEST(BotHold, WalksRoundTheBaseItHoldsOnlyWhileNoEnemyIsInSight) {
  for (const bool enemyInSight : {false, true}) {
    SCOPED_TRACE(enemyInSight ? "enemy in sight" : "alone");
    test::sBotYard yard;
    yard.world.gameMode = GAME_MODE_DOMINATION;
    yard.world.physics = &yard.barracks.world;
    sBaseRecord base = Base(1, TEAM_SPECTATOR, 1, cVector(2, 0, 0));
    yard.world.bases = {&base};
    yard.Soldier(0, TEAM_RED, cVector(0, 0, 0));
    if (enemyInSight) {
      yard.Soldier(1, TEAM_GREEN, cVector(0, 0, 12));
      yard.slots[0].seenSoldiers[1] = 1;
    }
    cBotBrain brain(&yard.slots[0]);
    cWaypointGraph graph;
    const u32 start = yard.world.now;
    bool left = false;
    while (yard.world.now - start < HOLD_LOOK_MS + 1000) {
      brain.Tick(yard.world, graph, test::BOT_TICK);
      const float off = FlatDistance(brain.Goal(), base.position);
      if (yard.world.now - start < HOLD_LOOK_MS) {
        EXPECT_LT(off, 1e-3f) << yard.world.now - start;
      } else if (off > 1e-3f) {
        left = true;
        // Round the middle, inside the reach that takes the base, away from where the bot stands.
        EXPECT_NEAR(off, ROUND_RADIUS, 1e-3f);
        EXPECT_GT(FlatDistance(brain.Goal(), cVector(0, 0, 0)), 4.0f);
        EXPECT_TRUE(brain.WantsToMove());
      }
      yard.Tick();
    }
    EXPECT_EQ(left, !enemyInSight);
  }
}

// A grenade lying still at `at` in the yard's world, its fuse `fuse` seconds (above 10: a mine), its blast 8 m.
cPhThrown& DropGrenade(test::sBotYard& yard, const cVector& at, float fuse) {
  cWeapon grenade;
  grenade.type = WEAPON_GRANADE;
  grenade.range[0] = 2;
  grenade.range[1] = 8;
  grenade.timeToExplode = fuse;
  auto* thrown = new cPhThrown;
  thrown->Launch(&yard.barracks.world, nullptr, nullptr, at, cVector(0, -1, 0), grenade, nullptr);
  thrown->SetUp(grenade);
  thrown->velocity.Set(0, 0, 0);
  yard.barracks.world.AddObject(thrown, true);
  return *thrown;
}

// A bot holding a base, beside a live grenade (anyone's: it never asks whose), runs out of its blast before the fuse
// ends, fighting an enemy in sight on the way. The yard's bodies stand on no ground, so the level walks them not:
// each tick moves the soldier as its inputs ask along its body's axes, at the speed of the run the bot asks for.
TEST(BotGrenade, ABotBesideALiveGrenadeLeavesItsBlastBeforeItBursts) {
  for (const bool enemyInSight : {false, true}) {
    SCOPED_TRACE(enemyInSight ? "enemy in sight" : "alone");
    test::sBotYard yard;
    yard.world.gameMode = GAME_MODE_DOMINATION;
    yard.world.physics = &yard.barracks.world;
    const cVector start(0, 0, -4);
    sBaseRecord base = Base(1, TEAM_SPECTATOR, 1, start);
    yard.world.bases = {&base};
    yard.Soldier(0, TEAM_RED, start);
    if (enemyInSight) {
      yard.Soldier(1, TEAM_GREEN, cVector(10, 0, -12));
      yard.slots[0].seenSoldiers[1] = 1;
    }
    const cVector lying(1.5f, 0.1f, -3);
    cPhThrown& grenade = DropGrenade(yard, lying, 3.0f);
    cBotBrain brain(&yard.slots[0]);
    cWaypointGraph graph;
    cHumanControl& h = yard.Control(0);
    cVector at = start;
    while (grenade.time > 0 && yard.world.now < 10000) {
      brain.Tick(yard.world, graph, test::BOT_TICK);
      const cPhObject& body = *h.GetBody();
      cVector step = body.axis[2] * std::clamp(h.GetForwardInput(), -1.0f, 1.0f) +
                     body.axis[0] * std::clamp(h.GetSidewaysInput(), -1.0f, 1.0f);
      step.y = 0;
      if (step.Len() > 1.0f) step = ~step;
      at += step * (h.runSpeed * test::BOT_TICK);
      h.PostEvent(test::BOT_TICK);  // the inputs fade as the physics fades them
      cVector where = at, facing = BotFacing(yard.soldiers[0]);
      h.Place(where, facing);
      grenade.time -= test::BOT_TICK;  // the fuse alone: the grenade lies still
      yard.Tick();
    }
    EXPECT_GT(FlatDistance(at, lying), grenade.outerRadius);
    EXPECT_GT(FlatDistance(at, lying), FlatDistance(start, lying));
  }
}

// Only a fuse running on the ground within the blast and its margin, and never from a vehicle: a grenade lying beyond
// it, one flying past, a mine still waiting, and one beside a bot in a seat are no reason to run.
TEST(BotGrenade, RunsOnlyFromAFuseRunningWithinItsReachAndNotFromAVehicle) {
  const struct {
    const char* what;
    cVector grenade;
    float fuse;
    bool inVehicle;
    bool runs;
    cVector velocity = cVector(0, 0, 0);
  } table[] = {
      {"a grenade 9 m off, inside the blast and its margin", cVector(9, 0.3f, 0), 3, false, true},
      {"a grenade rolling 9 m off", cVector(9, 0.3f, 0), 3, false, true, cVector(2, 0, 0)},
      {"a grenade 11 m off", cVector(11, 0.3f, 0), 3, false, false},
      {"a grenade flying past, to burst elsewhere", cVector(1, 1.5f, 0), 3, false, false, cVector(15, 5, 0)},
      {"a mine waiting beside the bot", cVector(1, 0.3f, 0), 15, false, false},
      {"a grenade beside a bot in a vehicle", cVector(1, 0.3f, 0), 3, true, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    sSoldierRecord& s = yard.Soldier(0, TEAM_RED, cVector(0, 0, 0));
    s.inVehicle = row.inVehicle;
    DropGrenade(yard, row.grenade, row.fuse).velocity = row.velocity;
    cVector runTo;
    ASSERT_EQ(GrenadeToFlee(yard.world, s, cVector(0, 0, 0), runTo), row.runs);
    // Out past the blast and its margin, straight away from it where the yard is open.
    if (row.runs) EXPECT_GT(FlatDistance(runTo, row.grenade), 8.0f + GRENADE_MARGIN);
    if (row.runs) EXPECT_LT(runTo.x, 0.0f);
  }
}

}  // namespace
