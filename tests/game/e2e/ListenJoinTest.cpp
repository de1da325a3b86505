// A listen server and a second program joining it over 127.0.0.1, each in a run folder of its own, in one network
// namespace where the system allows it: a two-minute team deathmatch with bots on the real clock (two programs
// cannot share a stepped clock), and three short matches through two map changes. The joining program starts
// first, so neither order of start is assumed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ai/e2e/BotMatch.h"
#include "tests/common/TestCommon.h"

namespace {

constexpr const char* HOST_ARGUMENTS =
    "-profile Host -server Srv -maps 0 -gamemode 2 -bots -minplayers 4 -teambalancing 5 -timelimit 2";
constexpr const char* GUEST_ARGUMENTS = "-profile Guest -join 127.0.0.1";
// Each program is stopped after this long, whatever it does: the match, its loading and the way out with room.
constexpr int KILL_AFTER_SECONDS = 270;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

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

// Starts the joining program, then the host, each killed after `seconds`, in a network of their own where the
// machine allows one, and waits for both; each writes its exit code into "rc" of its folder.
void RunHostAndGuest(const test::cTempDir& host, const test::cTempDir& guest, const test::cTempDir& script, int seconds) {
  const std::string limit = "timeout -s KILL " + std::to_string(seconds) + " ";
  const bool ownNamespace = test::OwnNetworkNamespace();
  test::WriteFile(script.File("run.sh"),
                  std::string(ownNamespace ? "ip link set lo up\n" : "") + "(" +
                      test::LaunchCommand(guest.Path(), GUEST_ARGUMENTS, true, limit) + "; echo $? >" + guest.File("rc") +
                      ") &\nsleep 2\n(" + test::LaunchCommand(host.Path(), HOST_ARGUMENTS, true, limit) + "; echo $? >" +
                      host.File("rc") + ") &\nwait\n");
  RunShell((ownNamespace ? "unshare -rn sh " : "sh ") + script.File("run.sh"));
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
  int kills = 0;
  for (const std::string& line : hostBoard) {
    const size_t at = line.find(": score ");
    if (at != std::string::npos) kills += std::atoi(line.c_str() + at + 8);
  }
  EXPECT_GT(kills, 0) << "no one scored";
  // Neither refuses anything of the other.
  EXPECT_EQ(test::RefusalLines(guestLog), std::vector<std::string>{});
  EXPECT_EQ(test::RefusalLines(hostLog), std::vector<std::string>{});

  for (const std::string& line : hostBoard) std::printf("[ board    ] %s\n", line.c_str() + 4);
  for (const std::string& line : Lines(guestLog))
    if (line.rfind("---\tcComm: session closed, ", 0) == 0) std::printf("[ client   ] %s\n", line.c_str() + 4);
  for (const std::string& line : test::ErrorLines(hostLog)) std::printf("[ host err ] %s\n", line.c_str());
  for (const std::string& line : test::ErrorLines(guestLog)) std::printf("[ guest err] %s\n", line.c_str());
  if (HasFailure()) {
    for (const test::cTempDir* dir : {&host, &guest})
      std::printf("[ report   ] %s\n", test::ReadFile(dir->File("Ravx.RPT")).c_str());
    for (const auto& [name, log] : {std::make_pair("host", &hostLog), std::make_pair("guest", &guestLog)}) {
      const std::vector<std::string> lines = Lines(*log);
      for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
        std::printf("[ %-8s ] %s\n", name, lines[i].c_str());
    }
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

// Three short matches of the map cycle, with two map changes between them: the joined player loads each map and
// plays on, and both machines end every match with the same team scores.
TEST(ListenJoin, TheJoinedPlayerGoesOnThroughTwoMapChanges) {
  constexpr int MATCHES = 3;
  constexpr int LIMIT_SECONDS = 420;  // three matches of 30 s, their end screens and loads, with room
  test::cTempDir host, guest, script;
  // The host ends with its third match, and the guest with its session.
  const std::string settings = "Debug.AutoDeploy 1\nGamePlay.BotSeed 7\nDebug.MatchTimeLimitSeconds 30\n"
                               "Debug.QuitAfterGameOver " + std::to_string(MATCHES) + "\n";
  test::StageRunFolder(host, RAVX_RUN_FOLDER, settings, test::HEADLESS_DISPLAY);
  test::StageRunFolder(guest, RAVX_RUN_FOLDER, settings, test::HEADLESS_DISPLAY);
  RunHostAndGuest(host, guest, script, LIMIT_SECONDS);

  const std::string hostLog = test::ReadFile(host.File("debug.log"));
  const std::string guestLog = test::ReadFile(guest.File("debug.log"));
  const std::vector<std::string> hostEnds = GameOverLines(hostLog);
  ASSERT_FALSE(hostEnds.empty());
  // Every end reached the guest, the last with the host's scores.
  EXPECT_EQ(CountOf(guestLog, "---\tGame over heard: "), MATCHES);
  EXPECT_TRUE(Has(guestLog, hostEnds.back())) << hostEnds.back();
  // The guest logged in to each map and had soldiers made in each.
  EXPECT_GE(CountOf(guestLog, "---\tLogin accepted. "), MATCHES);
  const size_t lastLogin = guestLog.rfind("---\tLogin accepted. ");
  EXPECT_NE(guestLog.find("---\tCreate Soldier ", lastLogin), std::string::npos);
  EXPECT_EQ(test::ReadFile(host.File("rc")), "0\n");
  EXPECT_EQ(test::ReadFile(guest.File("rc")), "0\n");
  EXPECT_EQ(CountOf(hostLog, "---\tNext Level: "), MATCHES - 1);
  EXPECT_EQ(test::RefusalLines(guestLog), std::vector<std::string>{});
  EXPECT_EQ(test::RefusalLines(hostLog), std::vector<std::string>{});
  if (HasFailure()) {
    for (const auto& [name, log] : {std::make_pair("host", &hostLog), std::make_pair("guest", &guestLog)}) {
      const std::vector<std::string> lines = Lines(*log);
      for (size_t i = lines.size() > 80 ? lines.size() - 80 : 0; i < lines.size(); ++i)
        std::printf("[ %-8s ] %s\n", name, lines[i].c_str());
    }
  }
}

}  // namespace
