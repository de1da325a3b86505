// What a bot learns of its enemies: only what its sight table, the hits it takes and the shots it hears tell it.
#include <gtest/gtest.h>

#include <limits>

#include "ai/BotPerception.h"
#include "game/CastClasses.h"
#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "tests/ai/BotSoldier.h"

namespace {
constexpr int BOT = 0, ENEMY = 1, MATE = 2, HIDDEN = 3;

class BotPerception : public ::testing::Test {
 protected:
  void SetUp() override {
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 10));
    yard.Soldier(MATE, TEAM_RED, cVector(3, 0, 0));
    yard.Soldier(HIDDEN, TEAM_GREEN, cVector(5, 0, 5));
  }
  sPlayerSlot& Self() { return yard.slots[BOT]; }
  void Update() { perception.Update(yard.world, Self()); }
  const sKnownEnemy* Known(int slot) const {
    for (const sKnownEnemy& k : perception.Known())
      if (k.slot == slot) return &k;
    return nullptr;
  }
  static cCollision Record(u32 gameId, u32 otherGameId, const cVector& at) {
    cCollision c;
    c.gameId = gameId;
    c.otherGameId = otherGameId;
    c.position = at;
    return c;
  }

  test::sBotYard yard;
  cBotPerception perception;
};

TEST_F(BotPerception, SeesFlaggedEnemiesOnlyNeverTheUnseenOnesNorItsTeam) {
  Self().seenSoldiers[ENEMY] = 1;
  Self().seenSoldiers[MATE] = 1;
  // The hidden enemy walks about in reach of the bot; its places must never reach it.
  const cVector hiddenPlaces[] = {{5, 0, 5}, {1, 0, 2}, {-4, 0, 8}, {0, 0, -3}};
  for (const cVector& at : hiddenPlaces) {
    yard.Move(HIDDEN, at);
    yard.Move(ENEMY, at + cVector(0, 0, 10));
    Update();
    ASSERT_EQ(perception.Known().size(), 1u);
    const sKnownEnemy* k = Known(ENEMY);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->inSight);
    EXPECT_NEAR((k->lastPosition - (at + cVector(0, 0, 10))).Len(), 0.0f, 0.2f);
    EXPECT_EQ(perception.Target(cVector(0, 0, 0)), k);
    yard.Tick();
  }
}

TEST_F(BotPerception, RemembersTheLastSeenPlaceUntilTheMemoryRunsOut) {
  Self().seenSoldiers[ENEMY] = 1;
  Update();
  const cVector seen = Known(ENEMY)->lastPosition;
  Self().seenSoldiers[ENEMY] = 0;
  yard.Move(ENEMY, cVector(-15, 0, -15));
  for (u32 t = 0; t <= MEMORY_MS; t += test::BOT_TICK_MS) {
    Update();
    const sKnownEnemy* k = Known(ENEMY);
    ASSERT_NE(k, nullptr) << t;
    EXPECT_FALSE(k->inSight);
    EXPECT_EQ((k->lastPosition - seen).Len(), 0.0f);  // never the place it went to unseen
    yard.Tick();
  }
  yard.world.now += test::BOT_TICK_MS;
  Update();
  EXPECT_EQ(Known(ENEMY), nullptr);
}

TEST_F(BotPerception, ForgetsSoldiersThatAreGoneAndEverythingWhenItsOwnIs) {
  Self().seenSoldiers[ENEMY] = 1;
  Update();
  ASSERT_NE(Known(ENEMY), nullptr);
  // The enemy died: its slot has no soldier.
  yard.slots[ENEMY].soldier = nullptr;
  Update();
  EXPECT_EQ(Known(ENEMY), nullptr);
  // A new soldier of the slot elsewhere, unseen: the old place is not its place.
  yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 10));
  Update();
  Self().seenSoldiers[ENEMY] = 0;
  yard.Soldier(ENEMY, TEAM_GREEN, cVector(10, 0, 0));
  Update();
  EXPECT_EQ(Known(ENEMY), nullptr);
  // The bot's own soldier died: its tables are stale, it knows nothing.
  Self().seenSoldiers[ENEMY] = 1;
  Update();
  ASSERT_NE(Known(ENEMY), nullptr);
  Self().soldier = nullptr;
  Update();
  EXPECT_TRUE(perception.Known().empty());
}

