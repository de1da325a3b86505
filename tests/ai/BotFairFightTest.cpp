// Fair and safe fights: a bot holds its fire while a teammate is in the shot's way or blast, shoots only at what it
// sees over the level, hears through the level's occlusion, and keeps off the other side's respawn places.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "ai/BotBody.h"
#include "ai/BotBrain.h"
#include "ai/BotHearing.h"
#include "ai/BotLineOfFire.h"
#include "ai/BotPerception.h"
#include "ai/BotRespawnAreas.h"
#include "ai/WaypointGraph.h"
#include "physics/Collision.h"
#include "tests/ai/BotSoldier.h"

namespace {
constexpr int BOT = 0, ENEMY = 1, MATE = 2;

// A car of the bot's side standing at a place, manned or not, in a base's list.
struct sParkedCar {
  cMatrix at;
  sVehicleRecord car{};
  sBaseRecord base{};
  sParkedCar(sBotWorld& w, const cVector& where, int team, bool manned) {
    at.Ident();
    at.SetTranslate(where);
    car.alive = 1;
    car.matrix = &at;
    car.team = team;
    car.occupiedSeats = manned ? CarSeatBit(CAR_DRIVER) : 0;
    base.id = 5;
    base.vehicles = &car;
    w.bases.push_back(&base);
  }
};

TEST(BotLineOfFire, TeammatesInTheShotsCylinderOrBlastBlockItOthersDoNot) {
  const struct {
    const char* what;
    cVector mate;
    int mateTeam;
    float spread, blast;
    bool blocks;
    cVector running{0, 0, 0};
    float passes = 0;  // how far the misses fly on past the target
    float speed = 0;   // the bullet's (0: taken as there at once)
  } table[] = {
      {"a teammate on the line", cVector(0, 0, 10), TEAM_RED, 0, 0, true},
      {"a teammate 2 m beside it", cVector(2, 0, 10), TEAM_RED, 0, 0, false},
      {"the same within the spread at its distance", cVector(2, 0, 10), TEAM_RED, 0.25f, 0, true},
      {"a teammate running into the line", cVector(2.5f, 0, 10), TEAM_RED, 0, 0, true, cVector(-14, 0, 0)},
      {"a teammate running away from it", cVector(2.5f, 0, 10), TEAM_RED, 0, 0, false, cVector(10, 0, 0)},
      {"a teammate behind the shooter", cVector(0, 0, -3), TEAM_RED, 0, 0, false},
      {"a teammate just behind the target", cVector(0, 0, 20.5f), TEAM_RED, 0, 0, true},
      {"a teammate 8 m behind the target, where the misses fly on", cVector(0, 0, 28), TEAM_RED, 0, 0, true,
       cVector(0, 0, 0), 30},
      {"the same with the misses stopped short of him", cVector(0, 0, 28), TEAM_RED, 0, 0, false, cVector(0, 0, 0), 5},
      {"a teammate past the target, outside the spread it has at the target", cVector(7.5f, 0, 35), TEAM_RED, 0.25f, 0,
       false, cVector(0, 0, 0), 30},
      {"a teammate 40 m past the target, where the misses still fly", cVector(0, 0, 60), TEAM_RED, 0, 0, true,
       cVector(0, 0, 0), 45},
      {"a teammate far down the line, clear of it until the bullet gets there", cVector(3, 0, 60), TEAM_RED, 0, 0, true,
       cVector(-6, 0, 0), 45, 300},
      {"the same with the bullet taken as there at once", cVector(3, 0, 60), TEAM_RED, 0, 0, false, cVector(-6, 0, 0),
       45},
      {"an enemy on the line", cVector(0, 0, 10), TEAM_GREEN, 0, 0, false},
      {"a teammate in the blast, off the line", cVector(4, 0, 20), TEAM_RED, 0, 5, true},
      {"a teammate beyond the blast", cVector(7, 0, 20), TEAM_RED, 0, 5, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    yard.Soldier(MATE, row.mateTeam, row.mate);
    yard.Control(MATE).GetBody()->velocity = row.running;
    sShotLine shot;
    shot.from = cVector(0, 1.6f, 0);
    shot.direction = ~cVector(0, -0.4f, 20);  // at a chest 20 m ahead
    shot.length = 20;
    shot.passes = row.passes;
    shot.speed = row.speed;
    shot.spreadTangent = row.spread;
    shot.blastRadius = row.blast;
    shot.impact = cVector(0, 1.2f, 20);
    EXPECT_EQ(TeammateInTheWay(yard.world, yard.slots[BOT], shot), row.blocks);
    // A dead teammate, or one whose slot left, blocks nothing.
    yard.soldiers[MATE].dead = 1;
    EXPECT_FALSE(TeammateInTheWay(yard.world, yard.slots[BOT], shot));
  }
}

TEST(BotLineOfFire, AMannedCarOfTheSideBlocksButNotAnEmptyOneNorTheBotsOwn) {
  for (const int row : {0, 1, 2}) {
    test::sBotYard yard;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    sParkedCar parked(yard.world, cVector(1.5f, 0.5f, 10), TEAM_RED, row != 1);
    if (row == 2) {
      yard.soldiers[BOT].inVehicle = 1;
      yard.soldiers[BOT].vehicle = &parked.car;
    }
    sShotLine shot;
    shot.from = cVector(0, 1.6f, 0);
    shot.direction = cVector(0, 0, 1);
    shot.length = 20;
    EXPECT_EQ(TeammateInTheWay(yard.world, yard.slots[BOT], shot), row == 0) << row;
  }
}

// The bot in a fight: it sees the enemy 20 m ahead; a teammate steps into its line of fire and out again.
class BotHoldsFire : public ::testing::Test {
 protected:
  void SetUp() override {
    yard.world.gameMode = GAME_MODE_TDM;
    yard.world.physics = &yard.barracks.world;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 18));
    yard.Soldier(MATE, TEAM_RED, cVector(0, 0, 9));
  }
  // Ticks until the bot fires or `ticks` pass; true when it fired.
  bool Fires(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      brain.Tick(yard.world, graph, test::BOT_TICK);
      yard.Tick();
      if (yard.soldiers[BOT].primaryFire) return true;
    }
    return false;
  }
  test::sBotYard yard;
  cWaypointGraph graph;
  cBotBrain brain{&yard.slots[BOT]};
};

