// The server's mission rules: the steps they run, when they rest, and the mission's time limit.
#include <gtest/gtest.h>

#include "game/Missions.h"
#include "kernel/Variables.h"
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
    cBase::ObjectivesInOrder = 0;
    cModeRulesTest::TearDown();
  }
};

// The steps run in server mode: the objects' (an ordered mission with every objective done ends at the first),
// then the pickups (an old marker goes).
TEST_F(MissionRules, RunTheObjectsThePickupsAndTheBasesInServerMode) {
  cBase::ObjectivesInOrder = 1;
  cBase::MissionTeam = TEAM_GREEN;
  MissionObjectives[0].done = MissionObjectives[1].done = 1;
  cBase::PickupMarkers[5].id = 13;
  cBase::PickupMarkers[5].droppedAt = T0 - 15001;
  EXPECT_EQ(Tick(MissionServerRules, T0), (Lines{"28: 0 1 25", "45: 13"}));
  EXPECT_EQ(cBase::PickupMarkers[5].id, -1);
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
    cBase::PickupMarkers[5].id = 13;  // an old marker that running rules would remove
    cBase::PickupMarkers[5].droppedAt = T0 - 15001;
    platform::UseManualClock(START + 10);
    EXPECT_EQ(Tick(MissionServerRules, T0), Lines{});
    EXPECT_EQ(cBase::PickupMarkers[5].id, 13);
  }
}

TEST_F(MissionRules, TheTimeLimitEndsOnceForTheDefenders) {
  const struct {
    int attackers;
    u32 limit, elapsed;
    Lines sent;
  } rows[] = {
      {TEAM_GREEN, 600000, 599999, {}},
      {TEAM_GREEN, 600000, 600000, {"28: 0 0 25"}},
      {TEAM_RED, 600000, 700000, {"28: 0 1 25"}},
      {TEAM_SPECTATOR, 1000, 1000, {"28: 0 1 25"}},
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
    EXPECT_EQ(Tick(MissionServerRules, T0 + 11), Lines{});
    EXPECT_EQ(LogCount("---\tEnd of game: Mission timelimit.") - logged, r.sent.empty() ? 0 : 1);
  }
}

// The admin's cap shortens every limit, stands in for a missing one, and is bounded; 0 or less leaves limits alone.
TEST_F(MissionRules, TheAdminCapShortensEveryTimeLimit) {
  const struct {
    int capSeconds;
    u32 limit, capped;
  } rows[] = {
      {0, 600000, 600000}, {-5, 0, 0},         {90, 0, 90000},
      {90, 600000, 90000}, {90, 30000, 30000}, {2000000000, 0, 7u * 24 * 3600 * 1000},
  };
  for (const auto& r : rows) {
    cVariables::CreateAVar("Debug.MatchTimeLimitSeconds", r.capSeconds);
    EXPECT_EQ(CappedTimeLimit(r.limit), r.capped) << r.capSeconds << " " << r.limit;
  }
  // A mission without a limit of its own ends for the defenders at the cap.
  cVariables::CreateAVar("Debug.MatchTimeLimitSeconds", 90);
  cBase::MissionTeam = TEAM_GREEN;
  MissionTimeLimit = 0;
  const int logged = LogCount("---\tEnd of game: Mission timelimit.");
  platform::UseManualClock(START + 89999);
  EXPECT_EQ(Tick(MissionServerRules, T0), Lines{});
  platform::UseManualClock(START + 90000);
  EXPECT_EQ(Tick(MissionServerRules, T0), (Lines{"28: 0 0 25"}));
  EXPECT_EQ(LogCount("---\tEnd of game: Mission timelimit.") - logged, 1);
  cVariables::UnregisterAVar("Debug.MatchTimeLimitSeconds");
}

}  // namespace