TEST_F(BotPerception, AHitMakesTheEnemyAttackerKnownWhereItStands) {
  const u32 self = SoldierGameId(BOT);
  const struct {
    const char* what;
    u32 attacker, victim;
    bool known;
  } table[] = {
      {"an enemy hits the bot", SoldierGameId(HIDDEN), self, true},
      {"an enemy hits a team-mate", SoldierGameId(HIDDEN), SoldierGameId(MATE), false},
      {"a team-mate hits the bot", SoldierGameId(MATE), self, false},
      {"the bot hits itself", self, self, false},
      {"no shooter", 0, self, false},
      {"past the slots", SoldierGameId(MAX_PLAYERS), self, false},
      {"a vehicle's gun", GAME_ID_VEHICLE + SoldierGameId(HIDDEN), self, false},
      {"a garbage id", 0xFFFFFFFFu, self, false},
      {"a free slot", SoldierGameId(20), self, false},
  };
  for (const auto& row : table) {
    perception.Clear();
    perception.OnHit(yard.world, Self(), Record(row.attacker, row.victim, cVector(1, 1, 1)));
    EXPECT_EQ(perception.Known().size(), row.known ? 1u : 0u) << row.what;
  }
  // Known where the attacker stands, and turned toward though not in sight.
  perception.Clear();
  Update();
  perception.OnHit(yard.world, Self(), Record(SoldierGameId(HIDDEN), self, cVector(1, 1, 1)));
  const sKnownEnemy* k = Known(HIDDEN);
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->inSight);
  EXPECT_NEAR((k->lastPosition - cVector(5, 0, 5)).Len(), 0.0f, 0.2f);
  EXPECT_EQ(perception.Target(cVector(0, 0, 0)), k);
  // Past the alert time it is only remembered.
  yard.world.now += ALERT_MS + 1;
  Update();
  EXPECT_EQ(perception.Target(cVector(0, 0, 0)), nullptr);
  EXPECT_EQ(perception.Nearest(cVector(0, 0, 0)), Known(HIDDEN));
}

TEST_F(BotPerception, HearsEnemyShotsWithinRangeAtTheirOrigin) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    u32 shooter;
    cVector origin;
    bool known;
  } table[] = {
      {"an enemy's shot near", SoldierGameId(HIDDEN), cVector(0, 1, HEARING_RANGE - 1), true},
      {"an enemy's shot too far", SoldierGameId(HIDDEN), cVector(0, 1, HEARING_RANGE + 1), false},
      {"a team-mate's shot", SoldierGameId(MATE), cVector(3, 1, 0), false},
      {"the bot's own shot", SoldierGameId(BOT), cVector(0, 1, 0), false},
      {"a shot of no soldier", GAME_ID_HK + 1, cVector(0, 1, 5), false},
      {"a garbage id", 0x80000001u, cVector(0, 1, 5), false},
      {"a place that is no place", SoldierGameId(HIDDEN), cVector(nan, 0, 0), false},
  };
  for (const auto& row : table) {
    perception.Clear();
    perception.OnShotHeard(yard.world, Self(), Record(row.shooter, 0, row.origin));
    ASSERT_EQ(perception.Known().size(), row.known ? 1u : 0u) << row.what;
    if (row.known) {
      EXPECT_EQ((perception.Known()[0].lastPosition - row.origin).Len(), 0.0f) << row.what;
    }
  }
}

TEST_F(BotPerception, TargetsTheNearestInSightBeforeAnyHeardOne) {
  yard.Soldier(4, TEAM_GREEN, cVector(0, 0, 30));
  Self().seenSoldiers[ENEMY] = 1;
  Self().seenSoldiers[4] = 1;
  Update();
  perception.OnShotHeard(yard.world, Self(), Record(SoldierGameId(HIDDEN), 0, cVector(2, 1, 2)));
  ASSERT_EQ(perception.Known().size(), 3u);
  EXPECT_EQ(perception.Target(cVector(0, 0, 0))->slot, ENEMY);
  EXPECT_EQ(perception.Target(cVector(0, 0, 28))->slot, 4);
  EXPECT_EQ(perception.Nearest(cVector(0, 0, 0))->slot, HIDDEN);
}

