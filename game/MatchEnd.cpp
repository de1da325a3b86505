// The end of a match: the best team, the time and frag limits, and the game-over message.
#include "game/BaseWalk.h"
#include "game/FinalScores.h"
#include "game/ModeRules.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"

namespace {
constexpr int NO_SCORE = -1000000000;
constexpr int REASON_TIME_LIMIT = 1;
constexpr int REASON_FRAG_LIMIT = 2;
constexpr s32 MAX_CAP_SECONDS = 7 * 24 * 3600;  // keeps the cap's milliseconds inside u32
}  // namespace

u32 CappedTimeLimit(u32 limitMs) {
  const s32 seconds = cVariables::GetInt("Debug.MatchTimeLimitSeconds");
  if (seconds <= 0) return limitMs;
  const u32 cap = u32(seconds < MAX_CAP_SECONDS ? seconds : MAX_CAP_SECONDS) * 1000u;
  return limitMs == 0 || limitMs > cap ? cap : limitMs;
}

// Walked spectators first: an equal best score makes a draw, a higher one wins unless it is the spectators'.
int BestTeam() {
  int best = NO_SCORE;
  int winner = TEAM_SPECTATOR;
  for (const int team : TeamWalk) {
    const int score = cBase::Teams[team].score;
    if (score == best && winner != TEAM_SPECTATOR) {
      winner = TEAM_SPECTATOR;
    } else if (score > best && team != TEAM_SPECTATOR) {
      winner = team;
      best = score;
    }
  }
  return winner;
}

// A death counts when its kill message comes back to this machine's client, and none counts after the end: the
// deaths the rules announced (and logged) in the last ticks, whose messages are still on their way, count here.
void CountAnnouncedDeaths() {
  for (sPlayerSlot& slot : cBase::PlayerSlots) {
    if (!slot.name[0] || !slot.soldier || !slot.soldier->dead) continue;
    ++slot.deaths;
    if (ServerHub) ServerHub->SetPlayerDeaths(slot.id, slot.deaths);
  }
}

void StopMatch() {
  cBase::GameOverFlag = 1;
  CountAnnouncedDeaths();
  LogFinalScores(true);
}

void EndMatch(int reason, int winner) {
  cBase::ModeRulesRunning = 0;
  StopMatch();
  ServerSendGameOver(cGameEngine::NetworkRecord(), &ServerBroadcastMessage, reason, winner);
}

bool CheckLimitEnds() {
  if (cBase::MatchStartTime == 0) return false;
  const u32 limit = CappedTimeLimit(cBase::TimeLimit);
  if (limit != 0 && timeGetTime() - cBase::MatchStartTime >= limit) {
    logWrite("---\tEnd of game: Timelimit.");
    EndMatch(REASON_TIME_LIMIT, BestTeam());
    return true;
  }
  const int winner = BestTeam();
  if (cBase::FragLimit == 0 || winner == TEAM_SPECTATOR || cBase::Teams[winner].score < cBase::FragLimit)
    return false;
  logWrite("---\tEnd of game: Fraglimit.");
  EndMatch(REASON_FRAG_LIMIT, winner);
  return true;
}
