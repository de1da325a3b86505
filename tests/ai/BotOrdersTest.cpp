// The team commands bots take as orders: which pop-up entries are orders, and where each order sends a bot.
#include <gtest/gtest.h>

#include "ai/BotBrain.h"
#include "ai/BotOrders.h"
#include "tests/ai/BotSoldier.h"

namespace {

TEST(BotOrders, OnlyTheOrderEntriesOfThePopUpAreOrders) {
  struct Case {
    int menu, item, order;
  } cases[] = {
      {3, 0, ORDER_ATTACK},  {3, 1, ORDER_DEFEND},  {3, 2, ORDER_FOLLOW}, {3, 3, ORDER_NONE},
      {3, 5, ORDER_ATTACK},  {3, 6, ORDER_ATTACK},  {3, 7, ORDER_ATTACK}, {3, 8, ORDER_NONE},
      {2, 0, ORDER_FOLLOW},  {2, 1, ORDER_NONE},    {2, 2, ORDER_DEFEND}, {2, 6, ORDER_FOLLOW},
      {2, 7, ORDER_ATTACK},  {0, 4, ORDER_NONE},    {1, 0, ORDER_NONE},   // replies and support ask nothing
      {3, 9, ORDER_NONE},    {3, -1, ORDER_NONE},   {4, 0, ORDER_NONE},   {-1, 0, ORDER_NONE},
      {65535, 65535, ORDER_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(OrderOfCommand(c.menu, c.item), c.order) << c.menu << " " << c.item;
}

// Slot 0 a player of the green team standing at (20, 0, 20), slot 1 a green bot at the middle; bases of both teams
// around them.
struct OrderFixture : ::testing::Test {
  test::sBotYard yard;
  sBaseRecord ownNear{}, ownFar{}, neutral{}, enemyNear{}, enemyFar{}, pseudo{};
  const cVector leaderAt{20, 0, 20};
  const cVector botAt{0, 0, 0};

  static void Place(sBaseRecord& b, int id, int team, const cVector& at) {
    b.id = id;
    b.team = team;
    b.capturable = 1;
    b.position = at;
  }
  void SetUp() override {
    Place(pseudo, 0, TEAM_SPECTATOR, cVector(1, 0, 1));
    Place(ownNear, 1, TEAM_GREEN, cVector(-10, 0, 0));
    Place(ownFar, 2, TEAM_GREEN, cVector(30, 0, 30));
    Place(neutral, 3, TEAM_SPECTATOR, cVector(5, 0, 0));
    Place(enemyNear, 4, TEAM_RED, cVector(-40, 0, 0));
    Place(enemyFar, 5, TEAM_RED, cVector(60, 0, 0));
    yard.world.bases = {&pseudo, &ownNear, &ownFar, &neutral, &enemyNear, &enemyFar};
    yard.world.gameMode = GAME_MODE_DOMINATION;
    yard.Soldier(0, TEAM_GREEN, leaderAt).playerSlot->bot = 0;
    yard.Soldier(1, TEAM_GREEN, botAt);
  }
  sBotOrder Order(int kind, bool haveAt = true) {
    sBotOrder o;
    o.kind = kind;
    o.sender = 0;
    o.until = yard.world.now + ORDER_MS;
    o.at = leaderAt;
    o.haveAt = haveAt;
    return o;
  }
  bool Goal(const sBotOrder& o, cVector& at, float& radius, int team = TEAM_GREEN) {
    return OrderGoal(yard.world, o, team, botAt, at, radius);
  }
};

TEST_F(OrderFixture, AttackTakesTheNearestEnemyBaseDefendTheOwnBaseNearTheSenderFollowTheSender) {
  struct Case {
    const char* what;
    sBotOrder order;
    cVector expected;
    float radius;
  } cases[] = {
      {"attack: the enemy's base, not the nearer neutral one", Order(ORDER_ATTACK), enemyNear.position,
       CAPTURE_RADIUS},
      {"defend: the own base nearest the sender", Order(ORDER_DEFEND), ownFar.position, GUARD_RADIUS},
      {"defend, the sender's place unknown: the own base nearest the bot", Order(ORDER_DEFEND, false),
       ownNear.position, GUARD_RADIUS},
      {"follow: the sender", Order(ORDER_FOLLOW), leaderAt, FOLLOW_RADIUS},
  };
  for (const Case& c : cases) {
    cVector at(0, 0, 0);
    float radius = 0;
    ASSERT_TRUE(Goal(c.order, at, radius)) << c.what;
    EXPECT_NEAR(FlatDistance(at, c.expected), 0.0f, 0.05f) << c.what;
    EXPECT_EQ(radius, c.radius) << c.what;
  }
  // The follower keeps after its leader as it moves.
  yard.Move(0, cVector(-15, 0, 25));
  cVector at(0, 0, 0);
  float radius = 0;
  ASSERT_TRUE(Goal(Order(ORDER_FOLLOW), at, radius));
  EXPECT_NEAR(FlatDistance(at, cVector(-15, 0, 25)), 0.0f, 0.05f);
}

TEST_F(OrderFixture, WithoutAPlaceToGoAnOrderGivesNoGoal) {
  cVector at(0, 0, 0);
  float radius = 0;
  // No enemy base: the attack goes for the nearest base not the team's.
  enemyNear.team = enemyFar.team = TEAM_GREEN;
  ASSERT_TRUE(Goal(Order(ORDER_ATTACK), at, radius));
  EXPECT_NEAR(FlatDistance(at, neutral.position), 0.0f, 0.05f);
  neutral.team = TEAM_GREEN;
  EXPECT_FALSE(Goal(Order(ORDER_ATTACK), at, radius));
  // No own base: the defence holds where the order was given, and gives nothing without that place.
  ownNear.team = ownFar.team = enemyNear.team = enemyFar.team = neutral.team = TEAM_RED;
  ASSERT_TRUE(Goal(Order(ORDER_DEFEND), at, radius));
  EXPECT_NEAR(FlatDistance(at, leaderAt), 0.0f, 0.05f);
  EXPECT_FALSE(Goal(Order(ORDER_DEFEND, false), at, radius));
  // A leader that changed sides, that lost its soldier, or a slot no one holds is followed no more.
  yard.slots[0].team = TEAM_RED;
  EXPECT_FALSE(Goal(Order(ORDER_FOLLOW), at, radius));
  yard.slots[0].team = TEAM_GREEN;
  yard.slots[0].soldier = nullptr;
  EXPECT_FALSE(Goal(Order(ORDER_FOLLOW), at, radius));
  sBotOrder stray = Order(ORDER_FOLLOW);
  stray.sender = MAX_PLAYERS + 3;
  EXPECT_FALSE(Goal(stray, at, radius));
  // A bot of no playing team, and no order at all, go nowhere.
  EXPECT_FALSE(Goal(Order(ORDER_ATTACK), at, radius, TEAM_SPECTATOR));
  EXPECT_FALSE(Goal(Order(ORDER_NONE), at, radius));
}

TEST_F(OrderFixture, InAMissionTheAttackersOrdersWorkTheObjectiveAndTheDefendersGuardIt) {
  test::sDownloadMission mission;
  mission.Into(yard.world, &ownFar, cVector(0, 0, 30));
  const sMissionObjectRecord& terminal = mission.terminal;
  struct Case {
    int team, order;
    cVector expected;
  } cases[] = {
      {TEAM_GREEN, ORDER_ATTACK, terminal.matrix.GetTranslate()},  // the attackers' objective
      {TEAM_GREEN, ORDER_DEFEND, ownFar.position},                 // their base near the sender
      {TEAM_RED, ORDER_DEFEND, terminal.matrix.GetTranslate()},    // the defenders guard the objective
      {TEAM_RED, ORDER_ATTACK, ownNear.position},                  // and attack the nearest green base
  };
  for (const Case& c : cases) {
    cVector at(0, 0, 0);
    float radius = 0;
    ASSERT_TRUE(Goal(Order(c.order), at, radius, c.team)) << c.team << " " << c.order;
    EXPECT_NEAR(FlatDistance(at, c.expected), 0.0f, 0.05f) << c.team << " " << c.order;
  }
}

}  // namespace