// A flying machine hovering close draws no rifle off the soldiers on foot in sight: it is the target only while no
// soldier on foot is seen, and still before one only heard.
TEST_F(BotPerception, TargetsASoldierOnFootBeforeANearerFlyingMachine) {
  constexpr int FK = 4;
  yard.Soldier(FK, TEAM_GREEN, cVector(0, 2, 3));
  yard.soldiers[FK].castClass = CAST_CLASS_FK;
  const struct {
    const char* what;
    bool soldierSeen, soldierHeard;
    int target;
  } table[] = {
      {"both in sight: the soldier, though farther", true, false, ENEMY},
      {"only the machine in sight", false, false, FK},
      {"the machine in sight, a soldier heard", false, true, FK},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    perception.Clear();
    Self().seenSoldiers[ENEMY] = row.soldierSeen;
    Self().seenSoldiers[FK] = 1;
    Update();
    if (row.soldierHeard)
      perception.OnShotHeard(yard.world, Self(), Record(SoldierGameId(HIDDEN), 0, cVector(2, 1, 2)));
    const sKnownEnemy* k = perception.Target(cVector(0, 0, 0));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->slot, row.target);
    EXPECT_EQ(k->machine, row.target == FK);
  }
}

// Machines and mission targets: a vehicle only with an enemy crew and an HK machine only for the human side, as the
// sight tables list them (their counts bounded); a mission target only for the attackers and only in the line of
// sight over the level (the yard's wall stands at x = -12, 1.3 m high); the nearest of all.
class BotObjectTargets : public BotPerception {
 protected:
  void SetUp() override {
    BotPerception::SetUp();
    yard.world.physics = &yard.barracks.world;
    // Bodies for the machines and the mission object: soldiers of no player.
    for (int n : {HK_BODY, OBJECT_BODY}) {
      yard.Soldier(n, TEAM_RED, cVector(0, 0, 0));
      yard.slots[n].name[0] = 0;
    }
    carMatrix.Ident();
    carMatrix.SetTranslate(cVector(0, 0, 20));
    car.alive = 1;
    car.matrix = &carMatrix;
    car.objectNumber = 7;
    car.team = TEAM_GREEN;
    car.occupiedSeats = CarSeatBit(CAR_DRIVER);
    hk.alive = 1;
    hk.objectNumber = 3;
    hk.control = yard.soldiers[HK_BODY].control;
    yard.Move(HK_BODY, cVector(0, 0, 40));
    target.id = 9;
    target.active = 1;
    target.control = yard.soldiers[OBJECT_BODY].control;
    target.matrix.Ident();
    objective.type = OBJECTIVE_TERMINATE;
    objective.missionObjectId = 9;
    yard.world.objectives = &objective;
    yard.world.objectiveCount = 1;
    yard.world.missionObjects = {&target};
    yard.world.missionTeam = TEAM_RED;
    yard.world.gameMode = GAME_MODE_TDM;
    Self().seenVehicles[0] = &car;
    Self().seenVehicleCount = 1;
    Self().seenHks[0] = &hk;
    Self().seenHkCount = 1;
  }
  bool Find(sObjectTarget& out) { return FindObjectTarget(yard.world, Self(), EYE, 100, out); }

  static constexpr int HK_BODY = 5, OBJECT_BODY = 6;
  static inline const cVector EYE{0, 1.6f, 0};
  cMatrix carMatrix;
  sVehicleRecord car{};
  sHkRecord hk{};
  sMissionObjectRecord target{};
  sMissionObjective objective{};
};

