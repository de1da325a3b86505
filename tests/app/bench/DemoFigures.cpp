// The real program's figures on the demo content, read from its log while it runs (each line timed as it appears):
//   demo_figures startup [runs]   start to the front end's first frame, the logo skipped with Escape as a player
//                                 does (needs a display and xdotool)
//   demo_figures play [seconds] [bots]   a listen server with bots (5 unless given, at most 31) on the demo level at
//                                 800 x 600, the loading page's start key pressed and its player deployed: the
//                                 level's load (with the steps that took longest), the frame rate in play, logged
//                                 every second from the start key, and the processor time a frame took in play
//                                 (all the program's threads: a figure the machine's other load moves far less
//                                 than the rate), and the three slowest seconds with what their frames held
//                                 (needs a display and xdotool); DEMO_FIGURES_LOG names a file that keeps the
//                                 run's log
// DEMO_FIGURES_RUN names another run folder to start the program from (the built one unless given), so that two
// builds can be measured in alternating runs.
// Run under a display and the renderer to be measured, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24" env LIBGL_ALWAYS_SOFTWARE=1 taskset -c 0,1 build/bench/demo_figures play
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/ai/e2e/BotMatch.h"

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double GIVE_UP_SECONDS = 120;  // a run that shows nothing by then is stopped

const std::vector<std::string> WINDOW_800 = {"Adapter=dword:0",   "Width=dword:800", "Height=dword:600",
                                             "BitDepth=dword:32", "VSync=dword:0",   "Trilinear=dword:1",
                                             "Windowed=dword:1"};

// The log's lines with the time each was first seen, in seconds from the start of the run.
struct sTimedLine {
  double at;
  std::string text;
};

class cLogWatch {
 public:
  explicit cLogWatch(std::string path) : path(std::move(path)), start(Clock::now()) {}
  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
  void Poll() {
    const std::string text = test::ReadFile(path);
    const double now = Elapsed();
    while (read < text.size()) {
      const size_t end = text.find('\n', read);
      if (end == std::string::npos) break;
      lines.push_back({now, text.substr(read, end - read)});
      read = end + 1;
    }
  }
  // The time the first line starting with `prefix` appeared; negative when none did.
  double At(const char* prefix) const {
    for (const sTimedLine& l : lines)
      if (l.text.rfind(prefix, 0) == 0) return l.at;
    return -1;
  }
  std::vector<sTimedLine> lines;

 private:
  std::string path;
  Clock::time_point start;
  size_t read = 0;
};

// A player's key pressed every `everyMs` by one xdotool process for the run, stopped when it goes: a shell and
// an xdotool started for each press took a third of the two processors the measured program runs on.
class cKeyRepeater {
 public:
  cKeyRepeater(const char* key, int everyMs) {
    const std::string pidFile = dir.File("presser.pid");
    const std::string command = "xdotool key --repeat " + std::to_string(int(GIVE_UP_SECONDS * 1000) / everyMs) +
                                " --delay " + std::to_string(everyMs) + " " + key + " >/dev/null 2>&1 & echo $! > " +
                                pidFile;
    if (std::system(command.c_str()) == 0) pid = std::atoi(test::ReadFile(pidFile).c_str());
  }
  ~cKeyRepeater() { Stop(); }
  void Stop() {
    if (pid > 0) std::system(("kill " + std::to_string(pid) + " 2>/dev/null").c_str());
    pid = 0;
  }
  bool Started() const { return pid > 0; }

 private:
  test::cTempDir dir;
  int pid = 0;
};

// The processor time (user and system, all threads) of the program running in `folder`, in seconds; negative
// while none is found. The program is the process of that name whose working folder is the run's.
class cProgramClock {
 public:
  cProgramClock(std::string folder, std::string name) : folder(std::move(folder)), name(std::move(name)) {}
  double Seconds() {
    unsigned long long utime = 0, stime = 0;
    if (!Read(nullptr, &utime, &stime)) return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  }
  // The minor page faults the program has taken so far (all threads); negative while none is found.
  long long MinorFaults() {
    unsigned long long faults = 0;
    return Read(&faults, nullptr, nullptr) ? static_cast<long long>(faults) : -1;
  }

 private:
  bool Read(unsigned long long* minflt, unsigned long long* utime, unsigned long long* stime) {
    if (pid <= 0) pid = Find();
    if (pid <= 0) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name, which is in brackets and may hold spaces: state is the 3rd, minflt the 10th,
    // utime the 14th.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    unsigned long long faults = 0, user = 0, system = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %llu %*u %*u %*u %llu %llu", &faults,
                    &user, &system) != 3)
      return false;
    if (minflt) *minflt = faults;
    if (utime) *utime = user;
    if (stime) *stime = system;
    return true;
  }
  int Find() const {
    std::error_code error;
    const std::filesystem::path want = std::filesystem::weakly_canonical(folder, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string pidText = entry.path().filename().string();
      if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string comm = test::ReadFile(entry.path().string() + "/comm");
      while (!comm.empty() && comm.back() == '\n') comm.pop_back();
      if (comm != name) continue;
      std::error_code linkError;
      if (std::filesystem::read_symlink(entry.path() / "cwd", linkError) == want) return std::atoi(pidText.c_str());
    }
    return 0;
  }
  std::string folder, name;
  int pid = 0;
};

