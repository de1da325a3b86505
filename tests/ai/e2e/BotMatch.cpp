#include "tests/ai/e2e/BotMatch.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/common/TestCommon.h"

namespace fs = std::filesystem;

namespace test {

namespace {
// The loose folders of the run folder that a match reads beside the packs (bot names, effect setups, profiles).
// A run that never reaches its end stops on its own after the limit plus this much game time.
constexpr int SPARE_SECONDS = 60;
constexpr int MISSION_SECONDS = 20 * 60;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The lines of the log's last match summary: after the summary before it, up to and with its closing line. A log
// without a closing line has its bot lines read all the same.
std::vector<std::string> LastSummary(const std::string& log) {
  const std::vector<std::string> lines = Lines(log);
  size_t end = lines.size();
  while (end > 0 && !StartsWith(lines[end - 1], "---\tBots: ")) --end;
  if (end == 0) return lines;
  size_t begin = end - 1;
  while (begin > 0 && !StartsWith(lines[begin - 1], "---\tBots: ")) --begin;
  return {lines.begin() + long(begin), lines.begin() + long(end)};
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Where the system lets a user make one, the program runs in a network namespace of its own with only a loopback
// device: its fixed ports cannot meet those of other runs on the machine, and nothing it sends leaves the machine.
bool OwnNetworkNamespace() {
  static const bool usable = std::system("unshare -rn sh -c 'ip link set lo up' >/dev/null 2>&1") == 0;
  return usable;
}
}  // namespace

std::string BotMatchArguments(const sBotMatchSetup& s) {
  char line[256];
  std::snprintf(line, sizeof line,
                "-profile Bot -server Srv -maps 0 -gamemode %d -dedicated -bots -minplayers %d -teambalancing 5 "
                "-timelimit %d -botskills %d",
                s.gameMode, 2 * s.botsPerSide, s.minutes, s.skill);
  return line;
}

std::string BotMatchAutoexec(const sBotMatchSetup& s) {
  const int seconds = s.runSeconds > 0 ? s.runSeconds
                                        : (s.gameMode == BOT_MATCH_MISSION ? MISSION_SECONDS : s.minutes * 60) +
                                              SPARE_SECONDS;
  const int step = s.stepMs > 0 ? s.stepMs : 20;
  std::string text;
  text += "Debug.StepClockMs " + std::to_string(step) + "\n";
  text += "Debug.QuitAfterGameOver 1\n";
  text += "Debug.QuitAfterTicks " + std::to_string(seconds * 1000 / step) + "\n";
  text += "GamePlay.BotSeed " + std::to_string(s.seed) + "\n";
  text += "GamePlay.BotStats 1\n";
  return text;
}

sBotMatch PlayBotMatch(const std::string& runFolder, const sBotMatchSetup& setup) {
  cTempDir dir;
  // The game's own settings stay; the match's lines come last and hold.
  const std::string shipped = ReadFile(runFolder + "/Autoexec/Autoexec.cfg");
  StageGame(dir, runFolder, shipped + "\n" + BotMatchAutoexec(setup),
            {"Adapter=dword:0", "Width=dword:640", "Height=dword:480", "BitDepth=dword:32", "VSync=dword:0",
             "Trilinear=dword:1"});
  if (!setup.plugin.empty()) fs::copy_file(setup.plugin, dir.File("Ai.so"), fs::copy_options::overwrite_existing);
  // The server lists itself nowhere: no master, and searches stay on the loopback range.
  WriteFile(dir.File("Autoexec/Listing.txt"), "GameName=ravonix3\nSecretKey=tEst42\nMaster=\nBroadcast=127.255.255.255\n");
  const std::string folder = dir.Path();
  const std::string run = "cd " + Quoted(folder) +
                          " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null"
                          " RAVX_REGISTRY=" + Quoted(folder + "/registry.txt") +
                          " XDG_CONFIG_HOME=" + Quoted(folder + "/config") +
                          " RAVX_LISTING_SETTINGS=" + Quoted(folder + "/Autoexec/Listing.txt") + " ./Ravx " +
                          BotMatchArguments(setup) + " >out.txt 2>err.txt";
  const std::string command = OwnNetworkNamespace() ? "unshare -rn sh -c 'ip link set lo up && " + run + "'" : run;
  sBotMatch match;
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  match.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  match.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
  match.log = ReadFile(dir.File("debug.log"));
  match.err = ReadFile(dir.File("err.txt"));
  match.end = MatchEndReason(match.log);
  match.bots = ParseBotFigures(match.log);
  match.totals = ParseBotTotals(match.log);
  match.errors = ErrorLines(match.log);
  return match;
}

std::vector<sBotFigures> ParseBotFigures(const std::string& log) {
  std::vector<sBotFigures> out;
  for (const std::string& line : LastSummary(log)) {
    if (!StartsWith(line, "---\tBot ")) continue;
    const size_t figures = line.find(": kills ");
    if (figures == std::string::npos) continue;
    const size_t team = line.rfind(" team ", figures);
    if (team == std::string::npos || team < 8) continue;
    sBotFigures b;
    b.name = line.substr(8, team - 8);
    b.team = std::atoi(line.c_str() + team + 6);
    if (std::sscanf(line.c_str() + figures,
                    ": kills %d deaths %d captures %d vehicles %d driven %f stuck %f longest %f respawn %d", &b.kills,
                    &b.deaths, &b.captures, &b.vehicles, &b.driven, &b.stuck, &b.longest, &b.respawnMs) != 8)
      continue;
    out.push_back(b);
  }
  return out;
}

sBotTotals ParseBotTotals(const std::string& log) {
  sBotTotals t;
  const std::vector<std::string> summary = LastSummary(log);
  if (summary.empty() || !StartsWith(summary.back(), "---\tBots: ")) return t;
  t.present = std::sscanf(summary.back().c_str(), "---\tBots: %d bots, kills %d, seconds %f, graph %f ms, %d points, %d links",
                          &t.bots, &t.kills, &t.seconds, &t.graphMs, &t.points, &t.links) == 6;
  return t;
}

std::string MatchEndReason(const std::string& log) {
  const std::string mark = "---\tEnd of game: ";
  const size_t at = log.find(mark);
  if (at == std::string::npos) return "";
  const size_t from = at + mark.size();
  const size_t to = log.find_first_of(".\n", from);
  return log.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::vector<std::string> ErrorLines(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(log)) {
    if (!StartsWith(line, "!!!") && !StartsWith(line, "***")) continue;
    const bool missingSecondOptions = StartsWith(line, "***\tOptions: can't read option file Weapons\\") &&
                                      line.size() > 15 && line.compare(line.size() - 15, 15, "\\weapon2.option") == 0;
    if (!missingSecondOptions) out.push_back(line);
  }
  return out;
}

}  // namespace test
