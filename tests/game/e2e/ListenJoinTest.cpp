// A listen server and a second program joining it over 127.0.0.1, each in a run folder of its own, in one network
// namespace where the system allows it: a two-minute team deathmatch with bots on the real clock (two programs
// cannot share a stepped clock), and three short matches through two map changes, where a third program joins
// through the local-network browser on an X display. The joining programs start first, so neither order of start
// is assumed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/ai/e2e/BotMatch.h"
#include "tests/common/TestCommon.h"
#include "tests/common/X11Display.h"

namespace {

constexpr const char* HOST_ARGUMENTS =
    "-profile Host -server Srv -maps 0 -gamemode 2 -bots -minplayers 4 -teambalancing 5 -timelimit 2";
constexpr const char* GUEST_ARGUMENTS = "-profile Guest -join 127.0.0.1";
// Each program is stopped after this long, whatever it does: the match, its loading and the way out with room.
constexpr int KILL_AFTER_SECONDS = 420;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

// The last `count` lines of a program's log, each marked with its name.
void PrintTail(const char* name, const std::string& log, size_t count) {
  const std::vector<std::string> lines = Lines(log);
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
    std::printf("[ %-8s ] %s\n", name, lines[i].c_str());
}

// The last final board of a log: its "Game over:" line and the player lines after it.
std::vector<std::string> LastBoard(const std::string& log) {
  std::vector<std::string> board;
  for (const std::string& line : Lines(log)) {
    if (line.rfind("---\tGame over: ", 0) == 0)
      board = {line};
    else if (!board.empty() && line.rfind("---\tFinal score: ", 0) == 0)
      board.push_back(line);
  }
  return board;
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
}

// A program started from its menus on an X display: its folder, the display, and the file whose making starts the
// others (once it is on its way to the server, so that the first match is not over before it gets there).
struct sBrowserProgram {
  const test::cTempDir* dir;
  std::string display;
  std::string go;
};

// A script's line that runs a program in the background and writes its exit code into "rc" of its folder.
std::string InBackground(const test::cTempDir& dir, const std::string& launch) {
  return "(" + launch + "; echo $? >" + dir.File("rc") + ") &\n";
}

// The launch of the program staged in `dir` on an X display, as from a desktop.
std::string OnDisplay(const std::string& display, const test::cTempDir& dir, const std::string& limit) {
  return "unset SDL_VIDEODRIVER WAYLAND_DISPLAY; export DISPLAY=" + display + "; " +
         test::LaunchCommand(dir.Path(), "", false, limit);
}

std::string UntilFileExists(const std::string& path) { return "until [ -e " + path + " ]; do sleep 0.2; done\n"; }

// Runs the script's lines in a network of their own where the machine allows one, to their end.
void RunInOwnNetwork(const test::cTempDir& script, const std::string& lines) {
  const bool ownNamespace = test::OwnNetworkNamespace();
  test::WriteFile(script.File("run.sh"), (ownNamespace ? "ip link set lo up\n" : "") + lines + "wait\n");
  RunShell((ownNamespace ? "unshare -rn sh " : "sh ") + script.File("run.sh"));
}

// Starts the program on the display, when given, and once it says go, the joining program, then the host, each
// killed after `seconds`, and waits for all; each writes its exit code into "rc" of its folder.
void RunHostAndGuest(const test::cTempDir& host, const test::cTempDir& guest, const test::cTempDir& script, int seconds,
                     const sBrowserProgram* browser = nullptr) {
  const std::string limit = "timeout -s KILL " + std::to_string(seconds) + " ";
  std::string lines;
  if (browser)
    lines += InBackground(*browser->dir, OnDisplay(browser->display, *browser->dir, limit)) +
             UntilFileExists(browser->go);
  lines += InBackground(guest, test::LaunchCommand(guest.Path(), GUEST_ARGUMENTS, true, limit)) + "sleep 2\n" +
           InBackground(host, test::LaunchCommand(host.Path(), HOST_ARGUMENTS, true, limit));
  RunInOwnNetwork(script, lines);
}

TEST(ListenJoin, TeamMatchEndsByItsTimeLimitWithTheSameScoresOnBothMachines) {
  test::cTempDir host, guest, script;
  // Both end with their first match: the host at its end, the joined program (started from the command line) with
  // its session, which the host's end closes.
  const std::string settings = "Debug.QuitAfterGameOver 1\nDebug.AutoDeploy 1\nGamePlay.BotSeed 7\n";
  test::StageRunFolder(host, RAVX_RUN_FOLDER, settings, test::HEADLESS_DISPLAY);
  test::StageRunFolder(guest, RAVX_RUN_FOLDER, settings, test::HEADLESS_DISPLAY);
  RunHostAndGuest(host, guest, script, KILL_AFTER_SECONDS);

  const std::string hostLog = test::ReadFile(host.File("debug.log"));
  const std::string guestLog = test::ReadFile(guest.File("debug.log"));
  EXPECT_EQ(test::ReadFile(host.File("rc")), "0\n");
  EXPECT_EQ(test::ReadFile(guest.File("rc")), "0\n");

  // The guest joined: its client connected and the host's server took a second player beside its own.
  EXPECT_TRUE(Has(guestLog, "---\tcNetClient: connected to 127.0.0.1"));
  EXPECT_TRUE(Has(hostLog, "---\tcNetClient: own server."));
  // Both ended the match by its time limit.
  EXPECT_EQ(test::MatchEndReason(hostLog), "Timelimit");
  EXPECT_TRUE(Has(guestLog, "---\tGame over heard: reason 1,"));

  const std::vector<std::string> hostBoard = LastBoard(hostLog), guestBoard = LastBoard(guestLog);
  EXPECT_FALSE(hostBoard.empty());
  EXPECT_EQ(guestBoard, hostBoard);
  // The two players and the bots on both sides.
  EXPECT_GE(hostBoard.size(), 5u);
  int players = 0;
  for (const std::string& line : hostBoard) players += Has(line, "\"Host\"") + Has(line, "\"Guest\"");
  EXPECT_EQ(players, 2);
  // Both players stand still where they entered: the bots leave them alone there for their first seconds only, then
  // come for them once they have seen them, so somebody scores; the slower instrumented build's bots do not always
  // see them in the two minutes.
  int kills = 0;
  for (const std::string& line : hostBoard) {
    const size_t at = line.find(": score ");
    if (at != std::string::npos) kills += std::atoi(line.c_str() + at + 8);
  }
  if (!test::SANITIZED) EXPECT_GT(kills, 0) << "no one scored";
  // Neither refuses anything of the other.
  EXPECT_EQ(test::RefusalLines(guestLog), std::vector<std::string>{});
  EXPECT_EQ(test::RefusalLines(hostLog), std::vector<std::string>{});
  EXPECT_EQ(test::DeathsWithoutCause(hostLog), std::vector<std::string>{});

  for (const std::string& line : hostBoard) std::printf("[ board    ] %s\n", line.c_str() + 4);
  for (const std::string& line : Lines(guestLog))
    if (line.rfind("---\tcComm: session closed, ", 0) == 0) std::printf("[ client   ] %s\n", line.c_str() + 4);
  for (const std::string& line : test::ErrorLines(hostLog)) std::printf("[ host err ] %s\n", line.c_str());
  for (const std::string& line : test::ErrorLines(guestLog)) std::printf("[ guest err] %s\n", line.c_str());
  if (HasFailure()) {
    for (const test::cTempDir* dir : {&host, &guest})
      std::printf("[ report   ] %s\n", test::ReadFile(dir->File("Ravx.RPT")).c_str());
    for (const auto& [name, log] : {std::make_pair("host", &hostLog), std::make_pair("guest", &guestLog)})
      PrintTail(name, *log, 60);
  }
}

int CountOf(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// The "Game over:" lines of a log, in order.
std::vector<std::string> GameOverLines(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(log))
    if (line.rfind("---\tGame over: ", 0) == 0) out.push_back(line);
  return out;
}

// A player at the program on the display, run full screen: the game's 640 x 480 frame scaled up to the 1600 x 1200
// screen. Each action is made again until its effect shows (a click may go unseen on a loaded machine), never before
// the last one had its time to show; what was not reached is kept in `missing`.
class cMenuPlayer {
 public:
  cMenuPlayer(const std::string& display, const test::cTempDir& dir) : display(display), dir(dir) {}
  std::string missing;

