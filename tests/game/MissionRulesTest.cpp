// The server's mission rules: the steps they run and the mission's time limit.
#include <gtest/gtest.h>

#include "game/Missions.h"
#include "tests/game/ModeRulesFixture.h"

namespace {

using Lines = std::vector<std::string>;

class MissionRules : public test::cModeRulesTest {
 protected:
  void SetUp() override {
    cModeRulesTest::SetUp();
    cBase::CurrentGameMode = GAME_MODE_MISSION;
    StartMissionObjectives(2);
    for (int id : {41, 42}) {
      sMissionObjectRecord* o = new sMissionObjectRecord{};
      o->id = id;
      o->next = cBase::MissionObjects;
      cBase::MissionObjects = o;
    }
  }
  void TearDown() override {
    cBase::MissionTeam = TEAM_SPECTATOR;
    cModeRulesTest::TearDown();
  }
};

TEST_F(MissionRules, RunEveryObjectThePickupsAndEveryBaseInServerMode) {
  Tick(MissionServerRules, T0);
  // Both lists newest first; a step's value is its record's id * 2 + the client mode.
  EXPECT_EQ(test::PendingCalls(),
            (std::vector<std::string>{"MissionObjectStep 84", "MissionObjectStep 82", "PickupRules 0",
                                      "MissionBaseStep 6", "MissionBaseStep 4", "MissionBaseStep 2"}));
}

TEST_F(MissionRules, RestWithoutRulesMatchOrObjectives) {
  const struct {
    u8 running;
    u32 start;
    int objectives;
  } rows[] = {{0, START, 2}, {1, 0, 2}, {1, START, 0}};
  for (const auto& r : rows) {
    cBase::ModeRulesRunning = r.running;
    cBase::MatchStartTime = r.start;
    MissionObjectiveNumber = r.objectives;
    MissionTimeLimit = 1;
    platform::UseManualClock(START + 10);
    EXPECT_EQ(Tick(MissionServerRules, T0), Lines{});
    EXPECT_TRUE(test::PendingCalls().empty());
  }
}

TEST_F(MissionRules, TheTimeLimitEndsOnceForTheDefenders) {
  const struct {
    int attackers;
    u32 limit, elapsed;
    Lines sent;
  } rows[] = {
      {TEAM_GREEN, 600000, 599999, {}},
      {TEAM_GREEN, 600000, 600000, {"28: 0 0"}},
      {TEAM_RED, 600000, 700000, {"28: 0 1"}},
      {TEAM_SPECTATOR, 1000, 1000, {"28: 0 1"}},
      {TEAM_GREEN, 0, 700000, {}},  // no limit
  };
  for (const auto& r : rows) {
    cBase::GameOverFlag = 0;
    cBase::MissionTeam = r.attackers;
    MissionTimeLimit = int(r.limit);
    const int logged = LogCount("---\tEnd of game: Mission timelimit.");
    platform::UseManualClock(START + r.elapsed);
    EXPECT_EQ(Tick(MissionServerRules, T0), r.sent) << r.attackers << " " << r.elapsed;
    EXPECT_EQ(cBase::GameOverFlag, r.sent.empty() ? 0 : 1);
    EXPECT_EQ(cBase::ModeRulesRunning, 1);  // the mission rules keep running after the end
    // Once over, the rules run on but end nothing again.
    test::PendingCalls().clear();
    EXPECT_EQ(Tick(MissionServerRules, T0 + 11), Lines{});
    EXPECT_EQ(test::PendingCalls().size(), 6u);
    EXPECT_EQ(LogCount("---\tEnd of game: Mission timelimit.") - logged, r.sent.empty() ? 0 : 1);
  }
}

}  // namespace
