// Plays bot-only matches of the real program on the demo level (team deathmatch, Domination and a short mission
// run) for each seed given (default 1 2 3) and prints each match's figures and each bot's, read from the plug-in's
// summary: the baseline that tuning the bots is measured against; and the server's cost: its processor time per
// second of game time (start-up and level load included) and its largest resident size.
//   ai_bot_bench [--minutes N] [--mission-seconds N] [--step MS] [--skill N] [--bots PER_SIDE] [--modes LIST]
//                [--setting "Name value"] [seed ...]
// LIST is a comma-separated list of mode numbers (0 Domination, 1 Mission, 2 team deathmatch; default 2,0,1).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ai/e2e/BotMatch.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  int minutes = 2, missionSeconds = 60, step = 10, skill = 1, perSide = 3;
  std::vector<int> modes = {test::BOT_MATCH_TDM, test::BOT_MATCH_DOMINATION, test::BOT_MATCH_MISSION};
  std::vector<unsigned> seeds;
  std::string settings;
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
    else if (!std::strcmp(argv[i], "--setting") && hasValue)
      settings += std::string(argv[++i]) + "\n";
    else
      seeds.push_back(unsigned(Number(argv[i])));
  }
  if (seeds.empty()) seeds = {1, 2, 3};
  for (const unsigned seed : seeds) {
    for (const int mode : modes) {
      test::sBotMatchSetup setup;
      setup.gameMode = mode;
      setup.minutes = minutes;
      setup.seed = seed;
      setup.stepMs = step;
      setup.skill = skill;
      setup.botsPerSide = perSide;
      setup.settings = settings;
      // A mission runs for its own limit; the bench watches only its first part.
      if (mode == test::BOT_MATCH_MISSION) setup.runSeconds = missionSeconds;
      Print(test::PlayBotMatch(RAVX_RUN_FOLDER, setup), mode, seed,
            mode == test::BOT_MATCH_MISSION ? missionSeconds / 60.0f : float(minutes));
    }
  }
  return 0;
}