  bool LogHas(const char* text) const { return Has(test::ReadFile(dir.File("debug.log")), text); }
  void Click(int x, int y) const { test::GameClickAt(display, x, y); }
  uint32_t Pixel(int x, int y) const {
    const test::sScreen screen = test::GrabScreen(display);
    return screen.width == 1600 ? screen.At(x * 5 / 2, y * 5 / 2) : 0u;
  }
  // The screen's pixels within `reach` frame pixels of a frame point that `match` takes.
  int PixelsNear(int x, int y, int reach, const std::function<bool(uint32_t)>& match) const {
    const test::sScreen screen = test::GrabScreen(display);
    if (screen.width != 1600) return 0;
    int n = 0;
    for (int sy = (y - reach) * 5 / 2; sy <= (y + reach) * 5 / 2; ++sy)
      for (int sx = (x - reach) * 5 / 2; sx <= (x + reach) * 5 / 2; ++sx) n += match(screen.At(sx, sy)) ? 1 : 0;
    return n;
  }
  bool Until(const char* what, std::chrono::seconds patience, const std::function<void()>& act,
             const std::function<bool()>& done) {
    if (test::WaitFor([&] { act(); return test::WaitFor(done, std::chrono::seconds(6)); }, patience)) return true;
    missing = what;
    return false;
  }
  // Escape past the logo, then a new profile ("New player") and Select, as a first start does.
  bool ToTheMainMenu() {
    using std::chrono::seconds;
    constexpr uint32_t PROFILE_PANEL = 0x303B51;  // the profile manager's panel below the frame's centre
    auto profilePage = [&] {
      const uint32_t p = Pixel(320, 264);
      int worst = 0;
      for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((PROFILE_PANEL >> shift) & 0xFF)));
      return worst < 8;
    };
    return Until("the game's start", seconds(120), [] {}, [&] { return LogHas("Start the game"); }) &&
           Until("the profile page", seconds(180), [&] { test::Xdotool(display, "key Escape"); }, profilePage) &&
           Until("the new profile", seconds(90),
                 [&] {
                   Click(205, 342);  // New profile
                   Click(253, 273);  // its box's OK
                 },
                 [&] { return std::filesystem::exists(dir.File("profiles/New player.pro")); }) &&
           Until("the main menu", seconds(60), [&] { Click(320, 377); },  // Select
                 [&] { return LogHas("---\tLoading Profile: profiles\\New player.pro"); });
  }

 private:
  std::string display;
  const test::cTempDir& dir;
};