TEST_F(BotHoldsFire, WhileATeammateStandsInTheLineAndFiresOnceHeStepsAside) {
  yard.slots[BOT].seenSoldiers[ENEMY] = 1;
  EXPECT_FALSE(Fires(60));
  // Turned and on target all along: the teammate alone held the shot.
  cVector at;
  ASSERT_TRUE(BotPosition(&yard.soldiers[BOT], at));
  EXPECT_LT(yard.AngleOff(BOT, cVector(0, 1.2f, 18) - BotEye(yard.soldiers[BOT], at)), 6.0f);
  yard.Move(MATE, cVector(4, 0, 9));
  EXPECT_TRUE(Fires(5));
  yard.Move(MATE, cVector(0.3f, 0, 12));
  EXPECT_FALSE(Fires(20));
}

// With nowhere to go (the enemy within reach), the bot held by a teammate in its line steps aside instead of
// standing there: two sides met in a base once stood shoulder to shoulder for a whole match, every trigger held.
TEST_F(BotHoldsFire, AtItsGoalItStepsAsideWhileATeammateBlocksTheShot) {
  yard.Move(ENEMY, cVector(0, 0, 4.5f));
  yard.Move(MATE, cVector(0, 0, 2.2f));
  yard.slots[BOT].seenSoldiers[ENEMY] = 1;
  EXPECT_FALSE(Fires(40));
  EXPECT_FALSE(brain.WantsToMove());
  EXPECT_NE(yard.Control(BOT).GetSidewaysInput(), 0.0f);
  yard.Move(MATE, cVector(4, 0, 2.2f));
  EXPECT_TRUE(Fires(5));
}

