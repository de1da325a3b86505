/*
 * Decides which soldiers count for the bases and books the outcome of a walk over one base.
 * WalkBase filters with TakesPartInBases and SoldierPosition, Note collects who stands there, and
 * Settle hands a candidate to a capture or calls RestartStanding. The two scoring functions add
 * points, stamp times and tell the clients, but leave base->team unchanged.
 */
#include "game/BaseOccupation.h"

#include "game/ServerMessages.h"
#include "kernel/GameEngine.h"
#include "physics/HumanControl.h"

namespace {
constexpr int NEUTRALISE_POINTS = 2;
constexpr int CAPTURE_POINTS = 1;
}  // namespace

bool TakesPartInBases(const sSoldierRecord* s) {
  return s->state == RECORD_BUILT && s->castClass != CAST_CLASS_FK && s->control && s->playerSlot;
}

bool SoldierPosition(const sSoldierRecord* s, cVector* at) {
  const cHumanControl* human = dynamic_cast<const cHumanControl*>(s->control);
  if (!human) return false;
  cMatrix m;
  human->GetMatrix(m);
  *at = m.GetTranslate();
  return true;
}

void sNeutralStand::Note(sSoldierRecord* s, bool heldLongEnough) {
  // The test keeps other teams from indexing past the two entries of present; such a soldier still
  // raises standing.
  if (s->team == TEAM_RED || s->team == TEAM_GREEN) present[s->team] = true;
  ++standing;
  if (heldLongEnough) candidate = s;
}

void sNeutralStand::RestartStanding(const sBaseRecord* base, u32 now) {
  ForEachSoldier([&](sSoldierRecord* s) {
    if (TakesPartInBases(s) && s->inBase == base) s->baseEntryTime = now;
  });
}

void ScoreBaseNeutralised(sSoldierRecord* s, sBaseRecord* base, u32 now) {
  cBase::AddPlayerScore(s->playerSlot, NEUTRALISE_POINTS);
  cBase::AddTeamScore(s->team, NEUTRALISE_POINTS);
  base->lastScoreTime = now;
  ServerSendBaseCaptured(cGameEngine::NetworkRecord(), &ServerBroadcastMessage, s->playerSlot->id, base->id,
                         TEAM_SPECTATOR);
  // Standing time counts from the neutralising now, no longer from the entry.
  s->baseEntryTime = now;
}

void ScoreBaseCaptured(sSoldierRecord* s, sBaseRecord* base, u32 now) {
  base->lastScoreTime = now;
  ServerSendBaseCaptured(cGameEngine::NetworkRecord(), &ServerBroadcastMessage, s->playerSlot->id, base->id, s->team);
  cBase::AddPlayerScore(s->playerSlot, CAPTURE_POINTS);
  cBase::AddTeamScore(s->team, CAPTURE_POINTS);
  s->baseEntryTime = now;
}