// The program on the display, from its first screen to the server's level, as a player gets there: past the logo
// and a new profile, then the mouse: Multiplayer, Local network games, the server's row and Join. `listed` is called
// once the browser is open (the server may start then); the row is looked for once `serving` holds, however long
// the server's start took on a loaded machine. False, with what was not reached, on the way.
bool JoinThroughTheBrowser(const std::string& display, const test::cTempDir& dir, const std::function<void()>& listed,
                           const std::function<bool()>& serving, std::chrono::seconds serverPatience,
                           std::string* missing) {
  using std::chrono::seconds;
  cMenuPlayer player(display, dir);
  const bool reached =
      player.ToTheMainMenu() &&
      // Multiplayer, then Local network games, which lies where Multiplayer's second click would fall.
      player.Until("the browser", seconds(90),
                   [&] {
                     player.Click(320, 200);
                     player.Click(320, 207);
                   },
                   [&] { return player.LogHas("---\tcComm: session started."); });
  if (!reached) {
    *missing = player.missing;
    return false;
  }
  listed();
  // The server's row once listed (Refresh asks again), until its selection bar shows; then Join until the login.
  int tries = 0;
  const bool joined =
      player.Until("the server's start", serverPatience, [] {}, serving) &&
      player.Until("the server's row", seconds(150),
                   [&] {
                     if (++tries % 4 == 0) player.Click(153, 428);  // Refresh
                     player.Click(130, 84);  // the first row's middle
                   },
                   [&] { return (player.Pixel(400, 84) & 0xFF) > 0xA0; }) &&
      player.Until("the login", seconds(90), [&] { player.Click(320, 428); },  // Join
                   [&] { return player.LogHas("---\tcNetClient: DirectConnect"); }) &&
      player.Until("the login's answer", seconds(60), [] {}, [&] { return player.LogHas("---\tLogin accepted. "); });
  *missing = player.missing;
  return joined;
}