std::string RunFolder() {
  const char* other = std::getenv("DEMO_FIGURES_RUN");
  return other && *other ? other : RAVX_RUN_FOLDER;
}

int Number(const char* text, int most) {
  const int n = std::atoi(text);
  return n > 0 && n <= most ? n : 0;
}

// The front end draws its first frame once the profile manager's page is up; the screenshot of that frame is
// logged as it is saved.
int Startup(int runs) {
  std::vector<double> times;
  std::vector<long long> faultCounts;
  for (int i = 0; i < runs; ++i) {
    test::cTempDir dir;
    test::StageRunFolder(dir, RunFolder(), "Debug.ScreenShotAtFrame 1\n", WINDOW_800);
    cLogWatch watch(dir.File("debug.log"));
    cProgramClock clock(dir.Path(), "Ravx");
    double shown = -1;
    long long faults = -1;
    // A player skips the logo with Escape: pressed every 50 ms until the menu shows.
    cKeyRepeater escape("Escape", 50);
    const test::sRunUsage run = test::RunCommand(test::ProgramCommand(dir.Path(), "", false), [&] {
      // Read before the log, so that a count taken as the frame's line appears is one of that frame.
      const long long faultsNow = clock.MinorFaults();
      watch.Poll();
      shown = watch.At("---\tScreenshot: ");
      if (shown >= 0) escape.Stop();
      if (shown >= 0 && faults < 0) faults = faultsNow;
      return shown >= 0 || !escape.Started() || watch.Elapsed() > GIVE_UP_SECONDS;
    });
    watch.Poll();
    std::printf("run %d: first menu frame at %.3f s, %lld minor page faults by then (exit %d, %.2f s processor until "
                "stopped)\n",
                i + 1, shown, faults, run.exitCode, run.cpuSeconds);
    if (faults >= 0) faultCounts.push_back(faults);
    if (shown < 0) {
      std::printf("  no menu frame; the log's last lines:\n");
      for (size_t k = watch.lines.size() > 15 ? watch.lines.size() - 15 : 0; k < watch.lines.size(); ++k)
        std::printf("  %s\n", watch.lines[k].text.c_str());
      return 1;
    }
    times.push_back(shown);
    // Where the time went: the log's lines that took their time coming.
    for (size_t k = 1; k < watch.lines.size(); ++k)
      if (watch.lines[k].at - watch.lines[k - 1].at >= 0.1)
        std::printf("  %.3f s: %s (%.3f s after the line before)\n", watch.lines[k].at, watch.lines[k].text.c_str(),
                    watch.lines[k].at - watch.lines[k - 1].at);
  }
  std::sort(times.begin(), times.end());
  std::printf("start-up to the menu: best %.3f s, median %.3f s over %d runs\n", times.front(),
              times[times.size() / 2], runs);
  std::sort(faultCounts.begin(), faultCounts.end());
  if (!faultCounts.empty())
    std::printf("minor page faults to the menu: median %lld, fewest %lld\n", faultCounts[faultCounts.size() / 2],
                faultCounts.front());
  return 0;
}

