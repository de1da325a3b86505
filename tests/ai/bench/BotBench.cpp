// Plays bot-only matches of the real program on the demo level (team deathmatch, Domination and a mission) for each
// seed given (default 1 2 3) and prints each match's figures and each bot's, read from the plug-in's summary: the
// baseline that tuning the bots is measured against; and the server's cost: its processor time per second of game
// time (start-up and level load included) and its largest resident size. A table per mode over all the seeds closes
// the run: each side's wins, the ends by the mode's goals and by the time limit, team kills, kills and deaths.
//   ai_bot_bench [--minutes N] [--mission-seconds N] [--step MS] [--skill N] [--bots PER_SIDE] [--modes LIST]
//                [--setting "Name value"] [--logs FOLDER] [--run FOLDER] [seed | first-last ...]
// LIST is a comma-separated list of mode numbers (0 Domination, 1 Mission, 2 team deathmatch; default 2,0,1). A
// mission runs to its own end unless --mission-seconds cuts it short (a cut match counts as undecided). --logs keeps
// each match's log there as <mode>-<seed>.log; --run plays another run folder than the build's (a copy with other
// content, to compare).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ai/e2e/BotMatch.h"

namespace {

constexpr float DEMO_MISSION_MINUTES = 3.5f;  // the demo mission's own limit

const char* ModeName(int mode) {
  switch (mode) {
    case test::BOT_MATCH_DOMINATION:
      return "Domination";
    case test::BOT_MATCH_MISSION:
      return "Mission";
    default:
      return "TDM";
  }
}

void Print(const test::sBotMatch& m, int mode, unsigned seed, float fallbackMinutes) {
  const float minutes = m.totals.present && m.totals.seconds > 0 ? m.totals.seconds / 60.0f : fallbackMinutes;
  int kills = 0, deaths = 0, captures = 0, entries = 0;
  float stuck = 0;
  for (const test::sBotFigures& b : m.bots) {
    kills += b.kills;
    deaths += b.deaths;
    captures += b.captures;
    entries += b.vehicles;
    stuck += b.stuck;
  }
  std::printf("%s seed %u: %.1f s wall, exit %d, end \"%s\", %.2f min played, %d bots\n", ModeName(mode), seed,
              m.wallSeconds, m.exitCode, m.end.c_str(), minutes, int(m.bots.size()));
  const float seconds = minutes * 60.0f;
  std::printf("  server: %.2f s processor, %.2f ms per game second (%.2f %% of a core at real time, %.0fx real time "
              "on one core), %.1f MB resident at most\n",
              m.cpuSeconds, seconds > 0 ? 1000.0 * m.cpuSeconds / seconds : 0.0,
              seconds > 0 ? 100.0 * m.cpuSeconds / seconds : 0.0, m.cpuSeconds > 0 ? seconds / m.cpuSeconds : 0.0,
              m.peakKb / 1024.0);
  // The bots' deaths against the deaths the server logged: in a bots-only match the two agree.
  const int logged = test::DeathLines(m.log);
  std::printf("  total: kills %d (%.2f/min), deaths %d (%d logged%s), vehicle entries %d, captures %d, stuck %.1f s, "
              "graph %.1f ms (%d points, %d links), error lines %d\n",
              kills, minutes > 0 ? kills / minutes : 0.0f, deaths, logged, logged == deaths ? "" : ", MISMATCH",
              entries, captures, stuck, m.totals.graphMs, m.totals.points, m.totals.links, int(m.errors.size()));
  std::printf("  %-20s %4s %5s %7s %6s %8s %8s %8s %8s %8s %9s %9s %8s %3s %5s %6s  %s\n", "bot", "team", "kills",
              "k/min", "deaths", "stuck s", "longest", "vehicles", "driven m", "captures", "respawn ms", "secondary",
              "grenades", "hk", "heals", "rearms", "casts");
  for (const test::sBotFigures& b : m.bots) {
    std::string casts;
    for (const auto& [name, n] : b.casts) casts += (casts.empty() ? "" : " ") + name + ":" + std::to_string(n);
    std::printf("  %-20s %4d %5d %7.2f %6d %8.1f %8.1f %8d %8.1f %8d %9d %9d %8d %3d %5d %6d  %s\n", b.name.c_str(),
                b.team, b.kills, minutes > 0 ? b.kills / minutes : 0.0f, b.deaths, b.stuck, b.longest, b.vehicles,
                b.driven, b.captures, b.respawnMs, b.secondary, b.grenades, b.hkCalls, b.heals, b.rearms,
                casts.c_str());
  }
  for (const std::string& line : m.errors) std::printf("  error line: %s\n", line.c_str());
  std::fflush(stdout);
}

// A match read as sides: its final board, its deaths by side and its winner.
struct sMatchSides {
  test::sFinalBoard board;
  test::sSideDeaths deaths;
  int winner = test::MATCH_UNDECIDED;