// Three short matches of the map cycle, with two map changes between them: the players joined by address and through
// the browser load each map and play on, and all three machines end every match with the same team scores.
TEST(ListenJoin, TheJoinedPlayersGoOnThroughTwoMapChanges) {
  const std::string tool = test::MissingX11Tool();
  if (!tool.empty()) GTEST_SKIP() << tool << " is not installed";
  constexpr int MATCHES = 3;
  // Three matches of 75 s, their end screens and loads, with room: a machine with every core busy took over 400 s.
  // The browser's player, who joins through the menus, is then in play well before the first match ends.
  constexpr int LIMIT_SECONDS = 900;
  test::cXvfb xvfb(1600, 1200);
  ASSERT_FALSE(xvfb.Name().empty()) << "Xvfb did not start";
  test::cTempDir host, guest, browser, script;
  // The host ends with its third match, and the guest with its session; the browser's player, back on the menus,
  // is closed after the host.
  const std::string settings = "Debug.AutoDeploy 1\nGamePlay.BotSeed 7\nDebug.MatchTimeLimitSeconds 75\n"
                               "Debug.QuitAfterGameOver " + std::to_string(MATCHES) + "\n";
  test::StageRunFolder(host, RAVX_RUN_FOLDER, settings, test::HEADLESS_DISPLAY);
  test::StageRunFolder(guest, RAVX_RUN_FOLDER, settings, test::HEADLESS_DISPLAY);
  test::StageRunFolder(browser, RAVX_RUN_FOLDER, settings,
                       {"Adapter=dword:0", "Width=dword:640", "Height=dword:480", "BitDepth=dword:32", "VSync=dword:0",
                        "Trilinear=dword:1"});
  const sBrowserProgram program{&browser, xvfb.Name(), script.File("go")};
  std::thread run([&] { RunHostAndGuest(host, guest, script, LIMIT_SECONDS, &program); });
  std::string missing;
  auto go = [&] { test::WriteFile(program.go, ""); };
  const auto serving = [&] { return Has(test::ReadFile(host.File("debug.log")), "---\tWorld ready."); };
  const bool joined =
      JoinThroughTheBrowser(xvfb.Name(), browser, go, serving, std::chrono::seconds(LIMIT_SECONDS), &missing);
  if (!std::filesystem::exists(program.go)) go();
  test::WaitFor([&] { return std::filesystem::exists(host.File("rc")); }, std::chrono::seconds(LIMIT_SECONDS));
  const int browserProcess = test::ProgramProcess(browser.Path());
  if (browserProcess > 0) kill(browserProcess, SIGTERM);
  run.join();
  if (!joined) PrintTail("browser", test::ReadFile(browser.File("debug.log")), 40);
  ASSERT_TRUE(joined) << "the browser's player did not reach " << missing;

  const std::string hostLog = test::ReadFile(host.File("debug.log"));
  const std::string guestLog = test::ReadFile(guest.File("debug.log"));
  const std::string browserLog = test::ReadFile(browser.File("debug.log"));
  const std::vector<std::string> hostEnds = GameOverLines(hostLog);
  ASSERT_FALSE(hostEnds.empty());
  EXPECT_EQ(test::ReadFile(host.File("rc")), "0\n");
  EXPECT_EQ(test::ReadFile(guest.File("rc")), "0\n")
      << "guest's crash report:\n" << test::ReadFile(guest.File("Ravx.RPT"));
  EXPECT_EQ(CountOf(hostLog, "---\tNext Level: "), MATCHES - 1);
  for (const auto& [name, log] : {std::make_pair("guest", &guestLog), std::make_pair("browser", &browserLog)}) {
    // Every end reached the player, the last with the host's scores and both joined players on its board.
    EXPECT_EQ(CountOf(*log, "---\tGame over heard: "), MATCHES) << name;
    EXPECT_TRUE(Has(*log, hostEnds.back())) << name << ": " << hostEnds.back();
    const std::vector<std::string> board = LastBoard(*log);
    EXPECT_EQ(board, LastBoard(hostLog)) << name;
    for (const char* player : {"\"Guest\"", "\"New player\""})
      EXPECT_EQ(std::count_if(board.begin(), board.end(), [&](const std::string& l) { return Has(l, player); }), 1)
          << name << " " << player;
    // It logged in to each map, its own login and the two changes, and had soldiers made in each.
    EXPECT_EQ(CountOf(*log, "---\tLogin accepted. "), MATCHES) << name;
    const size_t lastLogin = log->rfind("---\tLogin accepted. ");
    EXPECT_NE(log->find("---\tCreate Soldier ", lastLogin), std::string::npos) << name;
    // A client all along: never its own server, never the one to change the map.
    EXPECT_FALSE(Has(*log, "---\tcNetClient: own server.")) << name;
    EXPECT_FALSE(Has(*log, "---\tNext Level: ")) << name;
    EXPECT_EQ(test::RefusalLines(*log), std::vector<std::string>{}) << name;
  }
  EXPECT_EQ(test::RefusalLines(hostLog), std::vector<std::string>{});
  // Every death of the three matches was logged with its cause.
  EXPECT_GT(test::DeathLines(hostLog), 0);
  EXPECT_EQ(test::DeathsWithoutCause(hostLog), std::vector<std::string>{});
  if (HasFailure()) {
    for (const auto& [name, log] : {std::make_pair("host", &hostLog), std::make_pair("guest", &guestLog),
                                    std::make_pair("browser", &browserLog)})
      PrintTail(name, *log, 80);
  }
}