int Play(int seconds, int bots) {
  test::cTempDir dir;
  // The player is deployed at once (team deathmatch), so the rate is that of the soldier's view in the level.
  test::StageRunFolder(dir, RunFolder(), "Debug.LogFrameRate 1000\nGamePlay.BotSeed 7\nDebug.AutoDeploy 1\n",
                       WINDOW_800);
  cLogWatch watch(dir.File("debug.log"));
  double ready = -1, started = -1;
  std::unique_ptr<cKeyRepeater> space;
  bool pressing = false;
  // The processor time between the first and the last frame-rate line in play, and the frames the lines after the
  // first one counted: read as each line appears, so that both span the same time.
  cProgramClock clock(dir.Path(), "Ravx");
  double cpuFirst = -1, cpuLast = -1;
  long frames = 0;
  size_t scanned = 0;
  // The player and the bots fill the sides up to bots + 1 players (the room made for more than the default 30).
  const std::string players = std::to_string(bots + 1);
  const test::sRunUsage run = test::RunCommand(
      test::ProgramCommand(dir.Path(),
                           "-profile Bench -server Srv -maps 0 -gamemode 2 -bots -minplayers " + players +
                               " -maxplayers " + players + " -teambalancing 5",
                           false),
      [&] {
        watch.Poll();
        if (ready < 0) ready = watch.At("---\tWorld ready.");
        if (started < 0) started = watch.At("---\tStart key taken.");
        // The loaded level waits on its loading page for a key, pressed as a player does until it is taken.
        if (ready >= 0 && started < 0 && !pressing) {
          space = std::make_unique<cKeyRepeater>("space", 200);
          pressing = true;
        }
        if (started >= 0 && space) space.reset();
        for (; started >= 0 && scanned < watch.lines.size(); ++scanned) {
          const sTimedLine& l = watch.lines[scanned];
          int counted = 0;
          if (l.at <= started || std::sscanf(l.text.c_str(), "---\tFrame rate: %*f fps (%d frames", &counted) != 1)
            continue;
          const double cpu = clock.Seconds();
          if (cpu < 0) continue;
          if (cpuFirst < 0) {
            cpuFirst = cpu;
          } else {
            cpuLast = cpu;
            frames += counted;
          }
        }
        return started >= 0 ? watch.Elapsed() - started > seconds : watch.Elapsed() > GIVE_UP_SECONDS;
      });
  watch.Poll();
  // The run's whole log, kept where DEMO_FIGURES_LOG names, to see what happened in the slowest seconds.
  if (const char* keep = std::getenv("DEMO_FIGURES_LOG"); keep && *keep) {
    std::error_code error;
    std::filesystem::copy_file(dir.File("debug.log"), keep, std::filesystem::copy_options::overwrite_existing, error);
  }
  const double login = watch.At("---\tLogin accepted.");
  const double upload = watch.At("---\tScene-tree uploading...");
  const double loaded = watch.At("---\tScene loaded.");
  std::printf("exit %d, %.1f s wall, %.1f s processor, %.1f MB resident at most\n", run.exitCode, run.wallSeconds,
              run.cpuSeconds, run.peakKb / 1024.0);
  if (started < 0) std::printf("the start key was not taken\n");
  std::printf("level load: login %.3f s, scene upload %.3f s, scene loaded %.3f s, world ready %.3f s: %.3f s from "
              "the login to the ready world\n",
              login, upload, loaded, ready, login >= 0 && ready >= 0 ? ready - login : -1.0);
  // Where the load's time went: the lines from the login to the ready world that took their time coming.
  for (size_t k = 1; login >= 0 && ready >= 0 && k < watch.lines.size(); ++k) {
    const sTimedLine& l = watch.lines[k];
    const double gap = l.at - watch.lines[k - 1].at;
    if (l.at > login && l.at <= ready && gap >= 0.03)
      std::printf("  %.3f s: %s (%.3f s after the line before)\n", l.at, l.text.c_str(), gap);
  }
  std::vector<double> rates;
  // Each second's rate with the line of what its frames held (logged just after it), to show what the slowest
  // seconds had on screen.
  std::vector<std::pair<double, std::string>> slowest;
  for (size_t k = 0; k < watch.lines.size(); ++k) {
    const sTimedLine& l = watch.lines[k];
    double fps = 0;
    if (!(l.at > started && started >= 0 && std::sscanf(l.text.c_str(), "---\tFrame rate: %lf fps", &fps) == 1))
      continue;
    rates.push_back(fps);
    const std::string contents = "---\tFrame contents: ";
    if (k + 1 < watch.lines.size() && watch.lines[k + 1].text.rfind(contents, 0) == 0)
      slowest.emplace_back(fps, watch.lines[k + 1].text.substr(contents.size()));
  }
  if (slowest.size() > 2) slowest.erase(slowest.begin());  // the settling second, as for the figure below
  std::sort(slowest.begin(), slowest.end());
  for (size_t k = 0; k < slowest.size() && k < 3; ++k)
    std::printf("slow second: %.1f fps: %s\n", slowest[k].first, slowest[k].second.c_str());
  if (cpuFirst >= 0 && cpuLast > cpuFirst && frames > 0)
    std::printf("processor time in play: %.1f ms a frame (%.2f s over %ld frames, all threads)\n",
                1000.0 * (cpuLast - cpuFirst) / double(frames), cpuLast - cpuFirst, frames);
  for (const sTimedLine& l : watch.lines)
    if (l.text.rfind("***", 0) == 0 || l.text.rfind("!!!", 0) == 0) std::printf("error line: %s\n", l.text.c_str());
  if (rates.empty()) {
    std::printf("no frame rate in play\n");
    return 1;
  }
  // The first second in play still settles (first textures, first bots); the rest is the figure.
  if (rates.size() > 2) rates.erase(rates.begin());
  std::sort(rates.begin(), rates.end());
  double sum = 0;
  for (const double r : rates) sum += r;
  std::printf("frame rate in play at 800 x 600: mean %.1f fps, lowest second %.1f, median %.1f, highest %.1f over %d "
              "seconds\n",
              sum / double(rates.size()), rates.front(), rates[rates.size() / 2], rates.back(), int(rates.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && !std::strcmp(argv[1], "startup")) return Startup(argc >= 3 ? std::max(1, Number(argv[2], 100)) : 5);
  if (argc >= 2 && !std::strcmp(argv[1], "play"))
    return Play(argc >= 3 ? std::max(1, Number(argv[2], 3600)) : 30, argc >= 4 ? std::max(1, Number(argv[3], 31)) : 5);
  std::fprintf(stderr, "usage: demo_figures startup [runs] | play [seconds] [bots]\n");
  return 2;
}