// The alternate fire too: a missile whose blast (8 m) would reach a teammate standing 3 m off the target.
TEST_F(BotHoldsFire, TheAlternateFireWhileATeammateIsWithinItsBlast) {
  std::ofstream("missile.option") << "option {\n weapon 0 {\n type missile\n range 0 8\n bullets 4\n }\n}\n";
  yard.Control(BOT).LoadOptionFromText("missile.option");
  yard.Control(BOT).SelectWeapon(test::RIFLE_SLOT);
  ASSERT_NE(yard.Control(BOT).GetSecondary(), nullptr);
  yard.slots[BOT].seenSoldiers[ENEMY] = 1;
  const auto secondaryHeld = [&](int ticks) {
    bool held = false;
    for (int i = 0; i < ticks; ++i) {
      yard.soldiers[BOT].secondaryFire = 1;
      brain.Tick(yard.world, graph, test::BOT_TICK);
      yard.Tick();
      held = yard.soldiers[BOT].secondaryFire != 0;
    }
    return held;
  };
  yard.Move(MATE, cVector(3, 0, 18));
  EXPECT_FALSE(secondaryHeld(40));
  // Clear of the blast, the missile is still kept for vehicles and HK machines: at a soldier the bot uses its gun.
  yard.Move(MATE, cVector(12, 0, 18));
  EXPECT_FALSE(secondaryHeld(40));
  EXPECT_TRUE(Fires(40));
}

TEST_F(BotHoldsFire, AtAnEnemyOnlyHeardUntilItIsSeenThenAfterTheReactionDelay) {
  yard.Move(MATE, cVector(6, 0, 0));
  cCollision shot;
  shot.gameId = SoldierGameId(ENEMY);
  shot.position = cVector(0, 1.5f, 18);
  brain.OnShotHeard(yard.world, shot);
  EXPECT_FALSE(Fires(20));  // turned toward it, trigger untouched
  yard.slots[BOT].seenSoldiers[ENEMY] = 1;
  const u32 seenAt = yard.world.now;
  ASSERT_TRUE(Fires(40));
  EXPECT_GE(yard.world.now - seenAt, BotSkillOf(yard.world.botSkill).reactionMs);
}

TEST_F(BotHoldsFire, AtAnEnemyTheSightTableStillListsBehindAWall) {
  // The table is rebuilt only now and then: a lying enemy behind the yard's low wall may still be flagged.
  yard.Move(MATE, cVector(6, 0, 0));
  yard.Move(BOT, cVector(-10, 0, 0));
  yard.Move(ENEMY, cVector(-16, 0, 0));
  yard.Control(ENEMY).SetStance(STANCE_LIE);
  yard.slots[BOT].seenSoldiers[ENEMY] = 1;
  EXPECT_FALSE(Fires(40));
  yard.Control(ENEMY).SetStance(STANCE_RUN);  // up over the wall
  EXPECT_TRUE(Fires(40));
}

// Hearing: the yard's wall (x = -12, 1.3 m high) stands between a crouching bot at x = -10 and the sounds beyond.
float OcclusionAnswer = 0;
int OcclusionAsked = 0;
cVector AskedEar, AskedSource;
float Occlusion(float x1, float y1, float z1, float x2, float y2, float z2) {
  ++OcclusionAsked;
  AskedEar.Set(x1, y1, z1);
  AskedSource.Set(x2, y2, z2);
  return OcclusionAnswer;
}

