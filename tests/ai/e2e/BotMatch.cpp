#include "tests/ai/e2e/BotMatch.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/common/TestCommon.h"

namespace fs = std::filesystem;

namespace test {

const std::vector<std::string> HEADLESS_DISPLAY = {"Adapter=dword:0",  "Width=dword:640", "Height=dword:480",
                                                   "BitDepth=dword:32", "VSync=dword:0",   "Trilinear=dword:1"};

namespace {
// The loose folders of the run folder that a match reads beside the packs (bot names, effect setups, profiles).
// A run that never reaches its end stops on its own after the limit plus this much game time.
constexpr int SPARE_SECONDS = 60;
constexpr int MISSION_SECONDS = 20 * 60;
constexpr int DEFAULT_MAX_PLAYERS = 30;
constexpr unsigned WATCH_MICROSECONDS = 2000;  // how often a watcher looks while the program runs
constexpr int KILL_AFTER_SECONDS = 60;          // a program that ignores the stop is killed, not waited for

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

}  // namespace

// Where the system lets a user make one, the program runs in a network namespace of its own with only a loopback
// device: its fixed ports cannot meet those of other runs on the machine, and nothing it sends leaves the machine.
bool OwnNetworkNamespace() {
  static const bool usable = std::system("unshare -rn sh -c 'ip link set lo up' >/dev/null 2>&1") == 0;
  return usable;
}

static double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

std::string BotMatchArguments(const sBotMatchSetup& s) {
  char line[256];
  std::snprintf(line, sizeof line,
                "-profile Bot -server Srv -maps 0 -gamemode %d -dedicated -bots -minplayers %d -teambalancing 5 "
                "-timelimit %d -botskills %d",
                s.gameMode, 2 * s.botsPerSide, s.minutes, s.skill);
  // More bots than the default room need the room made (up to the game's 32 players).
  std::string arguments = line;
  if (2 * s.botsPerSide > DEFAULT_MAX_PLAYERS) arguments += " -maxplayers " + std::to_string(2 * s.botsPerSide);
  return arguments;
}

std::string BotMatchAutoexec(const sBotMatchSetup& s) {
  const int seconds = s.runSeconds > 0 ? s.runSeconds
                                        : (s.gameMode == BOT_MATCH_MISSION ? MISSION_SECONDS : s.minutes * 60) +
                                              SPARE_SECONDS;
  const int step = s.stepMs > 0 ? s.stepMs : 20;
  std::string text;
  if (!s.realClock) {
    text += "Debug.StepClockMs " + std::to_string(step) + "\n";
    text += "Debug.QuitAfterGameOver 1\n";
    text += "Debug.QuitAfterTicks " + std::to_string(seconds * 1000 / step) + "\n";
  }
  text += "GamePlay.BotSeed " + std::to_string(s.seed) + "\n";
  text += "GamePlay.BotStats 1\n";
  return text + s.settings;
}

void StageRunFolder(const cTempDir& dir, const std::string& runFolder, const std::string& autoexec,
                    const std::vector<std::string>& displayValues) {
  // The game's own settings stay; the run's lines come last and hold.
  const std::string shipped = ReadFile(runFolder + "/Autoexec/Autoexec.cfg");
  StageGame(dir, runFolder, shipped + "\n" + autoexec, displayValues);
  // The server lists itself nowhere: no master, and searches stay on the loopback range.
  WriteFile(dir.File("Autoexec/Listing.txt"), "GameName=ravonix3\nSecretKey=tEst42\nMaster=\nBroadcast=127.255.255.255\n");
}

namespace {
// The program's own part of a launch, run from its folder: the environment, the program and its output files.
std::string ProgramLine(const std::string& folder, const std::string& arguments, bool headless,
                        const std::string& runner, bool bare) {
  // Bare: SDL would fall back to its offscreen driver and OpenAL Soft finds no output, were either asked.
  const char* devices = bare       ? "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=none "
                        : headless ? "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
                                   : "ALSOFT_DRIVERS=null ";
  return "env " + std::string(devices) + "RAVX_REGISTRY=" + Quoted(folder + "/registry.txt") +
         " XDG_CONFIG_HOME=" + Quoted(folder + "/config") +
         " RAVX_LISTING_SETTINGS=" + Quoted(folder + "/Autoexec/Listing.txt") + " " + runner + "./Ravx " + arguments +
         " >out.txt 2>err.txt";
}
}  // namespace

std::string LaunchCommand(const std::string& folder, const std::string& arguments, bool headless,
                          const std::string& runner, bool bare) {
  return "cd " + Quoted(folder) + " && " + ProgramLine(folder, arguments, headless, runner, bare);
}

std::string ProgramCommand(const std::string& folder, const std::string& arguments, bool headless, bool bare) {
  // Each shell gives way to the next, so that a stop reaches the program and its exit status is the run's.
  const std::string run = "cd " + Quoted(folder) + " && exec " + ProgramLine(folder, arguments, headless, "", bare);
  return OwnNetworkNamespace() ? "exec unshare -rn sh -c 'ip link set lo up && " + run + "'" : run;
}

sRunUsage RunCommand(const std::string& command, const std::function<bool()>& whileRunning) {
  sRunUsage result;
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, which a stop ends as a whole
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  int status = -1;
  rusage usage{};
  bool stopped = false, killed = false;
  std::chrono::steady_clock::time_point stoppedAt{};
  for (;;) {
    const pid_t done = wait4(child, &status, whileRunning ? WNOHANG : 0, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return result;
    if (done == 0) {
      if (!stopped && whileRunning()) {
        kill(-child, SIGTERM);
        stopped = true;
        stoppedAt = std::chrono::steady_clock::now();
      } else if (stopped && !killed &&
                 std::chrono::steady_clock::now() - stoppedAt > std::chrono::seconds(KILL_AFTER_SECONDS)) {
        kill(-child, SIGKILL);
        killed = true;
      }
      usleep(WATCH_MICROSECONDS);
    }
  }
  // The usage is that of the shell and everything it waited for; the largest resident size that of the largest
  // process among them.
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
  result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  result.peakKb = usage.ru_maxrss;
  return result;
}

int ProgramProcess(const std::string& folder) {
  std::error_code error;
  const fs::path wanted = fs::canonical(folder, error);
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ignored;
    if (fs::read_symlink(entry.path() / "exe", ignored).filename() != "Ravx") continue;
    if (fs::read_symlink(entry.path() / "cwd", ignored) == wanted) return std::atoi(name.c_str());
  }
  return -1;
}

sBotMatch PlayBotMatch(const std::string& runFolder, const sBotMatchSetup& setup) {
  cTempDir dir;
  StageRunFolder(dir, runFolder, BotMatchAutoexec(setup), HEADLESS_DISPLAY);
  if (!setup.plugin.empty()) fs::copy_file(setup.plugin, dir.File("Ai.so"), fs::copy_options::overwrite_existing);
  sBotMatch match;
  // A dedicated server needs neither a display nor a sound driver. What it has mapped is read from its device's
  // start on, at every look, until a look finds its world running: a short match of standing bots ends within a
  // tenth of a second of its first soldier, and a fast server could be gone before a look after it found it. The
  // last look before then still holds what the device and the level load brought in.
  int looks = 0;
  bool worldSeen = false;
  const auto watch = [&] {
    if (worldSeen && ++looks % 50 != 0) return false;
    const std::string log = ReadFile(dir.File("debug.log"));
    if (!setup.stopAt.empty() && log.find(setup.stopAt) != std::string::npos) return true;
    if (worldSeen || log.find("---\tDevice: ") == std::string::npos) return false;
    const bool world = log.find("---\tCreate Soldier ") != std::string::npos;
    const int pid = ProgramProcess(dir.Path());
    if (pid <= 0) return false;
    std::string maps = ReadFile("/proc/" + std::to_string(pid) + "/maps");
    if (maps.empty()) return false;
    match.maps = std::move(maps);
    worldSeen = world;
    return false;
  };
  const sRunUsage run = RunCommand(ProgramCommand(dir.Path(), BotMatchArguments(setup), true, true), watch);
  match.exitCode = run.exitCode;
  match.wallSeconds = run.wallSeconds;
  match.cpuSeconds = run.cpuSeconds;
  match.peakKb = run.peakKb;
  match.log = ReadFile(dir.File("debug.log"));
  match.err = ReadFile(dir.File("err.txt"));
  match.end = MatchEndReason(match.log);
  match.bots = ParseBotFigures(match.log);
  match.totals = ParseBotTotals(match.log);
  match.errors = ErrorLines(match.log);
  match.refusals = RefusalLines(match.log);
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
    const size_t kit = line.find(" secondary ", figures);
    if (kit != std::string::npos)
      std::sscanf(line.c_str() + kit, " secondary %d grenades %d hk %d heals %d rearms %d", &b.secondary, &b.grenades,
                  &b.hkCalls, &b.heals, &b.rearms);
    const size_t casts = line.find(" casts ", figures);
    if (casts != std::string::npos) {
      // "Name:n,Name:n", or "-" for none.
      std::string list = line.substr(casts + 7);
      for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, end - at);
        const size_t colon = item.rfind(':');
        if (colon != std::string::npos && colon > 0) b.casts[item.substr(0, colon)] += std::atoi(item.c_str() + colon + 1);
        at = end + 1;
      }
    }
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
    if (StartsWith(line, "!!!") || StartsWith(line, "***")) out.push_back(line);
  }
  return out;
}

