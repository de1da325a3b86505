// Domination on the server: standing in bases, captures, holding points, the leader and the domination end.
#include <gtest/gtest.h>

#include "tests/game/ModeRulesFixture.h"

namespace {

using test::cModeRulesTest;
using Lines = std::vector<std::string>;

class Domination : public cModeRulesTest {};

struct sBaseRow {
  const char* name;
  int hillTeam;
  std::vector<int> slots;  // who stands on the hill from the first tick
  int castClass;           // given to every one of them, -1 keeps theirs
  u32 wait;                // ms to the second tick
  Lines entering, after;    // sent by the first tick, by the second
  int slot0Score, redScore;
  std::vector<int> entries;  // per standing slot: its entry time, as ENTERED, RESTARTED or NEVER (0)
};
void PrintTo(const sBaseRow& r, std::ostream* out) { *out << r.name; }
enum { NEVER, ENTERED, RESTARTED };

class DominationBases : public cModeRulesTest, public testing::WithParamInterface<sBaseRow> {};

TEST_P(DominationBases, StandingInTheBaseForItsTime) {
  const sBaseRow& r = GetParam();
  cBase::MatchStarted = 0;  // holding points apart
  hill->team = r.hillTeam;
  for (int slot : r.slots) {
    Place(slot, hill->position + cVector(1, 0, 1));
    if (r.castClass >= 0) Of(slot)->castClass = r.castClass;
  }
  EXPECT_EQ(Tick(DominationServerRules, T0), r.entering);
  EXPECT_EQ(Tick(DominationServerRules, T0 + r.wait), r.after);
  EXPECT_EQ(cBase::PlayerSlots[0].score, r.slot0Score);
  EXPECT_EQ(cBase::Teams[TEAM_RED].score, r.redScore);
  EXPECT_EQ(cBase::Teams[TEAM_GREEN].score, 0);
  const u32 times[] = {0, T0, T0 + r.wait};
  for (size_t i = 0; i < r.slots.size(); ++i) EXPECT_EQ(Of(r.slots[i])->baseEntryTime, times[r.entries[i]]) << i;
  EXPECT_EQ(hill->team, r.hillTeam);  // only the server's own client moves the base
}

// Soldiers are walked by team, each list newest first: red 3, 1, 0, then green 2.
const sBaseRow BASE_ROWS[] = {
    {"AloneInANeutralBaseFor10_1sCaptures", TEAM_SPECTATOR, {0}, -1, 10100, {"48: 2 0"}, {"9: 0 3 0"}, 1, 1,
     {RESTARTED}},
    {"TenSecondsAreNotEnough", TEAM_SPECTATOR, {0}, -1, 10000, {"48: 2 0"}, {}, 0, 0, {ENTERED}},
    {"TheLastOfOneTeamFoundCaptures", TEAM_SPECTATOR, {0, 1}, -1, 10100, {"48: 2 0", "48: 2 0"}, {"9: 0 3 0"}, 1, 1,
     {RESTARTED, ENTERED}},
    {"AnEnemyPresentCapturesNothingAndRestartsBoth", TEAM_SPECTATOR, {0, 2}, -1, 10100, {"48: 2 0", "48: 2 0"}, {},
     0, 0, {RESTARTED, RESTARTED}},
    {"FivePointOneSecondsInAnEnemyBaseNeutraliseItFor2And2", TEAM_GREEN, {0}, -1, 5100, {"48: 1 0"}, {"9: 0 3 2"}, 2,
     2, {RESTARTED}},
    {"InAnOwnBaseTheTimeNeverRuns", TEAM_RED, {0}, -1, 20000, {}, {}, 0, 0, {RESTARTED}},
    {"TheFkClassTakesNoPart", TEAM_GREEN, {0}, 8, 20000, {}, {}, 0, 0, {NEVER}},
};
INSTANTIATE_TEST_SUITE_P(Rows, DominationBases, testing::ValuesIn(BASE_ROWS),
                         [](const testing::TestParamInfo<sBaseRow>& i) { return std::string(i.param.name); });

TEST_F(Domination, LeavingABaseForgetsItAndComingBackAnnouncesAgain) {
  hill->team = TEAM_GREEN;
  Place(0, hill->position);
  EXPECT_EQ(Tick(DominationServerRules, T0), Lines{"48: 1 0"});
  Place(0, hill->position + cVector(8.1f, 0, 0));
  EXPECT_EQ(Tick(DominationServerRules, T0 + 1000), Lines{});
  EXPECT_EQ(Of(0)->inBase, nullptr);
  EXPECT_EQ(Of(0)->baseEntryTime, 0u);
  Place(0, hill->position + cVector(7.9f, 0, 0));
  EXPECT_EQ(Tick(DominationServerRules, T0 + 2000), Lines{"48: 1 0"});
  EXPECT_EQ(Tick(DominationServerRules, T0 + 7000), Lines{});  // 5 s since coming back: not more
  EXPECT_EQ(Tick(DominationServerRules, T0 + 7001), Lines{"9: 0 3 2"});
}

TEST_F(Domination, AHeldBaseGivesAPointEveryFiveSecondsOnlyAfterTheFirstSpawn) {
  hill->team = TEAM_RED;
  const struct {
    u32 at;
    u8 started;
    int red;
  } steps[] = {{T0, 0, 0}, {T0 + 6000, 0, 0}, {T0 + 10999, 1, 0}, {T0 + 11000, 1, 1},
               {T0 + 15999, 1, 1}, {T0 + 16000, 1, 2}, {T0 + 40000, 1, 3}};
  for (const auto& s : steps) {
    cBase::MatchStarted = s.started;
    Tick(DominationServerRules, s.at);
    EXPECT_EQ(cBase::Teams[TEAM_RED].score, s.red) << s.at - T0;
  }
  // A neutral base gives nothing.
  hill->team = TEAM_SPECTATOR;
  Tick(DominationServerRules, T0 + 90000);
  EXPECT_EQ(cBase::Teams[TEAM_RED].score + cBase::Teams[TEAM_GREEN].score, 3);
}

struct sLeaderRow {
  const char* name;
  int scores[4];  // slots 0..3; slot 3 is the bot
  int leaderCastSlot;  // -1: nobody has the leader's cast class
  int before, after;
  Lines sent;
};
void PrintTo(const sLeaderRow& r, std::ostream* out) { *out << r.name; }

class DominationLeader : public cModeRulesTest, public testing::WithParamInterface<sLeaderRow> {};

TEST_P(DominationLeader, IsTheTopHumanUnlessTeam1HasTheBrannocCast) {
  const sLeaderRow& r = GetParam();
  for (int i = 0; i < 4; ++i) cBase::PlayerSlots[i].score = r.scores[i];
  if (r.leaderCastSlot >= 0) Of(r.leaderCastSlot)->castClass = 7;
  LeaderPlayerId = r.before;
  EXPECT_EQ(Tick(DominationServerRules, T0), r.sent);
  EXPECT_EQ(LeaderPlayerId, r.after);
}

const sLeaderRow LEADER_ROWS[] = {
    {"Team1sBrannocClearsTheLeader", {0, 5, 0, 0}, 2, 1, -1, {"4: 4294967295"}},
    {"Team1sBrannocWithNoLeaderSendsNothing", {0, 5, 0, 0}, 2, -1, -1, {}},
    {"ABrannocOnTeam0DoesNotCount", {0, 5, 0, 0}, 0, -1, 1, {"4: 1"}},
    {"TheTopHumanAboveZero", {2, 5, 4, 0}, -1, -1, 1, {"4: 1"}},
    {"ALaterSlotMustScoreStrictlyHigher", {5, 5, 5, 0}, -1, -1, 0, {"4: 0"}},
    {"NobodyAboveZeroNoLeader", {0, -1, 0, 0}, -1, -1, -1, {}},
    {"ABotOnTopMeansNoLeader", {2, 5, 4, 6}, -1, -1, -1, {}},
    {"ALeaderIsKept", {2, 5, 4, 0}, -1, 2, 2, {}},
};
INSTANTIATE_TEST_SUITE_P(Rows, DominationLeader, testing::ValuesIn(LEADER_ROWS),
                         [](const testing::TestParamInfo<sLeaderRow>& i) { return std::string(i.param.name); });

// The domination end: every base of one team and nobody of the other team left in the world.
struct sEndRow {
  const char* name;
  int teams[3];                 // the bases RedBase, GreenBase, Hill
  std::vector<int> removed;     // slots whose soldiers are gone
  bool started;
  bool ends;
};
void PrintTo(const sEndRow& r, std::ostream* out) { *out << r.name; }

class DominationEnd : public cModeRulesTest, public testing::WithParamInterface<sEndRow> {};

TEST_P(DominationEnd, NeedsAllBasesAndNoEnemy) {
  const sEndRow& r = GetParam();
  for (int id = 1; id <= 3; ++id) cBase::FindBaseById(id)->team = r.teams[id - 1];
  for (int slot : r.removed) ASSERT_EQ(cBase::KillSoldier(Of(slot)->id, 0, true), 0);
  if (!r.started) cBase::MatchStartTime = 0;
  Tick(DominationServerRules, T0);
  EXPECT_EQ(LogCount("---\tEnd of game: Domination."), r.ends ? 1 : 0);
}

const sEndRow END_ROWS[] = {
    {"RedHoldsAllAndNoGreenIsLeft", {0, 0, 0}, {2}, true, true},
    {"GreenHoldsAllAndNoRedIsLeft", {1, 1, 1}, {0, 1, 3}, true, true},
    {"AGreenSoldierStillLives", {0, 0, 0}, {}, true, false},
    {"OneBaseNeutral", {0, 0, 2}, {2}, true, false},
    {"NotBeforeTheMatchStarts", {0, 0, 0}, {2}, false, false},
    // No side holds anything: nobody being alive at a moment ends nothing.
    {"AllNeutralAndNobodyLeft", {2, 2, 2}, {0, 1, 2, 3}, true, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, DominationEnd, testing::ValuesIn(END_ROWS),
                         [](const testing::TestParamInfo<sEndRow>& i) { return std::string(i.param.name); });

// The last enemy dies: the tick of its death still sees its soldier, the tick after the server's own client took
// it out of the world ends the match.
TEST_F(Domination, AllBasesHeldEndOnTheTickAfterTheLastEnemysDeath) {
  for (int id = 1; id <= 3; ++id) cBase::FindBaseById(id)->team = TEAM_RED;
  Tick(DominationServerRules, T0);
  Kill(2);
  Tick(DominationServerRules, T0 + 11);
  EXPECT_EQ(LogCount("---\tEnd of game: Domination."), 0);
  ASSERT_EQ(cBase::KillSoldier(Of(2)->id, 0, true), 0);  // the host's client handling the kill message
  Tick(DominationServerRules, T0 + 22);
  EXPECT_EQ(LogCount("---\tEnd of game: Domination."), 1);
}

TEST_F(Domination, TheDeathTickSendsTheKillAndTheNextEndsTheMatchOnce) {
  for (int id = 1; id <= 3; ++id) cBase::FindBaseById(id)->team = TEAM_RED;
  EXPECT_EQ(Tick(DominationServerRules, T0), Lines{});
  Kill(2);
  const Lines death = Tick(DominationServerRules, T0 + 11);
  ASSERT_EQ(death.size(), 1u);
  EXPECT_EQ(Ids(death), std::vector<int>{MSG_SV_KILL});
  ASSERT_EQ(cBase::KillSoldier(Of(2)->id, 0, true), 0);
  EXPECT_EQ(Tick(DominationServerRules, T0 + 22), Lines{"28: 0 0 25"});
  EXPECT_EQ(cBase::ModeRulesRunning, 0);
  EXPECT_EQ(cBase::GameOverFlag, 1);
  EXPECT_EQ(Tick(DominationServerRules, T0 + 33), Lines{});
  EXPECT_EQ(LogCount("---\tEnd of game: Domination."), 1);
}

// The limits come before the domination end.
TEST_F(Domination, TheTimeLimitEndsBeforeTheDominationEnd) {
  for (int id = 1; id <= 3; ++id) cBase::FindBaseById(id)->team = TEAM_RED;
  ASSERT_EQ(cBase::KillSoldier(Of(2)->id, 0, true), 0);
  cBase::TimeLimit = 60000;
  cBase::Teams[TEAM_GREEN].score = 3;
  platform::UseManualClock(START + 60000);
  EXPECT_EQ(Tick(DominationServerRules, T0), Lines{"28: 1 1 25"});
  EXPECT_EQ(LogCount("---\tEnd of game: Timelimit."), 1);
  EXPECT_EQ(LogCount("---\tEnd of game: Domination."), 0);
}

}  // namespace