TEST(BotHearing, TheRangeFollowsTheOcclusionAnswerAndTheLevelWhenItSaysZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    bool callback;
    float answer;
    cVector source;
    bool heard;
  } table[] = {
      {"no answer, open, 20 m", false, 0, cVector(-10, 0.5f, 20), true},
      {"no answer, walled, 20 m", false, 0, cVector(-30, 0.5f, 0), false},
      {"no answer, walled, 6 m", false, 0, cVector(-16, 0.5f, 0), true},
      {"0 (no sound device), open, 39 m", true, 0, cVector(-10, 0.5f, 39), true},
      {"0, walled, 20 m", true, 0, cVector(-30, 0.5f, 0), false},
      {"half, 25 m", true, 0.5f, cVector(-10, 0.5f, 25), false},
      {"half, 15 m", true, 0.5f, cVector(-10, 0.5f, 15), true},
      {"half over the level's wall, 15 m", true, 0.5f, cVector(-25, 0.5f, 0), true},
      {"not a number, walled", true, nan, cVector(-30, 0.5f, 0), false},
      {"above 1, 39 m", true, 7, cVector(-10, 0.5f, 39), true},
      {"above 1, 41 m", true, 7, cVector(-10, 0.5f, 41), false},
  };
  test::sBotYard yard;
  yard.world.physics = &yard.barracks.world;
  const cVector ear(-10, 1.0f, 0);
  for (const auto& row : table) {
    yard.world.callbacks.occlusion = row.callback ? Occlusion : nullptr;
    OcclusionAnswer = row.answer;
    EXPECT_EQ(Hears(yard.world, ear, row.source), row.heard) << row.what;
  }
  // The game is asked from the ear to the sound, and not at all for what is beyond the open range.
  yard.world.callbacks.occlusion = Occlusion;
  OcclusionAsked = 0;
  Hears(yard.world, ear, cVector(-10, 0.5f, 15));
  EXPECT_EQ(OcclusionAsked, 1);
  EXPECT_EQ((AskedEar - ear).Len(), 0.0f);
  EXPECT_EQ((AskedSource - cVector(-10, 0.5f, 15)).Len(), 0.0f);
  Hears(yard.world, ear, cVector(-10, 0.5f, 50));
  EXPECT_EQ(OcclusionAsked, 1);
}

// A burst is listened for once: the occlusion is asked again only after a pause, and never for an enemy in sight.
TEST(BotHearing, ABurstAsksTheOcclusionOnceAndAnEnemyInSightNotAtAll) {
  test::sBotYard yard;
  yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
  yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 20));
  yard.world.callbacks.occlusion = Occlusion;
  OcclusionAnswer = 1;
  OcclusionAsked = 0;
  cBotPerception perception;
  perception.Update(yard.world, yard.slots[BOT]);
  cCollision shot;
  shot.gameId = SoldierGameId(ENEMY);
  shot.position = cVector(0, 1.5f, 20);
  for (int i = 0; i < 5; ++i) {
    perception.OnShotHeard(yard.world, yard.slots[BOT], shot);
    yard.world.now += 100;
  }
  EXPECT_EQ(OcclusionAsked, 2);  // at 0 and at 300 ms
  ASSERT_EQ(perception.Known().size(), 1u);
  yard.slots[BOT].seenSoldiers[ENEMY] = 1;
  perception.Update(yard.world, yard.slots[BOT]);
  yard.world.now += 1000;
  perception.OnShotHeard(yard.world, yard.slots[BOT], shot);
  EXPECT_EQ(OcclusionAsked, 2);
}

TEST(BotRespawnAreas, LearnsWhereNewSoldiersEnterAndKeepsOffTheOtherSidesPlaces) {
  test::sBotYard yard;
  cRespawnAreas areas;
  yard.Soldier(ENEMY, TEAM_GREEN, cVector(30, 0, 30));  // present before: it may have walked, so not learnt
  areas.Learn(yard.world);
  EXPECT_TRUE(areas.Places(TEAM_GREEN).empty());
  yard.Soldier(ENEMY, TEAM_GREEN, cVector(18, 0, 18));  // a new soldier of the slot
  yard.Soldier(MATE, TEAM_RED, cVector(-18, 0, -18));
  areas.Learn(yard.world);
  yard.Move(ENEMY, cVector(0, 0, 0));  // walking off teaches nothing
  areas.Learn(yard.world);
  ASSERT_EQ(areas.Places(TEAM_GREEN).size(), 1u);
  EXPECT_TRUE(areas.NearEnemyRespawn(yard.world, TEAM_RED, cVector(10, 0, 14)));
  EXPECT_FALSE(areas.NearEnemyRespawn(yard.world, TEAM_RED, cVector(0, 0, 0)));
  EXPECT_FALSE(areas.NearEnemyRespawn(yard.world, TEAM_GREEN, cVector(10, 0, 14)));  // its own side's
  EXPECT_TRUE(areas.NearEnemyRespawn(yard.world, TEAM_GREEN, cVector(-10, 0, -14)));
  // The respawn points of the other side's main base count; a capturable base's do not.
  sRespawnPoint point{};
  point.position = cVector(-30, 0, 30);
  sBaseRecord main{};
  main.id = 3;
  main.team = TEAM_GREEN;
  main.respawnPoints = &point;
  yard.world.bases.push_back(&main);
  EXPECT_TRUE(areas.NearEnemyRespawn(yard.world, TEAM_RED, cVector(-25, 0, 25)));
  main.capturable = 1;
  EXPECT_FALSE(areas.NearEnemyRespawn(yard.world, TEAM_RED, cVector(-25, 0, 25)));
}