std::vector<std::string> RefusalLines(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(log))
    for (const char* start : {"----\tServer dropped ", "----\tClient dropped ", "----\tServer kicked "})
      if (StartsWith(line, start)) out.push_back(line);
  return out;
}

namespace {
constexpr const char* DEATH_LINE = "---\tDeath: slot ";
bool EndsWith(const std::string& line, const std::string& end) {
  return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

std::vector<std::string> DeathLog(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(log))
    if (StartsWith(line, DEATH_LINE)) out.push_back(line);
  return out;
}

int DeathLines(const std::string& log) { return int(DeathLog(log).size()); }

std::vector<std::string> DeathsWithoutCause(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : DeathLog(log)) {
    const bool caused = line.find(" killed by slot ") != std::string::npos ||
                        line.find(" team kill by slot ") != std::string::npos || EndsWith(line, "\" suicide.") ||
                        EndsWith(line, "\" by the world.");
    if (!caused) out.push_back(line);
  }
  return out;
}

sFinalBoard ParseFinalBoard(const std::string& log) {
  sFinalBoard board;
  for (const std::string& line : Lines(log)) {
    int red = 0, green = 0;
    if (std::sscanf(line.c_str(), "---\tGame over: team 0 %d, team 1 %d", &red, &green) == 2) {
      board = sFinalBoard{};
      board.present = true;
      board.score[0] = red;
      board.score[1] = green;
      continue;
    }
    constexpr const char* SLOT_LINE = "---\tFinal score: slot ";
    if (!board.present || !StartsWith(line, SLOT_LINE)) continue;
    sFinalBoard::sSlot s;
    const size_t open = line.find('"'), close = line.rfind("\" team ");
    if (open == std::string::npos || close == std::string::npos || close <= open) continue;
    s.slot = std::atoi(line.c_str() + std::strlen(SLOT_LINE));
    s.name = line.substr(open + 1, close - open - 1);
    s.team = std::atoi(line.c_str() + close + 7);
    board.slots.push_back(s);
  }
  return board;
}

