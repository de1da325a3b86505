// Headless bot matches of the real program: a dedicated server with only bots, three a side, on the demo level,
// started from the command line as the front end starts a server, on a stepped clock with a fixed seed, ending with
// its first match. The bots must play it: kill, come back after a death, keep moving, use a vehicle and, in
// Domination, take bases; and the same seed must give the same match again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/ai/e2e/BotMatch.h"
#include "tests/common/TestCommon.h"

namespace {

constexpr int BOTS = 6;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string Describe(const test::sBotMatch& m) {
  std::string text = "exit " + std::to_string(m.exitCode) + ", end \"" + m.end + "\"\n--- stderr:\n" + m.err;
  text += "\n--- summary and errors:\n";
  for (size_t at = 0; at < m.log.size();) {
    const size_t end = m.log.find('\n', at);
    const std::string line = m.log.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (line.rfind("---\tBot", 0) == 0 || line.rfind("---\tEnd of game", 0) == 0 || line.rfind("!!!", 0) == 0 ||
        line.rfind("***", 0) == 0)
      text += line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return text;
}

// The floors every bot match must reach.
void ExpectFloors(const test::sBotMatch& m, int gameMode) {
  SCOPED_TRACE(Describe(m));
  EXPECT_EQ(m.exitCode, 0);
  // Ended by its time limit, the winner (or a draw) sent with the game-over message.
  EXPECT_EQ(m.end, "Timelimit");
  EXPECT_TRUE(m.totals.present);
  EXPECT_EQ(m.totals.bots, BOTS);
  ASSERT_EQ(int(m.bots.size()), BOTS);
  int kills[2] = {};
  int captures = 0, vehicles = 0, deaths = 0;
  float driven = 0;
  // A bot whose chance to respawn came has a soldier again within 2 s of it; in team deathmatch, where the chance
  // comes every tick, within 3 s of its death.
  const int respawnMs = gameMode == test::BOT_MATCH_TDM ? 3000 : 2000;
  for (const test::sBotFigures& b : m.bots) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(b.team == 0 || b.team == 1);
    kills[b.team] += b.kills;
    deaths += b.deaths;
    captures += b.captures;
    vehicles += b.vehicles;
    driven = std::max(driven, b.driven);
    EXPECT_LE(b.respawnMs, respawnMs);
    EXPECT_LT(b.longest, 10.0f) << "stood within 1 m while it wanted to move";
  }
  // Every death on the board was logged with its cause: a kill, a team kill, a suicide or the world.
  EXPECT_EQ(test::DeathsWithoutCause(m.log), std::vector<std::string>{});
  EXPECT_EQ(test::DeathLines(m.log), deaths);
  // A quiet Domination match may leave one side without a kill: bots hold fire for their own side, fire only at what
  // they see and go for the middle base, so there the match must only have a fight.
  if (gameMode == test::BOT_MATCH_DOMINATION) {
    EXPECT_GE(kills[0] + kills[1], 1);
  } else {
    EXPECT_GE(kills[0], 1) << "red";
    EXPECT_GE(kills[1], 1) << "green";
  }
  // The level's car stands by the red base in Domination, on the way to the middle base; in team deathmatch the
  // bots meet at once and fight on foot.
  // The sanitizer build plays at another step, so another match of the same seed, in which the one red class that
  // may drive need not pass the car: there the vehicle floors are left to the normal build.
  if (gameMode == test::BOT_MATCH_DOMINATION) {
    EXPECT_GE(captures, 1);
    if (!test::SANITIZED) {
      EXPECT_GE(vehicles, 1);
      EXPECT_GE(driven, 20.0f);
    }
  }
  EXPECT_TRUE(m.errors.empty());
  EXPECT_EQ(m.refusals, std::vector<std::string>{});
}

// Two plays of one seeded match: the same end, the same deaths in the same order, and every bot's figures.
void ExpectSameMatch(const test::sBotMatch& first, const test::sBotMatch& second) {
  SCOPED_TRACE(Describe(second));
  EXPECT_EQ(second.end, first.end);
  EXPECT_EQ(test::DeathLog(second.log), test::DeathLog(first.log));
  ASSERT_EQ(second.bots.size(), first.bots.size());
  for (size_t i = 0; i < first.bots.size(); ++i) {
    const test::sBotFigures& a = first.bots[i];
    const test::sBotFigures& b = second.bots[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.team, a.team);
    EXPECT_EQ(b.kills, a.kills);
    EXPECT_EQ(b.deaths, a.deaths);
    EXPECT_EQ(b.captures, a.captures);
    EXPECT_EQ(b.vehicles, a.vehicles);
    EXPECT_FLOAT_EQ(b.driven, a.driven);
    EXPECT_FLOAT_EQ(b.longest, a.longest);
  }
  EXPECT_EQ(second.totals.kills, first.totals.kills);
}

// The sanitizer build runs the game code several times slower: there a pass is a frame of a 25 Hz machine, so that
// the matches keep within the test's time.
test::sBotMatchSetup MatchSetup(int gameMode) {
  test::sBotMatchSetup setup;
  setup.gameMode = gameMode;
  if (test::SANITIZED) setup.stepMs = 40;
  return setup;
}

test::sBotMatch Play(int gameMode) { return test::PlayBotMatch(RAVX_RUN_FOLDER, MatchSetup(gameMode)); }

TEST(BotMatch, TeamDeathmatchReachesTheFloorsAndTheSameSeedPlaysTheSameMatch) {
  const test::sBotMatch first = Play(test::BOT_MATCH_TDM);
  ExpectFloors(first, test::BOT_MATCH_TDM);
  ExpectSameMatch(first, Play(test::BOT_MATCH_TDM));
}

// A dedicated server skips what only a viewer needs (the poses of bodies and of bones no hit shape or hand uses, the
// weapons' own animation, skinning, muzzle flashes, name tags, the camera, the drawn status page) and writes its status to the log instead; asked to do that work all the same, it plays the
// seeded match the same way, bot by bot.
TEST(BotMatch, ADedicatedServerWithoutTheViewersWorkPlaysTheSameMatch) {
  test::sBotMatchSetup setup = MatchSetup(test::BOT_MATCH_TDM);
  const test::sBotMatch lean = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
  setup.settings = "Debug.ViewerWork 1\n";
  const test::sBotMatch full = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
  SCOPED_TRACE(Describe(lean));
  EXPECT_EQ(lean.exitCode, 0);
  EXPECT_EQ(full.exitCode, 0);
  EXPECT_EQ(lean.end, full.end);
  EXPECT_NE(lean.log.find("---\tServer: map "), std::string::npos) << "the status goes to the log";
  EXPECT_EQ(full.log.find("---\tServer: map "), std::string::npos);
  ASSERT_EQ(lean.bots.size(), full.bots.size());
  for (size_t i = 0; i < lean.bots.size(); ++i) {
    SCOPED_TRACE(lean.bots[i].name);
    EXPECT_EQ(lean.bots[i].name, full.bots[i].name);
    EXPECT_EQ(lean.bots[i].kills, full.bots[i].kills);
    EXPECT_EQ(lean.bots[i].deaths, full.bots[i].deaths);
  }
  EXPECT_GE(lean.totals.kills, 1);
  EXPECT_EQ(lean.totals.kills, full.totals.kills);
  EXPECT_EQ(test::DeathLog(lean.log), test::DeathLog(full.log)) << "the same kills in the same order";
  EXPECT_TRUE(lean.errors.empty());
  EXPECT_TRUE(full.errors.empty());
}

// The whole kit over a few seeded matches: every class of each side that Domination allows (never the FK machine,
// which takes no base), the rifles' launchers at machines, grenades, and the HK call. The sanitizer build plays other
// matches of the seeds (see MatchSetup), so there only the rule on classes holds, over one match. The kit's chances
// are few: a launcher round needs a manned vehicle or an HK machine in sight, a grenade a green soldier (the
// machines carry none) 15 to 30 m from two enemies together with no teammate near either, and five eight-minute
// matches in six have no throw. So the seeds are ones whose match brings that moment, found by playing seeds 50-80
// as here (`ai_bot_bench --minutes 8 --step 20 --modes 0 50-80`): each of the three has a grenade thrown and a
// launcher round, so the test holds while two of them replay differently. A change to the bots or the level
// replays every seed; where it leaves fewer such seeds, pick them again the same way. Whether a grenade is thrown
// when the moment comes, and never otherwise, is BotArms' to show.
TEST(BotMatch, DominationBotsUseEveryClassAndTheirWholeKit) {
  std::map<std::string, int> casts;
  int secondary = 0, grenades = 0, hkCalls = 0;
  for (const int seed : {53, 56, 71}) {
    test::sBotMatchSetup setup = MatchSetup(test::BOT_MATCH_DOMINATION);
    setup.minutes = 8;
    setup.seed = seed;
    const test::sBotMatch m = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
    SCOPED_TRACE(Describe(m));
    ASSERT_EQ(int(m.bots.size()), BOTS);
    for (const test::sBotFigures& b : m.bots) {
      for (const auto& [name, n] : b.casts) casts[name] += n;
      secondary += b.secondary;
      grenades += b.grenades;
      hkCalls += b.hkCalls;
    }
    EXPECT_EQ(m.refusals, std::vector<std::string>{});
    if (test::SANITIZED) break;
  }
  EXPECT_EQ(casts.count("Fk"), 0u);
  if (test::SANITIZED) return;
  for (const char* name : {"Brannoc", "Hunter", "HeavyHunter", "Scout", "Supply", "Infiltrator", "VarkonS", "VarkonHeavy"})
    EXPECT_GE(casts[name], 1) << name;
  EXPECT_GE(secondary, 1);
  EXPECT_GE(grenades, 1);
  EXPECT_GE(hkCalls, 1);
}

TEST(BotMatch, DominationReachesTheFloors) { ExpectFloors(Play(test::BOT_MATCH_DOMINATION), test::BOT_MATCH_DOMINATION); }

// The stepped clock leaves the machine's speed out of the match: a start that takes seconds longer (a loaded
// machine) plays the seeded match the same way, death by death.
TEST(BotMatch, ASlowStartPlaysTheSameSeededMatch) {
  test::sBotMatchSetup setup = MatchSetup(test::BOT_MATCH_DOMINATION);
  const test::sBotMatch quick = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
  setup.settings = "Debug.StartDelayMs 3000\n";
  const test::sBotMatch slow = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
  EXPECT_EQ(quick.exitCode, 0);
  EXPECT_EQ(slow.exitCode, 0);
  EXPECT_GE(test::DeathLines(quick.log), 1);
  ExpectSameMatch(quick, slow);
}

// The server's side of a bot match, with bots that only spawn and stand: a dedicated server with nobody but bots
// adds them, their first soldier starts the match clock, the time limit ends the match, and the run ends with it
// instead of going on to the next map. It runs with no display and no sound driver, and opens neither a window, the
// GL device nor a sound output: nobody looks at it or listens.
TEST(BotMatch, ADedicatedServerWithOnlyBotsPlaysItsMatchToTheTimeLimitAndTheRunEndsWithIt) {
  test::sBotMatchSetup setup = MatchSetup(test::BOT_MATCH_TDM);
  setup.minutes = 1;
  setup.plugin = RAVX_SPAWNING_PLUGIN;
  const test::sBotMatch m = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
  SCOPED_TRACE(Describe(m));
  EXPECT_EQ(m.exitCode, 0);
  EXPECT_EQ(m.end, "Timelimit");
  EXPECT_EQ(m.log.find("Next Level"), std::string::npos);
  EXPECT_NE(m.log.find("-------------------< End >"), std::string::npos);
  EXPECT_TRUE(m.errors.empty());
  // Three bots a side joined and each got one soldier, which stood to the end.
  EXPECT_EQ(Count(m.log, "---\tCreate Soldier "), BOTS);
  // The minute ran in game time from the first soldier on: the program logs "Tick" every 3 s of its time.
  const size_t first = m.log.find("---\tCreate Soldier ");
  const size_t end = m.log.find("---\tEnd of game");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const int ticks = Count(m.log.substr(first, end - first), "---\tTick\n");
  EXPECT_GE(ticks, 18);
  EXPECT_LE(ticks, 20);
  EXPECT_NE(m.log.find("---\tDevice: Headless device\n"), std::string::npos);
  EXPECT_NE(m.log.find("---\tFMOD no sound: dedicated server\n"), std::string::npos);
  for (const char* opened : {"---\tChannels allocated", "FMOD Init failed", "---\t1 - "})
    EXPECT_EQ(m.log.find(opened), std::string::npos) << opened;
  EXPECT_EQ(m.err.find("SDL video"), std::string::npos) << "no window system was asked for";
  // The GL drivers come with a GL context (the sound libraries are linked in, so only the log tells of those).
  ASSERT_FALSE(m.maps.empty()) << "the running program was not found";
  for (const char* library : {"_dri.so", "libLLVM", "libGLX_mesa", "libEGL_mesa", "libglapi"})
    EXPECT_EQ(m.maps.find(library), std::string::npos) << library;
}

// A dedicated server has no window to close: stopped from its terminal (SIGTERM, as Ctrl-C or a service manager
// ends it) while it plays, it shuts down as the menus would end it, rather than run on unseen.
TEST(BotMatch, ADedicatedServerShutsDownWhenItsTerminalStopsIt) {
  test::sBotMatchSetup setup = MatchSetup(test::BOT_MATCH_TDM);
  setup.realClock = true;
  setup.plugin = RAVX_SPAWNING_PLUGIN;
  setup.stopAt = "---\tCreate Soldier ";
  const test::sBotMatch m = test::PlayBotMatch(RAVX_RUN_FOLDER, setup);
  SCOPED_TRACE(Describe(m));
  EXPECT_EQ(m.exitCode, 0);
  EXPECT_NE(m.log.find("---------------< Shuting down >"), std::string::npos);
  EXPECT_NE(m.log.find("-------------------< End >"), std::string::npos);
  EXPECT_TRUE(m.errors.empty());
}

// The readers, on a log of two games: the figures are the last summary's, the waypoint line is no bot, and a line
// that does not hold all the figures is left out.
TEST(BotMatch, TheLogReadersTakeTheLastSummaryTheEndAndTheErrorLines) {
  const std::string log =
      "---\tcBase::Init()\n"
      "---\tBot waypoints: 900 points, 3000 links, 41 ms\n"
      "---\tBot Old team 0: kills 9 deaths 9 captures 9 vehicles 9 driven 9.0 stuck 9.0 longest 9.0 respawn 9\n"
      "---\tBots: 1 bots, kills 9, seconds 60.0, graph 41 ms, 900 points, 3000 links\n"
      "***\tSomething went wrong.\n"
      "***\tOptions: can't read option file Weapons\\EMP\\weapon2.option\n"
      "***\tOptions: can't read option file Weapons\\EMP\\weapon1.option\n"
      "---\tEnd of game: Timelimit.\n"
      "!!!\tAnother thing.\n"
      "---\tBot waypoints: 900 points, 3000 links, 40 ms\n"
      "---\tBot Ann Lee team 1: kills 3 deaths 2 captures 1 vehicles 2 driven 45.5 stuck 4.2 longest 3.5 respawn 1500\n"
      "---\tBot Rex team 0: kills 0 deaths 4 captures 0\n"
      "---\tBot Max team 0: kills 1 deaths 3 captures 0 vehicles 0 driven 0.0 stuck 0.0 longest 0.0 respawn 2100 "
      "secondary 2 grenades 3 hk 1 heals 4 rearms 5 casts Fk:1,VarkonHeavy:2\n"
      "---\tBots: 3 bots, kills 4, seconds 120.0, graph 40.5 ms, 900 points, 3001 links\n"
      "---\tEnd of game: Domination.\n";
  const std::vector<test::sBotFigures> bots = test::ParseBotFigures(log);
  ASSERT_EQ(bots.size(), 2u);
  EXPECT_EQ(bots[0].name, "Ann Lee");
  EXPECT_EQ(bots[0].team, 1);
  EXPECT_EQ(bots[0].kills, 3);
  EXPECT_EQ(bots[0].deaths, 2);
  EXPECT_EQ(bots[0].captures, 1);
  EXPECT_EQ(bots[0].vehicles, 2);
  EXPECT_FLOAT_EQ(bots[0].driven, 45.5f);
  EXPECT_FLOAT_EQ(bots[0].stuck, 4.2f);
  EXPECT_FLOAT_EQ(bots[0].longest, 3.5f);
  EXPECT_EQ(bots[0].respawnMs, 1500);
  EXPECT_EQ(bots[1].name, "Max");
  EXPECT_EQ(bots[1].team, 0);
  EXPECT_EQ(bots[1].respawnMs, 2100);
  // The kit's figures and the casts follow the older ones: a line without them reads as none.
  EXPECT_EQ(bots[0].secondary + bots[0].grenades + bots[0].hkCalls + bots[0].heals + bots[0].rearms, 0);
  EXPECT_TRUE(bots[0].casts.empty());
  EXPECT_EQ(bots[1].secondary, 2);
  EXPECT_EQ(bots[1].grenades, 3);
  EXPECT_EQ(bots[1].hkCalls, 1);
  EXPECT_EQ(bots[1].heals, 4);
  EXPECT_EQ(bots[1].rearms, 5);
  EXPECT_EQ(bots[1].casts, (std::map<std::string, int>{{"Fk", 1}, {"VarkonHeavy", 2}}));
  const test::sBotTotals totals = test::ParseBotTotals(log);
  EXPECT_TRUE(totals.present);
  EXPECT_EQ(totals.bots, 3);
  EXPECT_EQ(totals.kills, 4);
  EXPECT_FLOAT_EQ(totals.seconds, 120.0f);
  EXPECT_FLOAT_EQ(totals.graphMs, 40.5f);
  EXPECT_EQ(totals.points, 900);
  EXPECT_EQ(totals.links, 3001);
  EXPECT_EQ(test::MatchEndReason(log), "Timelimit");
  EXPECT_EQ(test::ErrorLines(log),
            (std::vector<std::string>{"***\tSomething went wrong.",
                                      "***\tOptions: can't read option file Weapons\\EMP\\weapon2.option",
                                      "***\tOptions: can't read option file Weapons\\EMP\\weapon1.option",
                                      "!!!\tAnother thing."}));
  // A log without a summary (the plug-in's figures off) has neither figures nor totals, nor an end when no match
  // ended.
  EXPECT_TRUE(test::ParseBotFigures("---\tcBase::Init()\n").empty());
  EXPECT_FALSE(test::ParseBotTotals("---\tcBase::Init()\n").present);
  EXPECT_EQ(test::MatchEndReason("---\tcBase::Init()\n"), "");
}

}  // namespace