TEST(BotRespawnAreas, AnEnemyInItsRespawnPlaceIsShelteredForItsFirstTenSecondsOnly) {
  const cVector place(0, 0, 30), near(5, 0, 25), field(0, 0, 0);
  const struct {
    const char* what;
    u32 newLifeAfterMs;  // 0: the first life only; else a new soldier enters the place this long after the first
    u32 ms;              // since the soldier asked about entered
    cVector at;
    bool chased;
  } table[] = {
      {"fresh at its place", 0, 2000, place, false},
      {"just inside the shelter time", 0, 9900, near, false},
      {"camping past it", 0, 11000, place, true},
      {"in the field just after entering", 0, 1000, field, true},
      {"back at its place long after leaving", 0, 30000, near, true},
      {"a new life at the place", 40000, 2000, place, false},
      {"the new life camping", 40000, 10500, place, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, -30));
    cRespawnAreas areas;
    areas.Learn(yard.world);
    const sSoldierRecord* s = &yard.Soldier(ENEMY, TEAM_GREEN, place);
    areas.Learn(yard.world);
    if (row.newLifeAfterMs) {
      yard.world.now += row.newLifeAfterMs;
      s = &yard.Soldier(ENEMY, TEAM_GREEN, place);
      areas.Learn(yard.world);
    }
    // It walks to the field and on to where it is asked about.
    yard.world.now += 500;
    yard.Move(ENEMY, field);
    areas.Learn(yard.world);
    yard.world.now += row.ms - 500;
    yard.Move(ENEMY, row.at);
    areas.Learn(yard.world);
    sKnownEnemy enemy;
    enemy.slot = ENEMY;
    enemy.soldierId = s->id;
    enemy.lastPosition = row.at;
    EXPECT_EQ(areas.MayChase(yard.world, TEAM_RED, enemy), row.chased);
    // A soldier the bot has not noted counts as new, and a slot out of range is never chased there.
    enemy.soldierId = s->id + 1;
    EXPECT_EQ(areas.MayChase(yard.world, TEAM_RED, enemy), row.at == field);
    enemy.slot = MAX_PLAYERS;
    EXPECT_EQ(areas.MayChase(yard.world, TEAM_RED, enemy), row.at == field);
  }
}

TEST(BotRespawnAreas, ABotDoesNotChaseAnEnemyIntoItsRespawnPlace) {
  test::sBotYard yard;
  yard.world.gameMode = GAME_MODE_TDM;
  yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
  sRespawnPoint point{};
  point.position = cVector(0, 0, 30);
  sBaseRecord main{};
  main.id = 3;
  main.team = TEAM_GREEN;
  main.respawnPoints = &point;
  yard.world.bases.push_back(&main);
  cBotBrain brain(&yard.slots[BOT]);
  cWaypointGraph graph;
  sKnownEnemy enemy;
  enemy.slot = ENEMY;
  enemy.lastPosition = cVector(0, 0, 10);
  ASSERT_TRUE(brain.ChooseGoal(yard.world, graph, cVector(0, 0, 0), &enemy, false));
  EXPECT_EQ((brain.Goal() - enemy.lastPosition).Len(), 0.0f);
  enemy.lastPosition = cVector(2, 0, 25);
  EXPECT_FALSE(brain.ChooseGoal(yard.world, graph, cVector(0, 0, 0), &enemy, false));  // no graph: nowhere else
}

}  // namespace
