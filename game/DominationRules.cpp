// The server's Domination rules, once a network game tick: deaths, the leader, who stands in which base, captures
// and holding points, and the ends of the match. A base's team changes only when the server's own client handles
// the capture message, like on every other machine.
#include "game/BaseOccupation.h"
#include "game/GameGlobals.h"
#include "game/ModeRules.h"
#include "game/ServerMessages.h"
#include "game/ServerTick.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"

namespace {
constexpr int CAST_CLASS_LEADER = 7;  // "Brannoc": with it on team 1 there is no leader
constexpr u32 CAPTURE_MS = 10000;     // alone in a neutral base
constexpr u32 NEUTRALISE_MS = 5000;   // in an enemy base
constexpr u32 HOLDING_POINT_MS = 5000;
constexpr int ANNOUNCE_BASE_ENTERED = 0;
constexpr int END_OBJECTIVES = 0;

cNetworkSend* Send() { return cGameEngine::NetworkRecord(); }

void SendLeader(int leader) {
  LeaderPlayerId = leader;
  ServerSendLeader(Send(), &ServerBroadcastMessage, leader);
}

void UpdateLeader() {
  bool leaderCast = false;
  for (const sSoldierRecord* s = cBase::Teams[TEAM_GREEN].soldiers; s && !leaderCast; s = s->next)
    leaderCast = s->castClass == CAST_CLASS_LEADER;
  if (leaderCast) {
    if (LeaderPlayerId != -1) SendLeader(-1);
    return;
  }
  if (LeaderPlayerId != -1) return;
  const sPlayerSlot* best = nullptr;
  for (const sPlayerSlot& p : cBase::PlayerSlots)
    if (p.name[0] && p.score > (best ? best->score : 0)) best = &p;
  if (best && !best->bot) SendLeader(best->id);
}

void BaseStep(sBaseRecord* base, u32 now) {
  sNeutralStand stand;
  WalkBase(
      base, now,
      [&](sSoldierRecord* s) {
        if (base->team != s->team)
          ServerSendAnnounce(Send(), &ServerBroadcastMessage, base->team, ANNOUNCE_BASE_ENTERED);
      },
      [&](sSoldierRecord* s) {
        if (base->team == s->team)
          s->baseEntryTime = now;
        else if (base->team == TEAM_SPECTATOR)
          stand.Note(s, now - s->baseEntryTime > CAPTURE_MS);
        else if (now - s->baseEntryTime > NEUTRALISE_MS)
          ScoreBaseNeutralised(s, base, now);
      });
  stand.Settle(base, now, [&](sSoldierRecord* candidate) { ScoreBaseCaptured(candidate, base, now); });
  if (!cBase::MatchStarted) {
    base->lastScoreTime = now;
  } else if ((base->team == TEAM_RED || base->team == TEAM_GREEN) && now - base->lastScoreTime >= HOLDING_POINT_MS) {
    cBase::AddTeamScore(base->team, 1);
    base->lastScoreTime = now;
  }
}

// Every base held by one side and nobody of the other side in the world. A map whose bases are all neutral has no
// such side: it never ends this way (it would end as a draw whenever nobody happened to be alive).
bool Dominated(int* winner) {
  if (!cBase::Bases) return false;
  const int team = cBase::Bases->team;
  if (team != TEAM_RED && team != TEAM_GREEN) return false;
  for (const sBaseRecord* b = cBase::Bases; b; b = b->next)
    if (b->team != team) return false;
  const sSoldierRecord* enemy = FindSoldier([&](const sSoldierRecord* s) {
    return s->state == RECORD_BUILT && s->control && s->team != team && s->team != TEAM_SPECTATOR;
  });
  if (enemy) return false;
  *winner = team;
  return true;
}
}  // namespace

void DominationServerRules() {
  if (!cBase::ModeRulesRunning) return;
  CheckDeaths();
  UpdateLeader();
  const u32 now = cGameEngine::SimulatedTime;
  for (sBaseRecord* b = cBase::Bases; b; b = b->next)
    if (b->capturable) BaseStep(b, now);
  if (!cBase::MatchStartTime || CheckLimitEnds()) return;
  int winner = TEAM_SPECTATOR;
  if (!Dominated(&winner)) return;
  logWrite("---\tEnd of game: Domination.");
  EndMatch(END_OBJECTIVES, winner);
}
