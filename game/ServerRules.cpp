// The server's effects of the supply and EMP projectiles: supplies help team mates only, an EMP blast damages the
// machine side's soldiers by their distance from its centre.
#include "game/ServerRules.h"

#include "game/Base.h"
#include "game/BaseWalk.h"
#include "game/Missions.h"
#include "game/ServerMessages.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "physics/Collision.h"
#include "physics/ObjectControl.h"
#include "physics/PhBase.h"

namespace {
constexpr float SUPPLY_AMOUNT = 0.25f;  // of the maximum
constexpr float EMP_RANGE = 25.0f;      // m
constexpr float EMP_DAMAGE_PER_M = 0.02f;

// The first built soldier, in team order, of this engine object number (the low 8 bits of a hit record's id).
sSoldierRecord* BuiltSoldierOfObject(u32 id) {
  const int number = int(id & 0xFFu);
  return FindSoldier(
      [number](const sSoldierRecord* s) { return s->state == RECORD_BUILT && s->objectNumber == number; });
}

// The thrower's team mate hit by the supply, or null. A hit record names the thrower in `id` and the body the pack
// reached in `otherId`: a soldier's, or a face of the level (whose low bits name no soldier) when it fell short.
sSoldierRecord* SuppliedTeamMate(const cCollision* hit) {
  if (!hit || !(hit->otherId & PH_TYPE_HUMAN)) return nullptr;
  const sSoldierRecord* thrower = BuiltSoldierOfObject(hit->id);
  sSoldierRecord* mate = thrower ? BuiltSoldierOfObject(hit->otherId) : nullptr;
  return mate && mate->team == thrower->team ? mate : nullptr;
}
}  // namespace

void OnSupplyAmmoHit(cCollision* hit) {
  if (sSoldierRecord* s = SuppliedTeamMate(hit)) s->pendingRefill += SUPPLY_AMOUNT;
}

void OnSupplyHealthHit(cCollision* hit) {
  if (sSoldierRecord* s = SuppliedTeamMate(hit)) s->pendingDamage -= SUPPLY_AMOUNT;
}

void OnEmpBlast(cCollision* hit) {
  if (!hit) return;
  cNetworkSend* send = cGameEngine::NetworkRecord();
  for (sSoldierRecord* s = cBase::Teams[TEAM_RED].soldiers; s; s = s->next) {
    if (s->state != RECORD_BUILT || !s->control) continue;
    const cVector d = s->control->GetLocation() - hit->position;
    float strength = EMP_RANGE - d.Len();
    if (!(strength > 0)) strength = 0;  // out of range, or no finite distance
    if (strength > EMP_RANGE) strength = EMP_RANGE;
    // The blast is the thrower's: its game id, as a bullet's damage names the shooter; the body the pack reached
    // (often a face of the level) is nobody's.
    ServerSendBlastDamage(send, &ServerBroadcastMessage, s->id, int(hit->gameId & 0xFFFFu),
                          strength * EMP_DAMAGE_PER_M);
  }
}

void SendMissionData(cNetworkSend* send, sNetMessage* message) {
  logWrite("---\tSend mission game description.");
  for (const sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next) {
    sGameMessage m(MSG_SV_CREATE_MISSION_OBJECT);
    m.U(u32(o->id)).Text(o->name).Text(o->fileName);
    for (const float cell : o->matrix.m) m.F(cell);
    ServerSendMessage(send, message, m.U(o->active ? 1 : 0).F(o->health));
  }
  // The count never exceeds the array, whatever set it.
  const int count = MissionObjectiveNumber < 0                        ? 0
                    : MissionObjectiveNumber > MAX_MISSION_OBJECTIVES ? MAX_MISSION_OBJECTIVES
                                                                      : MissionObjectiveNumber;
  ServerSendMessage(send, message,
                    sGameMessage(MSG_SV_MISSION_INFO)
                        .U(u32(count))
                        .U(u32(cBase::MissionTeam))
                        .U(u32(cBase::ObjectivesInOrder))
                        .U(u32(MissionTimeLimit)));
  for (int i = 0; i < count; ++i) {
    const sMissionObjective& o = MissionObjectives[i];
    ServerSendMessage(send, message,
                      sGameMessage(MSG_SV_MISSION_OBJECTIVE)
                          .U(u32(o.index))
                          .U(u32(o.type))
                          .U(u32(o.timeLimit))
                          .U(u32(o.downloadTime))
                          .U(u32(o.greyOccupationTime))
                          .U(u32(o.enemyOccupationTime))
                          .U(o.base ? u32(o.base->id) : 0xFFFFFFFFu)
                          .U(u32(o.missionObjectId))
                          .U(o.oneTime ? 1 : 0)
                          .U(u32(o.redText))
                          .U(u32(o.greenText))
                          .U(u32(o.redOccupationText))
                          .U(u32(o.greenOccupationText))
                          .U(o.done ? 1 : 0)
                          .F(o.missionObjectHealth));
  }
}