// The host page set to a dedicated server and started: the program starts itself again without a window, with the
// page's settings, and quits; a player joins that server by its address and logs in.
TEST(ListenJoin, TheHostPageStartsADedicatedServerAsAHeadlessProgramThatAPlayerJoins) {
  using std::chrono::seconds;
  const std::string tool = test::MissingX11Tool();
  if (!tool.empty()) GTEST_SKIP() << tool << " is not installed";
  constexpr int LIMIT_SECONDS = 600;
  test::cXvfb xvfb(1600, 1200);
  ASSERT_FALSE(xvfb.Name().empty()) << "Xvfb did not start";
  test::cTempDir menu, guest, script;
  test::StageRunFolder(menu, RAVX_RUN_FOLDER, "",
                       {"Adapter=dword:0", "Width=dword:640", "Height=dword:480", "BitDepth=dword:32", "VSync=dword:0",
                        "Trilinear=dword:1"});
  test::StageRunFolder(guest, RAVX_RUN_FOLDER, "", test::HEADLESS_DISPLAY);
  const std::string go = script.File("go"), limit = "timeout -s KILL " + std::to_string(LIMIT_SECONDS) + " ";
  std::thread run([&] {
    RunInOwnNetwork(script, InBackground(menu, OnDisplay(xvfb.Name(), menu, limit)) + UntilFileExists(go) +
                                InBackground(guest, test::LaunchCommand(guest.Path(), "-profile Guest -join 127.0.0.1:60005",
                                                                        true, limit)));
  });
  // The server outlives the menu's program under no time limit of the script's: whatever happens, it ends here.
  const auto server = [&] { return test::ProgramProcess(menu.Path()); };
  const auto stopServer = [&](int signal) {
    if (const int pid = server(); pid > 0) kill(pid, signal);
  };

  cMenuPlayer player(xvfb.Name(), menu);
  auto checked = [](uint32_t p) { return ((p >> 8) & 0xFF) > 0xC0 && (p >> 16) < 0xA0 && (p & 0xFF) < 0xA0; };
  const bool started =
      player.ToTheMainMenu() &&
      // Multiplayer, until the main menu's buttons are gone (Create game lies where Single player does), then
      // Create game.
      player.Until("the multiplayer page", seconds(90), [&] { player.Click(320, 200); },
                   [&] {
                     const uint32_t p = player.Pixel(240, 264);  // the main menu's Credits button, blue
                     return (p & 0xFF) < 0x60 && (p >> 16) < 0x30;
                   }) &&
      player.Until("the host page", seconds(90), [&] { player.Click(320, 174); },
                   [&] {
                     const uint32_t p = player.Pixel(53, 250);  // a new profile's game mode: Domination
                     return (p >> 16) > 0xD0 && ((p >> 8) & 0xFF) < 0x80;
                   }) &&
      // The box, then the pointer off it, whose picture would hide the check mark.
      player.Until("the dedicated server's box", seconds(60),
                   [&] {
                     player.Click(54, 384);
                     test::Xdotool(xvfb.Name(), "mousemove_relative 0 200");
                   },
                   [&] { return player.PixelsNear(54, 384, 7, checked) > 10; }) &&
      // Start local game: the menu's program says it started the server (the server's log takes its place).
      player.Until("the start", seconds(60), [&] { player.Click(154, 438); },
                   [&] { return player.LogHas("Dedicated server started"); });
  const bool quit = started && test::WaitFor([&] { return std::filesystem::exists(menu.File("rc")); }, seconds(60));
  // The server keeps a log of its own beside the menu's.
  const auto serverHas = [&](const char* text) { return Has(test::ReadFile(menu.File("dedicated.log")), text); };
  const bool serving = quit && test::WaitFor([&] { return serverHas("---\tWorld ready."); }, seconds(120));
  const int pid = server();
  const std::string commandLine = pid > 0 ? test::ReadFile("/proc/" + std::to_string(pid) + "/cmdline") : "";
  const std::string maps = pid > 0 ? test::ReadFile("/proc/" + std::to_string(pid) + "/maps") : "";
  test::WriteFile(go, "");
  const bool joined = serving && test::WaitFor(
                                     [&] {
                                       return Has(test::ReadFile(guest.File("debug.log")), "---\tLogin accepted. ") &&
                                              serverHas(", 1 players (0 bots)");
                                     },
                                     seconds(120));
  // Stopped from its terminal, the server closes the session, which ends the joined program too.
  stopServer(SIGTERM);
  test::WaitFor([&] { return std::filesystem::exists(guest.File("rc")) && server() < 0; }, seconds(60));
  stopServer(SIGKILL);
  run.join();

  const std::string menuLog = test::ReadFile(menu.File("debug.log"));
  const std::string serverLog = test::ReadFile(menu.File("dedicated.log"));
  const std::string guestLog = test::ReadFile(guest.File("debug.log"));
  if (!started) PrintTail("menu", menuLog, 40);
  ASSERT_TRUE(started) << "the menu's player did not reach " << player.missing;
  EXPECT_TRUE(quit) << "the menu's program runs on";
  EXPECT_EQ(test::ReadFile(menu.File("rc")), "0\n");
  // The menu's log is the player's to the end: the server wrote none of its lines there.
  EXPECT_TRUE(Has(menuLog, "---\tDedicated server started as its own program:"));
  EXPECT_TRUE(Has(menuLog, "-------------------< End >"));
  EXPECT_FALSE(Has(menuLog, "---\tWorld ready."));
  ASSERT_TRUE(serving) << "no server runs in the menu's folder";
  // The page's settings on the server's command line: the new profile, its first map, Domination, no bots.
  std::string arguments = commandLine;
  std::replace(arguments.begin(), arguments.end(), '\0', ' ');
  for (const char* part : {" -profile New player ", " -maps 0 ", " -dedicated ", " -gamemode 0 ", " -log dedicated.log"})
    EXPECT_TRUE(Has(arguments, part)) << arguments;
  EXPECT_FALSE(Has(arguments, " -bots ")) << arguments;
  // Without a window or a sound device, though the menu's program ran on the display.
  EXPECT_TRUE(Has(serverLog, "---\tDevice: Headless device\n"));
  EXPECT_TRUE(Has(serverLog, "---\tFMOD no sound: dedicated server\n"));
  for (const char* library : {"_dri.so", "libLLVM", "libGLX_mesa"}) EXPECT_FALSE(Has(maps, library)) << library;
  EXPECT_TRUE(joined) << "the player's login did not reach the server";
  EXPECT_TRUE(Has(guestLog, "---\tcNetClient: connected to 127.0.0.1"));
  EXPECT_FALSE(Has(guestLog, "---\tcNetClient: own server."));
  EXPECT_EQ(test::ReadFile(guest.File("rc")), "0\n");
  EXPECT_EQ(test::RefusalLines(serverLog), std::vector<std::string>{});
  EXPECT_EQ(test::RefusalLines(guestLog), std::vector<std::string>{});
  if (HasFailure())
    for (const auto& [name, log] : {std::make_pair("menu", &menuLog), std::make_pair("server", &serverLog),
                                    std::make_pair("guest", &guestLog)})
      PrintTail(name, *log, 60);
}

}  // namespace
