// Bot-only matches of the real program: a dedicated server started from the command line as the front end would
// start it, in a staged folder, on a stepped clock, ending with its first match; and the figures read back from
// its log. The headless match test and the bot bench share it.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/common/TestCommon.h"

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
  bool realClock = false;  // the machine's own clock, and no end of its own: the caller stops the run
  std::string settings;    // more lines of the staged Autoexec.cfg
  std::string stopAt;      // a log text at which the run is asked to end (SIGTERM), as a terminal's user would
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
  // The rest of the kit (absent from older summaries: 0 and no casts).
  int secondary = 0, grenades = 0, hkCalls = 0, heals = 0, rearms = 0;
  std::map<std::string, int> casts;  // the soldiers the bot had, by cast name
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
  double cpuSeconds = 0;  // user and system time of the program (and the shell that starts it)
  long peakKb = 0;        // the program's largest resident size
  std::string log, err;
  std::string end;  // the reason of the game's "End of game: <reason>." line; empty when the match never ended
  std::vector<sBotFigures> bots;
  sBotTotals totals;
  std::vector<std::string> errors;    // the log's error lines but the known ones (ErrorLines)
  std::vector<std::string> refusals;  // RefusalLines
  // The program's mapped files (/proc/<pid>/maps): the last look from its device's start to its first soldier.
  std::string maps;
};

// The display settings of a headless run: 640 x 480.
extern const std::vector<std::string> HEADLESS_DISPLAY;
// Stages a folder to run the real program in, as StageGame does, with a listing file that lists a server nowhere;
// `autoexec` comes after the shipped settings and holds.
void StageRunFolder(const cTempDir& dir, const std::string& runFolder, const std::string& autoexec,
                    const std::vector<std::string>& displayValues);
// The shell command that runs the program staged in `folder` with `arguments` (in a network namespace of its own
// where the system allows one), its output in out.txt and err.txt; headless: without a display; bare: with no
// display driver and no sound driver at all either (only a dedicated server from its command line runs there).
std::string ProgramCommand(const std::string& folder, const std::string& arguments, bool headless, bool bare = false);
// The same command without the namespace, for a script that runs several programs in one; `runner`
// ("timeout 60 ", ...) goes before the program.
std::string LaunchCommand(const std::string& folder, const std::string& arguments, bool headless,
                          const std::string& runner, bool bare = false);

struct sRunUsage {
  int exitCode = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of the program (and the shell that starts it)
  long peakKb = 0;        // the program's largest resident size
};
// Runs a shell command to its end; `whileRunning`, when given, is called every 2 ms meanwhile, and its first true
// ends the command's processes (SIGTERM to their group, SIGKILL a minute later if they still run).
sRunUsage RunCommand(const std::string& command, const std::function<bool()>& whileRunning = {});

// The program's arguments and the staged Autoexec.cfg of a match.
std::string BotMatchArguments(const sBotMatchSetup& setup);
std::string BotMatchAutoexec(const sBotMatchSetup& setup);

// Whether runs can have a network namespace of their own (`unshare -rn`) with only the loopback device.
bool OwnNetworkNamespace();

// The process of the program running in `folder` (its working folder), or -1 when none runs there.
int ProgramProcess(const std::string& folder);

// Stages a folder from `runFolder` (the build's run folder), plays the match there and reads its log.
sBotMatch PlayBotMatch(const std::string& runFolder, const sBotMatchSetup& setup);

// Readers of a log. The figures are those of the last summary the log holds (each game's plug-in writes its own at
// its release).
std::vector<sBotFigures> ParseBotFigures(const std::string& log);
sBotTotals ParseBotTotals(const std::string& log);
std::string MatchEndReason(const std::string& log);
// The log's error lines ("!!!", "***").
std::vector<std::string> ErrorLines(const std::string& log);
// What either side refused of the other, or a kick for refusals: none in honest play.
std::vector<std::string> RefusalLines(const std::string& log);
// The log's "Death:" lines in order (who died by whom), their number, and those among them without a cause (a kill,
// a team kill, a suicide or the world).
std::vector<std::string> DeathLog(const std::string& log);
int DeathLines(const std::string& log);
std::vector<std::string> DeathsWithoutCause(const std::string& log);

// The log's final board (its last "Game over:" line and the "Final score:" lines after it): the teams' scores and
// each named slot's team.
struct sFinalBoard {
  bool present = false;
  int score[2] = {0, 0};  // red, green
  struct sSlot {
    int slot = -1;
    std::string name;
    int team = -1;
  };
  std::vector<sSlot> slots;
};
sFinalBoard ParseFinalBoard(const std::string& log);

// The log's deaths by side (0 red, 1 green). A death line's players are placed on a side by the final board's slot
// of that name, else by the bots' summary; a kill whose players cannot both be placed counts in `unplaced`.
// kills[t]: enemies that a player of side t killed; deaths[t]: deaths of side t by any cause; teamKills[t]: players
// of side t killed by another player of side t (a suicide is none).
struct sSideDeaths {
  int kills[2] = {0, 0};
  int deaths[2] = {0, 0};
  int teamKills[2] = {0, 0};
  int suicides = 0, world = 0, unplaced = 0;
};
sSideDeaths CountSideDeaths(const std::string& log, const sFinalBoard& board, const std::vector<sBotFigures>& bots);

// The attacking side (0 red, 1 green) of the mission the log's server loaded; -1 without one.
int MissionAttacker(const std::string& log);
// Who won an ended match: 0 red, 1 green, MATCH_DRAW, or MATCH_UNDECIDED when it never ended (or a mission's
// attacker is not known). A mission ended by its objectives goes to `missionAttacker`, by its time limit to the
// other side; every other end to the side ahead
// on the final board (the server logs no winner of a Domination won by holding every base: its holder is taken to
// lead the board, as it does unless the other side outscored it by kills).
constexpr int MATCH_DRAW = -1;
constexpr int MATCH_UNDECIDED = -2;
int MatchWinner(const std::string& endReason, const sFinalBoard& board, int missionAttacker);
// An end by the mode's goals (a Domination or a mission's objectives) rather than by a limit.
bool EndedByObjective(const std::string& endReason);

}  // namespace test