namespace {
// A death line's player: its slot and the name in quotes after it; the parse continues after the closing quote.
struct sNamedSlot {
  int slot = -1;
  std::string name;
};
bool ReadNamedSlot(const std::string& line, size_t& at, sNamedSlot& out) {
  constexpr const char* SLOT = "slot ";
  if (line.compare(at, std::strlen(SLOT), SLOT) != 0) return false;
  at += std::strlen(SLOT);
  out.slot = std::atoi(line.c_str() + at);
  const size_t open = line.find(" \"", at);
  if (open == std::string::npos) return false;
  // The name ends at the quote that a known continuation follows (a name may hold quotes itself).
  for (const char* next : {"\" killed by ", "\" team kill by ", "\" suicide.", "\" by the world.", "\"."}) {
    const size_t close = line.find(next, open + 2);
    if (close == std::string::npos) continue;
    out.name = line.substr(open + 2, close - open - 2);
    at = close + 1;
    return true;
  }
  return false;
}
}  // namespace

sSideDeaths CountSideDeaths(const std::string& log, const sFinalBoard& board, const std::vector<sBotFigures>& bots) {
  const auto sideOf = [&](const sNamedSlot& p) {
    for (const sFinalBoard::sSlot& s : board.slots)
      if (s.slot == p.slot && s.name == p.name && (s.team == 0 || s.team == 1)) return s.team;
    for (const sBotFigures& b : bots)
      if (b.name == p.name && (b.team == 0 || b.team == 1)) return b.team;
    return -1;
  };
  sSideDeaths out;
  for (const std::string& line : DeathLog(log)) {
    size_t at = std::strlen(DEATH_LINE) - std::strlen("slot ");
    sNamedSlot victim;
    if (!ReadNamedSlot(line, at, victim)) continue;
    const int side = sideOf(victim);
    if (side >= 0) ++out.deaths[side];
    const std::string rest = line.substr(at);
    if (StartsWith(rest, " suicide.")) {
      ++out.suicides;
      continue;
    }
    if (StartsWith(rest, " by the world.")) {
      ++out.world;
      continue;
    }
    for (const char* how : {" killed by ", " team kill by "})
      if (StartsWith(rest, how)) at += std::strlen(how);
    sNamedSlot killer;
    if (!ReadNamedSlot(line, at, killer)) continue;
    const int killerSide = sideOf(killer);
    if (side < 0 || killerSide < 0) {
      ++out.unplaced;
    } else if (killerSide == side) {
      if (killer.slot != victim.slot) ++out.teamKills[side];
    } else {
      ++out.kills[killerSide];
    }
  }
  return out;
}

