// Bot-only matches of the real program: a dedicated server started from the command line as the front end would
// start it, in a staged folder, on a stepped clock, ending with its first match; and the figures read back from
// its log. The headless match test and the bot bench share it.
#pragma once
#include <string>
#include <vector>

namespace test {

class cTempDir;

constexpr int BOT_MATCH_DOMINATION = 0;
constexpr int BOT_MATCH_MISSION = 1;
constexpr int BOT_MATCH_TDM = 2;

struct sBotMatchSetup {
  int gameMode = BOT_MATCH_TDM;
  int minutes = 2;  // the time limit (a mission keeps its own)
  int botsPerSide = 3;
  int skill = 1;
  unsigned seed = 7;
  int stepMs = 20;     // game time per main-loop pass: a machine drawing 50 frames a second
  int runSeconds = 0;  // game time after which the run stops whatever the match does (0: the limit and a margin)
  std::string plugin;  // a plug-in library to play with instead of the run folder's "Ai.so"
};

// One bot's line of the plug-in's match summary.
struct sBotFigures {
  std::string name;
  int team = -1;
  int kills = 0, deaths = 0, captures = 0, vehicles = 0;
  float driven = 0;   // metres
  float stuck = 0;    // seconds
  float longest = 0;  // seconds
  int respawnMs = 0;  // the longest wait for a soldier after a respawn chance
};

// The summary's closing line.
struct sBotTotals {
  bool present = false;
  int bots = 0, kills = 0;
  float seconds = 0;
  float graphMs = 0;  // the time the waypoint graph took to build
  int points = 0, links = 0;
};

struct sBotMatch {
  int exitCode = -1;
  double wallSeconds = 0;
  std::string log, err;
  std::string end;  // the reason of the game's "End of game: <reason>." line; empty when the match never ended
  std::vector<sBotFigures> bots;
  sBotTotals totals;
  std::vector<std::string> errors;  // the log's error lines but the known ones (ErrorLines)
};

// The program's arguments and the staged Autoexec.cfg of a match.
std::string BotMatchArguments(const sBotMatchSetup& setup);
std::string BotMatchAutoexec(const sBotMatchSetup& setup);

// Makes `dir` a run folder of a match from `runFolder` (the build's run folder): the program, packs and loose
// folders a match reads, the shipped settings followed by `autoexecLines`, and a listing file that lists the game
// nowhere and searches the loopback range only.
void StageMatchFolder(const cTempDir& dir, const std::string& runFolder, const std::string& autoexecLines);
// The shell command that runs the staged program in `folder` headless with `arguments`, its output in out.txt and
// err.txt there; `runner` ("timeout 60 ", ...) goes before the program.
std::string HeadlessCommand(const std::string& folder, const std::string& arguments, const std::string& runner = "");
// Whether runs can have a network namespace of their own (`unshare -rn`) with only the loopback device.
bool OwnNetworkNamespace();

// Stages a folder from `runFolder` (the build's run folder), plays the match there and reads its log.
sBotMatch PlayBotMatch(const std::string& runFolder, const sBotMatchSetup& setup);

// Readers of a log. The figures are those of the last summary the log holds (each game's plug-in writes its own at
// its release).
std::vector<sBotFigures> ParseBotFigures(const std::string& log);
sBotTotals ParseBotTotals(const std::string& log);
std::string MatchEndReason(const std::string& log);
// The log's error lines ("!!!", "***").
std::vector<std::string> ErrorLines(const std::string& log);

}  // namespace test
