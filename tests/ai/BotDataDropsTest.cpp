// Mission data dropped by a carrier that fell: where the bots note it, when they forget it, and who goes for it.
#include <gtest/gtest.h>

#include "ai/BotBrain.h"
#include "ai/BotDataDrops.h"
#include "tests/ai/BotSoldier.h"

namespace {

// A download mission: the terminal at (0, 0, 30), the data to go to the green base at (40, 0, 0); slot 1 a green
// carrier at (10, 0, 0), slot 2 a green attacker at the middle, slot 3 a red defender at (0, 0, -20).
struct DataDropFixture : ::testing::Test {
  test::sBotYard yard;
  sBaseRecord home{};
  test::sDownloadMission mission;
  const sMissionObjectRecord& terminal = mission.terminal;
  sBotWorld& w = yard.world;
  const cVector carrierAt{10, 0, 0};

  void SetUp() override {
    home.id = 1;
    home.team = TEAM_GREEN;
    home.position = cVector(40, 0, 0);
    mission.Into(w, &home, cVector(0, 0, 30));
    w.bases = {&home};
    yard.Soldier(1, TEAM_GREEN, carrierAt).pickupCarried = 1;
    yard.Soldier(2, TEAM_GREEN, cVector(0, 0, 0));
    yard.Soldier(3, TEAM_RED, cVector(0, 0, -20));
    Update();
  }
  void Update() { w.drops.Update(w.players, w.now); }
  sBotGoal GoalOf(int team, const cVector& from) {
    sBotGoal goal;
    EXPECT_TRUE(ModeGoal(w, team, from, false, goal));
    return goal;
  }
  int Live() const {
    int n = 0;
    for (const sDataDrop& d : w.drops.All()) n += d.live ? 1 : 0;
    return n;
  }
};

TEST_F(DataDropFixture, AFallenCarriersDataIsNotedWhereItFellAndTheNearBotsGoForIt) {
  EXPECT_EQ(Live(), 0);
  yard.soldiers[1].dead = 1;
  Update();
  ASSERT_EQ(Live(), 1);
  ASSERT_NE(w.drops.Nearest(cVector(0, 0, 0)), nullptr);
  EXPECT_LT(FlatDistance(w.drops.Nearest(cVector(0, 0, 0))->at, carrierAt), 0.05f);
  struct Case {
    const char* what;
    int team;
    cVector from;
    cVector expected;
  } cases[] = {
      {"an attacker nearer the drop than the terminal takes it up", TEAM_GREEN, cVector(0, 0, 0), carrierAt},
      {"one nearer the terminal downloads", TEAM_GREEN, cVector(0, 0, 25), terminal.matrix.GetTranslate()},
      {"a defender near the drop takes it out", TEAM_RED, cVector(0, 0, -20), carrierAt},
      {"one farther off guards the terminal", TEAM_RED, cVector(0, 0, 60), terminal.matrix.GetTranslate()},
  };
  for (const Case& c : cases) {
    const sBotGoal goal = GoalOf(c.team, c.from);
    EXPECT_LT(FlatDistance(goal.at, c.expected), 0.05f) << c.what;
  }
  EXPECT_EQ(GoalOf(TEAM_GREEN, cVector(0, 0, 0)).radius, DROP_RADIUS);
  // A carrier heads home with its own data whatever lies about.
  sBotGoal goal;
  ASSERT_TRUE(ModeGoal(w, TEAM_GREEN, cVector(0, 0, 0), true, goal));
  EXPECT_LT(FlatDistance(goal.at, home.position), 0.05f);
}

TEST_F(DataDropFixture, ADropIsForgottenOnceTakenOrLapsedAndDeliveredDataDropsNothing) {
  // Delivered: the carrier lives on without the data.
  yard.soldiers[1].pickupCarried = 0;
  Update();
  EXPECT_EQ(Live(), 0);
  // A carrier whose slot has a new soldier (the record went and came back) dropped its data.
  yard.soldiers[1].pickupCarried = 1;
  Update();
  yard.Soldier(1, TEAM_GREEN, cVector(-30, 0, 0));
  Update();
  EXPECT_EQ(Live(), 1);
  // Lapsed as the game's pickup does.
  w.now += DATA_DROP_MS;
  Update();
  EXPECT_EQ(Live(), 0);
  // Taken: a soldier comes within reach (the drop where the carrier's soldier was removed from the slot).
  yard.soldiers[1].pickupCarried = 1;
  Update();
  yard.slots[1].soldier = nullptr;
  Update();
  ASSERT_EQ(Live(), 1);
  yard.Move(3, cVector(-29, 0, 1));
  Update();
  EXPECT_EQ(Live(), 0);
}

TEST_F(DataDropFixture, ManyDropsKeepTheNewest) {
  for (int i = 0; i < DATA_DROPS + 3; ++i) {
    yard.Soldier(1, TEAM_GREEN, cVector(float(i) * 5, 0, 10)).pickupCarried = 1;
    Update();
    yard.soldiers[1].dead = 1;
    ++w.now;
    Update();
  }
  EXPECT_EQ(Live(), DATA_DROPS);
  ASSERT_NE(w.drops.Nearest(cVector(1000, 0, 10)), nullptr);
  EXPECT_LT(FlatDistance(w.drops.Nearest(cVector(1000, 0, 10))->at, cVector(float(DATA_DROPS + 2) * 5, 0, 10)), 0.05f);
  EXPECT_LT(FlatDistance(w.drops.Nearest(cVector(-1000, 0, 10))->at, cVector(15, 0, 10)), 0.05f);
}

}  // namespace