int MissionAttacker(const std::string& log) {
  constexpr const char* MISSION_LINE = "---\tMission file ";
  int attacker = -1;
  for (const std::string& line : Lines(log)) {
    if (!StartsWith(line, MISSION_LINE)) continue;
    const size_t at = line.find(" objectives, attacker ");
    if (at != std::string::npos) attacker = std::atoi(line.c_str() + at + std::strlen(" objectives, attacker "));
  }
  return attacker == 0 || attacker == 1 ? attacker : -1;
}

int MatchWinner(const std::string& endReason, const sFinalBoard& board, int missionAttacker) {
  if (endReason.empty()) return MATCH_UNDECIDED;
  const bool mission = endReason == "Objectives" || endReason == "Mission timelimit";
  if (mission && missionAttacker != 0 && missionAttacker != 1) return MATCH_UNDECIDED;
  if (endReason == "Objectives") return missionAttacker;
  if (endReason == "Mission timelimit") return 1 - missionAttacker;
  if (!board.present) return MATCH_UNDECIDED;
  if (board.score[0] == board.score[1]) return MATCH_DRAW;
  return board.score[0] > board.score[1] ? 0 : 1;
}

bool EndedByObjective(const std::string& endReason) {
  return endReason == "Objectives" || endReason == "Domination";
}

}  // namespace test
