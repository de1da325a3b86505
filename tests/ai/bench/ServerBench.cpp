// Runs the real dedicated server with bots on the machine's own clock, as it runs for players, and prints what it
// costs: its share of one core over a measured stretch of play (after the level has loaded and the bots have
// spawned) and its largest resident size, both read from /proc, with the machine's load beside them. The stepped
// bench (ai_bot_bench) runs as fast as the machine allows, which says how much work a game second is, not how much
// of a core the server takes while it waits for time to pass.
// With --instructions the same match runs on the stepped clock under callgrind instead, twice (to the end of the
// warm-up, and N seconds further), and the difference says how many instructions a second of play costs: a figure
// that the machine's load does not move, for comparing one build with another. The profiles are kept in the working
// folder as callgrind-server-warmup.out and callgrind-server.out: one taken from the other per function gives the
// cost of play alone, without the start and the level load.
// --run plays another run folder than the build's (a copy of another build's, for paired runs at the same moment).
//   ai_server_bench [--seconds N] [--warmup N] [--bots N] [--mode N] [--skill N] [--instructions] [--run FOLDER]
//                   [seed]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/ai/e2e/BotMatch.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int MAX_WAIT_FOR_START_S = 120;  // a level load on a loaded machine, with margin

int Number(const char* text) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (!*text || *end || n < 0 || n > 100000) {
    std::fprintf(stderr, "ai_server_bench: \"%s\" is no number\n", text);
    std::exit(2);
  }
  return int(n);
}

// User and system time of a process in clock ticks (fields 14 and 15 of its stat line), or -1.
long long ProcessTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  const size_t close = line.rfind(')');  // the name may hold blanks
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