  explicit sMatchSides(const test::sBotMatch& m)
      : board(test::ParseFinalBoard(m.log)),
        deaths(test::CountSideDeaths(m.log, board, m.bots)),
        winner(test::MatchWinner(m.end, board, test::MissionAttacker(m.log))) {}
};

// One mode's figures summed over the seeds.
struct sModeTally {
  int matches = 0;
  int wins[2] = {0, 0};
  int draws = 0, undecided = 0;
  int byObjective = 0, byTime = 0;
  int suicides = 0, unplaced = 0;
  int teamKills[2] = {0, 0};
  int kills[2] = {0, 0};
  int deaths[2] = {0, 0};
  double wallSeconds = 0;

  void Add(const test::sBotMatch& m, const sMatchSides& s) {
    ++matches;
    wallSeconds += m.wallSeconds;
    if (s.winner == test::MATCH_DRAW)
      ++draws;
    else if (s.winner == test::MATCH_UNDECIDED)
      ++undecided;
    else
      ++wins[s.winner];
    if (test::EndedByObjective(m.end))
      ++byObjective;
    else if (!m.end.empty())
      ++byTime;
    for (int t = 0; t < 2; ++t) {
      kills[t] += s.deaths.kills[t];
      deaths[t] += s.deaths.deaths[t];
      teamKills[t] += s.deaths.teamKills[t];
    }
    suicides += s.deaths.suicides;
    unplaced += s.deaths.unplaced;
  }
};

const char* WinnerName(int winner) {
  switch (winner) {
    case 0:
      return "red";
    case 1:
      return "green";
    case test::MATCH_DRAW:
      return "draw";
    default:
      return "none";
  }
}

// The match's line of the sides: the winner and the deaths as the server logged them.
void PrintSides(const sMatchSides& s) {
  const test::sSideDeaths& d = s.deaths;
  std::printf("  sides: board red %d green %d, winner %s; kills red %d green %d, deaths red %d green %d, team kills "
              "red %d green %d, suicides %d, by the world %d%s\n",
              s.board.score[0], s.board.score[1], WinnerName(s.winner), d.kills[0], d.kills[1], d.deaths[0],
              d.deaths[1], d.teamKills[0], d.teamKills[1], d.suicides, d.world,
              d.unplaced ? ", some kills without a side" : "");
}

double Percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

void PrintTable(const std::vector<int>& modes, const std::vector<sModeTally>& tallies, const std::string& seeds) {
  std::printf("\nOver seeds %s:\n", seeds.c_str());
  std::printf("%-10s %7s %11s %11s %5s %6s %9s %5s %8s %8s %8s %7s %7s %7s %7s\n", "mode", "matches", "red wins",
              "green wins", "draws", "no end", "objective", "time", "TK red", "TK green", "suicides", "red K",
              "red D", "green K", "green D");
  double wall = 0;
  for (size_t i = 0; i < modes.size(); ++i) {
    const sModeTally& t = tallies[i];
    wall += t.wallSeconds;
    char red[32], green[32];
    std::snprintf(red, sizeof red, "%d %3.0f%%", t.wins[0], Percent(t.wins[0], t.matches));
    std::snprintf(green, sizeof green, "%d %3.0f%%", t.wins[1], Percent(t.wins[1], t.matches));
    std::printf("%-10s %7d %11s %11s %5d %6d %9d %5d %8d %8d %8d %7d %7d %7d %7d\n", ModeName(modes[i]), t.matches,
                red, green, t.draws, t.undecided, t.byObjective, t.byTime, t.teamKills[0], t.teamKills[1], t.suicides,
                t.kills[0], t.deaths[0], t.kills[1], t.deaths[1]);
    if (t.unplaced) std::printf("  %s: %d kills whose players have no side in the log\n", ModeName(modes[i]), t.unplaced);
  }
  std::printf("%.0f s wall for the matches\n", wall);
  std::fflush(stdout);
}

int Number(const char* text) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (!*text || *end || n < 0 || n > 1000000) {
    std::fprintf(stderr, "ai_bot_bench: \"%s\" is no number\n", text);
    std::exit(2);
  }
  return int(n);
}

