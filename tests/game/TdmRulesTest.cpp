// Team deathmatch's server rules and the end of a match: the plug-in's call, the rules stopping with the match, the
// best team, and the time and frag limits with their log lines.
#include <gtest/gtest.h>

#include "kernel/Variables.h"
#include "tests/game/DeathRulesFixture.h"

namespace {

using Lines = std::vector<std::string>;
using TdmRules = test::cDeathRulesTest;

struct cWaveCounter final : cAIPlugin {
  void Release() override {}
  void OnRespawnWave() override { ++waves; }
  int waves = 0;
};

TEST_F(TdmRules, BestTeamWalksSpectatorsRedGreen) {
  const struct {
    int red, green, spectators, best;
  } rows[] = {
      {7, 7, 0, TEAM_SPECTATOR}, {3, 5, 0, TEAM_GREEN}, {5, 3, 0, TEAM_RED}, {-5, -7, 0, TEAM_RED},
      {3, 3, 9, TEAM_SPECTATOR}, {3, 1, 9, TEAM_RED},   {1, 3, 3, TEAM_GREEN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.red) + ":" + std::to_string(row.green) + " spectators " +
                 std::to_string(row.spectators));
    cBase::Teams[TEAM_RED].score = row.red;
    cBase::Teams[TEAM_GREEN].score = row.green;
    cBase::Teams[TEAM_SPECTATOR].score = row.spectators;
    EXPECT_EQ(BestTeam(), row.best);
  }
}

// Each end is logged and sent once: the rules stop with the match.
TEST_F(TdmRules, LimitsEndTheMatchOnce) {
  const struct {
    const char* name;
    u32 timeLimit;
    int fragLimit;
    int red, green;
    u32 elapsed;
    bool killBefore;  // green's soldier lies dead at the tick, shot by red's slot 0
    const char* end;  // the game-over message, nullptr: the match goes on
    const char* log;
  } rows[] = {
      {"time limit, a draw", 60000, 0, 7, 7, 60000, false, "28: 1 2 25", "---\tEnd of game: Timelimit."},
      {"time limit not yet", 60000, 0, 7, 7, 59999, false, nullptr, nullptr},
      {"time before frags", 60000, 20, 20, 3, 60000, false, "28: 1 0 25", "---\tEnd of game: Timelimit."},
      {"frag limit reached by a kill", 0, 20, 19, 3, 0, true, "28: 2 0 25", "---\tEnd of game: Fraglimit."},
      {"frag limit by green", 0, 20, 3, 21, 0, false, "28: 2 1 25", "---\tEnd of game: Fraglimit."},
      {"frag limit not yet", 0, 20, 19, 19, 0, false, nullptr, nullptr},
      {"a draw at the frag limit goes on", 0, 20, 20, 20, 0, false, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove("debug.log");
    platform::UseManualClock(START);
    cBase::MatchStartTime = START;
    cBase::ModeRulesRunning = 1;
    cBase::GameOverFlag = 0;
    cBase::TimeLimit = row.timeLimit;
    cBase::FragLimit = row.fragLimit;
    cBase::Teams[TEAM_RED].score = row.red;
    cBase::Teams[TEAM_GREEN].score = row.green;
    platform::AdvanceManualClock(row.elapsed);
    sSoldierRecord* victim = SoldierOf(2);
    if (row.killBefore) Wound(victim->control, 1);
    Rules(true);
    Lines expected;
    if (row.killBefore) expected.push_back("2: 12 1");
    if (row.end) expected.push_back(row.end);
    EXPECT_EQ(Broadcast(), expected);
    EXPECT_EQ(cBase::GameOverFlag, row.end ? 1 : 0);
    EXPECT_EQ(cBase::ModeRulesRunning, row.end ? 0 : 1);
    platform::AdvanceManualClock(1000);
    Rules(true);
    Rules(true);
    if (row.end) {
      EXPECT_TRUE(Broadcast().empty());
      EXPECT_EQ(LogCount(row.log), 1);
      EXPECT_EQ("28: " + std::to_string(GameOverReason) + " " + std::to_string(GameOverWinner) + " 25", row.end)
          << "kept for later state requests";
    }
    Broadcast();
    victim->dead = 0;
    Heal(victim->control);
  }
}

TEST_F(TdmRules, NoEndBeforeTheMatchClockRuns) {
  cBase::MatchStartTime = 0;
  cBase::TimeLimit = 1;
  cBase::FragLimit = 1;
  cBase::Teams[TEAM_RED].score = 5;
  platform::AdvanceManualClock(100000);
  EXPECT_FALSE(CheckLimitEnds());
  Rules(true);
  EXPECT_TRUE(Broadcast().empty());
  cBase::MatchStartTime = START;
  EXPECT_TRUE(CheckLimitEnds());
}

// The admin's cap ends a match with a longer limit of its own.
TEST_F(TdmRules, TheAdminCapEndsALongerMatch) {
  cVariables::CreateAVar("Debug.MatchTimeLimitSeconds", 90);
  cBase::MatchStartTime = START;
  cBase::TimeLimit = 1200000;
  platform::UseManualClock(START + 89999);
  EXPECT_FALSE(CheckLimitEnds());
  platform::UseManualClock(START + 90000);
  EXPECT_TRUE(CheckLimitEnds());
  cVariables::UnregisterAVar("Debug.MatchTimeLimitSeconds");
}

// The plug-in hears of the wave on every tick; the rules do nothing at all while they do not run, and a death in
// team deathmatch neither drops data nor touches the leader.
TEST_F(TdmRules, PluginCallEveryTickAndNothingWhileStopped) {
  cWaveCounter plugin;
  AiPlugin = &plugin;
  cBase::CurrentGameMode = GAME_MODE_TDM;
  LeaderPlayerId = 2;
  SoldierOf(2)->pickupCarried = 1;
  Wound(SoldierOf(2)->control, 1);
  cBase::ModeRulesRunning = 0;
  Rules(true);
  EXPECT_TRUE(Broadcast().empty());
  EXPECT_EQ(plugin.waves, 0);
  cBase::ModeRulesRunning = 1;
  Rules(true);
  Rules(true);
  EXPECT_EQ(Broadcast(), Lines{"2: 12 1"});
  EXPECT_EQ(plugin.waves, 2);
  EXPECT_EQ(LeaderPlayerId, 2);
  EXPECT_TRUE(test::PendingCalls().empty());
}

}  // namespace