// Deaths by side: players are placed by the last board's slot and name (a slot taken over by another player does
// not carry its old player's side), else by the bots' summary (a bot that left before the end); a team kill is a
// kill within one side, a suicide none; a kill whose players have no side is counted apart, never guessed.
TEST(BotMatch, TheSideReadersPlaceEveryDeathAndTheWinnerFollowsTheEnd) {
  const std::string log =
      "---\tGame over: team 0 3, team 1 9\n"
      "---\tFinal score: slot 4 \"Taken\" team 0: score 0 deaths 0\n"
      "---\tDeath: slot 0 \"Ann \"A\" Lee\" killed by slot 1 \"RVX-01\".\n"
      "---\tDeath: slot 1 \"RVX-01\" killed by slot 0 \"Ann \"A\" Lee\".\n"
      "---\tDeath: slot 2 \"Maren\" team kill by slot 0 \"Ann \"A\" Lee\".\n"
      "---\tDeath: slot 1 \"RVX-01\" killed by slot 3 \"Gone\".\n"
      "---\tDeath: slot 2 \"Maren\" suicide.\n"
      "---\tDeath: slot 1 \"RVX-01\" by the world.\n"
      "---\tDeath: slot 0 \"Ann \"A\" Lee\" killed by slot 5 \"Nobody\".\n"
      "---\tDeath: slot 4 \"Taken\" killed by slot 1 \"RVX-01\".\n"
      "---\tGame over: team 0 4, team 1 7\n"
      "---\tFinal score: slot 0 \"Ann \"A\" Lee\" team 1: score 1 deaths 2\n"
      "---\tFinal score: slot 1 \"RVX-01\" team 0: score 0 deaths 3\n"
      "---\tFinal score: slot 2 \"Maren\" team 1: score 0 deaths 2\n"
      "---\tFinal score: slot 4 \"Other\" team 0: score 0 deaths 0\n";
  const test::sFinalBoard board = test::ParseFinalBoard(log);
  ASSERT_TRUE(board.present);
  EXPECT_EQ(board.score[0], 4);
  EXPECT_EQ(board.score[1], 7);
  ASSERT_EQ(board.slots.size(), 4u);
  EXPECT_EQ(board.slots[0].name, "Ann \"A\" Lee");
  EXPECT_EQ(board.slots[0].team, 1);

  std::vector<test::sBotFigures> bots(2);
  bots[0].name = "Gone";
  bots[0].team = 1;
  bots[1].name = "Taken";
  bots[1].team = 1;
  const test::sSideDeaths s = test::CountSideDeaths(log, board, bots);
  EXPECT_EQ(s.kills[0], 2);  // Ann, and Taken: green by the summary, as the last board gives slot 4 to another
  EXPECT_EQ(s.kills[1], 2);  // Ann and Gone killed RVX-01
  EXPECT_EQ(s.teamKills[0], 0);
  EXPECT_EQ(s.teamKills[1], 1);
  EXPECT_EQ(s.deaths[0], 3);
  EXPECT_EQ(s.deaths[1], 5);
  EXPECT_EQ(s.suicides, 1);
  EXPECT_EQ(s.world, 1);
  EXPECT_EQ(s.unplaced, 1);  // Nobody is on no board and in no summary

  const test::sFinalBoard even = test::ParseFinalBoard("---\tGame over: team 0 5, team 1 5\n");
  const struct {
    const char* end;
    const test::sFinalBoard& board;
    int attacker, winner;
  } cases[] = {
      {"Timelimit", board, 1, 1},
      {"Fraglimit", board, 0, 1},
      {"Domination", board, 1, 1},
      {"Timelimit", even, 1, test::MATCH_DRAW},
      {"Objectives", even, 1, 1},
      {"Objectives", board, 0, 0},
      {"Mission timelimit", board, 1, 0},
      {"Mission timelimit", board, 0, 1},
      {"Objectives", board, -1, test::MATCH_UNDECIDED},
      {"", board, 1, test::MATCH_UNDECIDED},
      {"Timelimit", test::sFinalBoard{}, 1, test::MATCH_UNDECIDED},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::MatchWinner(c.end, c.board, c.attacker), c.winner) << c.end << " attacker " << c.attacker;
  EXPECT_EQ(test::MissionAttacker("---\tMission file Scene/Demo/scene.mission: 3 objectives, attacker 1, in order 1, "
                                   "time limit 1200000 ms, respawn team 1 with 1 bases\n"),
            1);
  EXPECT_EQ(test::MissionAttacker("---\tMission file x: 3 objectives, attacker 7, in order 1\n"), -1);
  EXPECT_EQ(test::MissionAttacker(log), -1);
  EXPECT_TRUE(test::EndedByObjective("Objectives"));
  EXPECT_TRUE(test::EndedByObjective("Domination"));
  EXPECT_FALSE(test::EndedByObjective("Mission timelimit"));
  EXPECT_FALSE(test::EndedByObjective(""));
}