TEST_F(BotObjectTargets, EnemyCrewedVehiclesHkMachinesAndMissionTargetsInSight) {
  const int CAR = int(GAME_ID_VEHICLE) + 7, HK = int(GAME_ID_HK) + 3, OBJECT = int(GAME_ID_MISSION_OBJECT) + 9;
  struct {
    const char* what;
    int team;             // the bot's
    int carTeam, seats;   // the car's crew
    int vehicleCount, hkCount;
    int mode;
    cVector objectAt;
    int expected;  // -1 none
  } table[] = {
      {"an enemy crew", TEAM_RED, TEAM_GREEN, CarSeatBit(CAR_DRIVER), 1, 1, GAME_MODE_TDM, {0, 0, -60}, CAR},
      {"a crew of the bot's side", TEAM_RED, TEAM_RED, CarSeatBit(CAR_DRIVER), 1, 1, GAME_MODE_TDM, {0, 0, -60}, -1},
      {"an empty car", TEAM_RED, TEAM_SPECTATOR, 0, 1, 1, GAME_MODE_TDM, {0, 0, -60}, -1},
      {"a car the table does not list", TEAM_RED, TEAM_GREEN, 1, 0, 1, GAME_MODE_TDM, {0, 0, -60}, -1},
      {"a damaged negative count", TEAM_RED, TEAM_GREEN, 1, -3, 1, GAME_MODE_TDM, {0, 0, -60}, -1},
      {"the human side sees the HK", TEAM_GREEN, TEAM_SPECTATOR, 0, 1, 1, GAME_MODE_TDM, {0, 0, -60}, HK},
      {"an HK count past the table", TEAM_GREEN, TEAM_SPECTATOR, 0, 1, 5000, GAME_MODE_TDM, {0, 0, -60}, HK},
      {"the machine side never fires at it", TEAM_RED, TEAM_SPECTATOR, 0, 1, 1, GAME_MODE_TDM, {0, 0, -60}, -1},
      {"the mission target in sight", TEAM_RED, TEAM_SPECTATOR, 0, 1, 1, GAME_MODE_MISSION, {0, 0, -16}, OBJECT},
      {"the target behind the wall", TEAM_RED, TEAM_SPECTATOR, 0, 1, 1, GAME_MODE_MISSION, {-16, 0, 0}, -1},
      {"the target out of range", TEAM_RED, TEAM_SPECTATOR, 0, 1, 1, GAME_MODE_MISSION, {0, 0, -160}, -1},
      {"no target outside a mission", TEAM_RED, TEAM_SPECTATOR, 0, 1, 1, GAME_MODE_TDM, {0, 0, -16}, -1},
      {"the defenders guard it", TEAM_GREEN, TEAM_SPECTATOR, 0, 1, 0, GAME_MODE_MISSION, {0, 0, -16}, -1},
      {"the nearest of all", TEAM_RED, TEAM_GREEN, 1, 1, 1, GAME_MODE_MISSION, {0, 0, -16}, OBJECT},
  };
  for (const auto& row : table) {
    Self().team = row.team;
    car.team = row.carTeam;
    car.occupiedSeats = row.seats;
    Self().seenVehicleCount = row.vehicleCount;
    Self().seenHkCount = row.hkCount;
    yard.world.gameMode = row.mode;
    target.matrix.SetTranslate(row.objectAt);
    sObjectTarget found;
    ASSERT_EQ(Find(found), row.expected != -1) << row.what;
    if (row.expected == -1) continue;
    EXPECT_EQ(found.id, row.expected) << row.what;
    EXPECT_GT(found.at.y, 0.0f) << row.what << ": aimed above the ground";
  }
}

// A target that is gone is no target: a destroyed car or HK, a mission objective done or its object destroyed.
TEST_F(BotObjectTargets, NothingThatIsGone) {
  Self().seenHkCount = 0;
  car.alive = 0;
  sObjectTarget found;
  EXPECT_FALSE(Find(found));
  Self().team = TEAM_GREEN;
  Self().seenHkCount = 1;
  hk.alive = 0;
  EXPECT_FALSE(Find(found));
  yard.world.gameMode = GAME_MODE_MISSION;
  yard.world.missionTeam = TEAM_GREEN;
  target.matrix.SetTranslate(cVector(0, 0, -16));
  ASSERT_TRUE(Find(found));
  objective.done = 1;
  EXPECT_FALSE(Find(found));
  objective.done = 0;
  target.active = 0;
  EXPECT_FALSE(Find(found));
}

// An ordered mission's later target cannot be hurt yet: it is no target until the objectives before it are done.
TEST_F(BotObjectTargets, InAnOrderedMissionOnlyTheCurrentObjectivesTarget) {
  Self().seenVehicleCount = 0;
  Self().seenHkCount = 0;
  yard.world.gameMode = GAME_MODE_MISSION;
  target.matrix.SetTranslate(cVector(0, 0, -16));
  sMissionObjective ordered[2] = {};
  ordered[0].type = OBJECTIVE_BASE;
  ordered[0].missionObjectId = -1;
  ordered[1] = objective;
  yard.world.objectives = ordered;
  yard.world.objectiveCount = 2;
  sObjectTarget found;
  EXPECT_TRUE(Find(found));  // unordered: any target not done
  yard.world.missionOrder = 1;
  EXPECT_FALSE(Find(found));
  ordered[0].done = 1;
  ASSERT_TRUE(Find(found));
  EXPECT_EQ(found.id, int(GAME_ID_MISSION_OBJECT) + 9);
}

}  // namespace
