// Long headless bot matches of the real program, one per game mode: a dedicated server with three bots a side
// plays ten minutes of game time on a stepped clock and ends the match by its limit (a mission by its own limit,
// or sooner when the attackers finish it), with no error line in its log. Minutes of real time: registered only
// with -DRAVX_LONG_RUNS=ON, under the label long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ai/e2e/BotMatch.h"
#include "tests/common/TestCommon.h"

namespace {

constexpr int MINUTES = 10;

struct sLongCase {
  int gameMode;
  const char* ends[2];  // the ends the match may have
};

class LongBotMatch : public testing::TestWithParam<sLongCase> {};

std::string ErrorsOf(const test::sBotMatch& m) {
  std::string text;
  for (const std::string& line : m.errors) text += line + "\n";
  return text;
}

TEST_P(LongBotMatch, PlaysTenMinutesAndEndsByItsLimitWithoutAnErrorLine) {
  const sLongCase c = GetParam();
  test::sBotMatchSetup setup;
  setup.gameMode = c.gameMode;
  setup.minutes = MINUTES;
  if (test::SANITIZED) setup.stepMs = 40;
  const test::sBotMatch m = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
  SCOPED_TRACE("exit " + std::to_string(m.exitCode) + ", end \"" + m.end + "\"\n--- stderr:\n" + m.err);
  EXPECT_EQ(m.exitCode, 0);
  EXPECT_TRUE(m.end == c.ends[0] || m.end == c.ends[1]) << m.end;
  EXPECT_TRUE(m.errors.empty()) << ErrorsOf(m);
  EXPECT_EQ(m.refusals, std::vector<std::string>{});
  // Every death on the board was logged with its cause.
  EXPECT_EQ(test::DeathsWithoutCause(m.log), std::vector<std::string>{});
  int deaths = 0;
  for (const test::sBotFigures& b : m.bots) deaths += b.deaths;
  EXPECT_EQ(test::DeathLines(m.log), deaths);
  ASSERT_TRUE(m.totals.present);
  EXPECT_EQ(m.totals.bots, 2 * setup.botsPerSide);
  // The match ran its time: a limit ends it at ten minutes, a mission at its own (longer) one unless the attackers
  // finished it; the summary counts from the first bot's start.
  if (c.gameMode != test::BOT_MATCH_MISSION || m.end != "Objectives")
    EXPECT_GE(m.totals.seconds, MINUTES * 60.0f - 5.0f);
  std::printf("mode %d: end \"%s\", %.0f s game time, %.1f s wall, %.1f s processor, %ld kB peak, %d kills\n",
              c.gameMode, m.end.c_str(), m.totals.seconds, m.wallSeconds, m.cpuSeconds, m.peakKb, m.totals.kills);
}

const sLongCase CASES[] = {{test::BOT_MATCH_DOMINATION, {"Timelimit", "Domination"}},
                           {test::BOT_MATCH_MISSION, {"Mission timelimit", "Objectives"}},
                           {test::BOT_MATCH_TDM, {"Timelimit", "Timelimit"}}};

std::string CaseName(const testing::TestParamInfo<sLongCase>& info) {
  static const char* const names[] = {"Domination", "Mission", "TeamDeathmatch"};
  return names[info.param.gameMode];
}

INSTANTIATE_TEST_SUITE_P(Modes, LongBotMatch, testing::ValuesIn(CASES), CaseName);

}  // namespace