std::vector<int> Modes(const char* text) {
  std::vector<int> out;
  std::string list = text;
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(',', at), list.size());
    const int mode = Number(list.substr(at, end - at).c_str());
    if (mode > test::BOT_MATCH_TDM) {
      std::fprintf(stderr, "ai_bot_bench: no game mode %d\n", mode);
      std::exit(2);
    }
    out.push_back(mode);
    at = end + 1;
  }
  return out;
}

// A seed or a range of them ("1-20").
void AddSeeds(const char* text, std::vector<unsigned>& seeds) {
  const char* dash = std::strchr(text, '-');
  if (!dash) {
    seeds.push_back(unsigned(Number(text)));
    return;
  }
  const int first = Number(std::string(text, dash).c_str()), last = Number(dash + 1);
  if (last < first || last - first >= 10000) {
    std::fprintf(stderr, "ai_bot_bench: \"%s\" is no range of seeds\n", text);
    std::exit(2);
  }
  for (int seed = first; seed <= last; ++seed) seeds.push_back(unsigned(seed));
}

}  // namespace

int main(int argc, char** argv) {
  int minutes = 2, missionSeconds = 0, step = 10, skill = 1, perSide = 3;
  std::vector<int> modes = {test::BOT_MATCH_TDM, test::BOT_MATCH_DOMINATION, test::BOT_MATCH_MISSION};
  std::vector<unsigned> seeds;
  std::string settings, logs, runFolder = RAVX_RUN_FOLDER;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--minutes") && hasValue)
      minutes = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--mission-seconds") && hasValue)
      missionSeconds = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--step") && hasValue)
      step = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--skill") && hasValue)
      skill = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--bots") && hasValue)
      perSide = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--modes") && hasValue)
      modes = Modes(argv[++i]);
    else if (!std::strcmp(argv[i], "--run") && hasValue)
      runFolder = argv[++i];
    else if (!std::strcmp(argv[i], "--logs") && hasValue)
      logs = argv[++i];
    else if (!std::strcmp(argv[i], "--setting") && hasValue)
      settings += std::string(argv[++i]) + "\n";
    else
      AddSeeds(argv[i], seeds);
  }
  if (seeds.empty()) seeds = {1, 2, 3};
  std::string seedList;
  for (size_t i = 0; i < seeds.size(); ++i) {
    const bool runOn = i > 0 && i + 1 < seeds.size() && seeds[i - 1] + 1 == seeds[i] && seeds[i] + 1 == seeds[i + 1];
    if (runOn) {
      if (seedList.back() != '-') seedList += "-";
      continue;
    }
    if (!seedList.empty() && seedList.back() != '-') seedList += " ";
    seedList += std::to_string(seeds[i]);
  }
  std::vector<sModeTally> tallies(modes.size());
  for (const unsigned seed : seeds) {
    for (size_t i = 0; i < modes.size(); ++i) {
      const int mode = modes[i];
      test::sBotMatchSetup setup;
      setup.gameMode = mode;
      setup.minutes = minutes;
      setup.seed = seed;
      setup.stepMs = step;
      setup.skill = skill;
      setup.botsPerSide = perSide;
      setup.settings = settings;
      // A mission keeps its own limit; --mission-seconds watches only its first part.
      if (mode == test::BOT_MATCH_MISSION) setup.runSeconds = missionSeconds;
      const test::sBotMatch m = test::PlayBotMatch(runFolder, setup);
      const bool cut = mode == test::BOT_MATCH_MISSION && missionSeconds > 0;
      Print(m, mode, seed,
            cut ? missionSeconds / 60.0f : mode == test::BOT_MATCH_MISSION ? DEMO_MISSION_MINUTES : float(minutes));
      const sMatchSides sides(m);
      PrintSides(sides);
      if (!logs.empty()) test::WriteFile(logs + "/" + ModeName(mode) + "-" + std::to_string(seed) + ".log", m.log);
      tallies[i].Add(m, sides);
    }
  }
  PrintTable(modes, tallies, seedList);
  return 0;
}
