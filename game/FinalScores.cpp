/*
 * Builds one text from the team scores and the named player slots, and logs it when a new end is
 * reported or the text differs from the last one logged.
 */
#include "game/FinalScores.h"

#include <cstdio>
#include <string>

#include "game/Base.h"
#include "kernel/Log.h"

namespace {
std::string LastBoard;

std::string Board() {
  // Each row must fit in 159 characters with its newline, because LogFinalScores splits the board
  // at newlines.
  char line[160];
  std::snprintf(line, sizeof line, "---\tGame over: team %d %d, team %d %d\n", TEAM_RED, cBase::Teams[TEAM_RED].score,
                TEAM_GREEN, cBase::Teams[TEAM_GREEN].score);
  std::string board = line;
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    const sPlayerSlot& p = cBase::PlayerSlots[slot];
    if (!p.name[0]) continue;
    std::snprintf(line, sizeof line, "---\tFinal score: slot %d \"%.*s\" team %d: score %d deaths %d\n", slot,
                  PLAYER_NAME_SIZE - 1, p.name, p.team, p.score, p.deaths);
    board += line;
  }
  return board;
}
}  // namespace

void LogFinalScores(bool newEnd) {
  const std::string board = Board();
  // A new end skips the comparison, so a second match with identical scores is still logged.
  if (!newEnd && board == LastBoard) return;
  LastBoard = board;
  // A line to a log line: the whole board may be longer than one.
  for (size_t at = 0, end; (end = board.find('\n', at)) != std::string::npos; at = end + 1)
    logWrite("%s", board.substr(at, end - at).c_str());
}