// A "Key:  N kB" line of /proc/<pid>/status, in kB, or -1.
long StatusKb(int pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

// Plays the match on the stepped clock under callgrind for `gameSeconds` of game time from the start (the level load
// included) and gives the instructions it counted, or -1.
long long CountedInstructions(test::sBotMatchSetup setup, const std::string& runFolder, int gameSeconds,
                              const std::string& keepAs) {
  setup.realClock = false;
  setup.runSeconds = gameSeconds;
  test::cTempDir dir;
  test::StageRunFolder(dir, runFolder, test::BotMatchAutoexec(setup), test::HEADLESS_DISPLAY);
  const std::string out = dir.File("callgrind.out");
  const std::string runner = "valgrind --tool=callgrind --callgrind-out-file=" + out + " ";
  std::string command = test::LaunchCommand(dir.Path(), test::BotMatchArguments(setup), true, runner, true);
  if (test::OwnNetworkNamespace()) command = "exec unshare -rn sh -c 'ip link set lo up && " + command + "'";
  const test::sRunUsage run = test::RunCommand(command);
  if (run.exitCode != 0) std::fprintf(stderr, "ai_server_bench: the counted run ended with %d\n", run.exitCode);
  std::ifstream in(out);
  long long total = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("summary: ", 0) == 0 || line.rfind("totals: ", 0) == 0) total = std::atoll(line.c_str() + 8);
  }
  if (!keepAs.empty() && total > 0) {
    std::ifstream from(out, std::ios::binary);
    std::ofstream to(keepAs, std::ios::binary);
    to << from.rdbuf();
  }
  return total;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60, warmup = 10;
  bool instructions = false;
  std::string runFolder = RAVX_RUN_FOLDER;
  test::sBotMatchSetup setup;
  setup.realClock = true;
  setup.botsPerSide = 16;
  setup.minutes = 30;  // longer than any run: the match never ends while it is measured
  setup.seed = 1;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--seconds") && hasValue)
      seconds = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--warmup") && hasValue)
      warmup = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--bots") && hasValue)
      setup.botsPerSide = (Number(argv[++i]) + 1) / 2;
    else if (!std::strcmp(argv[i], "--mode") && hasValue)
      setup.gameMode = Number(argv[++i]) % 3;
    else if (!std::strcmp(argv[i], "--skill") && hasValue)
      setup.skill = Number(argv[++i]);
    else if (!std::strcmp(argv[i], "--run") && hasValue)
      runFolder = argv[++i];
    else if (!std::strcmp(argv[i], "--instructions"))
      instructions = true;
    else
      setup.seed = unsigned(Number(argv[i]));
  }
  if (setup.botsPerSide < 1 || setup.botsPerSide > 16) {
    std::fprintf(stderr, "ai_server_bench: 2 to 32 bots\n");
    return 2;
  }

  if (instructions) {
    // The warm-up here also covers the level load and the bots' arrival, which both runs share.
    const std::filesystem::path here = std::filesystem::current_path();
    const std::string warmupKept = (here / "callgrind-server-warmup.out").string();
    const long long before = CountedInstructions(setup, runFolder, warmup, warmupKept);
    const std::string kept = (here / "callgrind-server.out").string();
    const long long after = CountedInstructions(setup, runFolder, warmup + seconds, kept);
    if (before <= 0 || after <= before || seconds <= 0) {
      std::printf("ai_server_bench: callgrind counted nothing usable (%lld, %lld)\n", before, after);
      return 1;
    }
    std::printf("dedicated server, stepped clock under callgrind, %d bots, seed %u, game mode %d\n",
                2 * setup.botsPerSide, setup.seed, setup.gameMode);
    std::printf("  instructions: %lld to %d s of game time, %lld to %d s: %.1f M a second of play\n", before,
                warmup, after, warmup + seconds, double(after - before) / seconds / 1e6);
    return 0;
  }

  test::cTempDir dir;
  test::StageRunFolder(dir, runFolder, test::BotMatchAutoexec(setup), test::HEADLESS_DISPLAY);
  const long tick = sysconf(_SC_CLK_TCK);
  const Clock::time_point launched = Clock::now();
  int pid = -1;
  bool started = false, failed = false;
  Clock::time_point from{};
  long long ticksFrom = 0, ticksTo = 0;
  long peakKb = -1, residentKb = -1;
  std::string loadFrom, loadTo;
  double measured = 0;
  const auto watch = [&]() -> bool {
    const Clock::time_point now = Clock::now();
    if (pid < 0) pid = test::ProgramProcess(dir.Path());
    if (!started) {
      if (pid > 0 && test::ReadFile(dir.File("debug.log")).find("Dedicated server started") != std::string::npos) {
        started = true;
        from = now + std::chrono::seconds(warmup);
      } else if (now - launched > std::chrono::seconds(MAX_WAIT_FOR_START_S)) {
        failed = true;
        return true;
      }
      return false;
    }
    if (now < from) return false;
    if (!ticksFrom) {
      ticksFrom = ProcessTicks(pid);
      loadFrom = LoadAverage();
      from = now;
      return ticksFrom < 0 && (failed = true);
    }
    if (now - from < std::chrono::seconds(seconds)) return false;
    ticksTo = ProcessTicks(pid);
    peakKb = StatusKb(pid, "VmHWM:");
    residentKb = StatusKb(pid, "VmRSS:");
    loadTo = LoadAverage();
    measured = std::chrono::duration<double>(now - from).count();
    return true;
  };
  const test::sRunUsage run =
      test::RunCommand(test::ProgramCommand(dir.Path(), test::BotMatchArguments(setup), true, true), watch);
  if (failed || ticksTo <= 0 || measured <= 0) {
    std::printf("ai_server_bench: the server did not run to the measurement (exit %d)\n", run.exitCode);
    for (const std::string& line : test::ErrorLines(test::ReadFile(dir.File("debug.log"))))
      std::printf("  error line: %s\n", line.c_str());
    std::fflush(stdout);
    return 1;
  }
  const double cpu = double(ticksTo - ticksFrom) / double(tick);
  std::printf("dedicated server, real clock, %d bots, seed %u, game mode %d\n", 2 * setup.botsPerSide, setup.seed,
              setup.gameMode);
  std::printf("  processor: %.2f s over %.1f s of play = %.2f %% of one core\n", cpu, measured,
              100.0 * cpu / measured);
  std::printf("  resident: %.1f MB at most (VmHWM), %.1f MB at the end\n", peakKb / 1024.0, residentKb / 1024.0);
  std::printf("  load (/proc/loadavg): %s at the start, %s at the end\n", loadFrom.c_str(), loadTo.c_str());
  const std::string log = test::ReadFile(dir.File("debug.log"));
  const size_t errors = test::ErrorLines(log).size();
  if (errors) std::printf("  error lines in the log: %zu\n", errors);
  return 0;
}
