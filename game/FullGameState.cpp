// The whole game state for one client that has loaded its scene: creation and setting messages in the order in which
// the client builds its world, sent to that slot alone and ended by the scene-state-done message.
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "game/ServerReader.h"
#include "game/ServerRules.h"
#include "game/ServerValidation.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "network/NetRecord.h"
#include "network/NetServer.h"
#include "physics/CarControl.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"

namespace {
constexpr u32 NET_KIND_RELIABLE = 0;

void Out(const sGameMessage& m) { ServerSendMessage(cGameEngine::NetworkRecord(), &ServerTargetedMessage, m); }

void BasesWithTheirObjects(bool withObjects) {
  cNetworkSend* send = cGameEngine::NetworkRecord();
  for (const sBaseRecord* b = cBase::Bases; b; b = b->next) {
    ServerSendCreateBase(send, &ServerTargetedMessage, b);
    if (!withObjects) continue;
    for (const sVehicleRecord* v = b->vehicles; v; v = v->next)
      ServerSendCreateVehicle(send, &ServerTargetedMessage, v, b->name);
    for (const sRespawnPoint* p = b->respawnPoints; p; p = p->next)
      ServerSendCreateRespawnPoint(send, &ServerTargetedMessage, p, b->name);
  }
}

// The seat that holds the soldier's control, or -1.
int SeatOf(const sSoldierRecord* s, const sVehicleRecord* v) {
  const cCarControl* car = dynamic_cast<const cCarControl*>(v->physObject->GetControl());
  for (int seat = 0; car && seat < CAR_SEATS; ++seat)
    if (car->GetPassanger(car_passanger(seat)) == s->control) return seat;
  return -1;
}

// A seated soldier's seat, or the seat order still waiting for the soldier's or the vehicle's engine object. A seat
// that is found nowhere is not sent: the 3-bit field would carry it as the driver's seat.
void SoldierSeat(const sSoldierRecord* s) {
  const sVehicleRecord* v = s->inVehicle ? s->vehicle : nullptr;
  int vehicleId = 0, seat = -1;
  if (v && s->control && v->physObject) {
    vehicleId = v->id;
    seat = SeatOf(s, v);
  } else if (v) {
    vehicleId = v->id;
    seat = s->pendingSeat;
  } else if (s->pendingVehicleId) {
    vehicleId = s->pendingVehicleId;
    seat = s->pendingSeat;
  }
  if (seat < 0 || seat >= CAR_SEATS) return;
  Out(sGameMessage(MSG_SV_VEHICLE_ENTER).U(u32(s->id)).U(u32(vehicleId)).U(u32(seat)));
}

void Soldiers() {
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    const sPlayerSlot& p = cBase::PlayerSlots[slot];
    const sSoldierRecord* s = p.soldier;
    // A dead one's kill went only to the slots that took broadcasts: sent here, it would live on for good.
    if (!p.name[0] || !s || s->dead) continue;
    sWeaponIdPair weapons[WEAPON_PAIRS];
    for (int i = 0; i < WEAPON_PAIRS; ++i)
      weapons[i] = {s->weapons[i].slot, s->weapons[i].weapon ? s->weapons[i].weapon->id : 0};
    ServerSendCreateSoldier(cGameEngine::NetworkRecord(), &ServerTargetedMessage, s->id, slot, s->team,
                            s->cast ? s->cast->id : 0, 0, s->objectNumber, s->currentWeapon, weapons, p.name);
    SoldierSeat(s);
  }
}

u32 ElapsedMatchTime() {
  const u32 now = timeGetTime();
  if (!cBase::MatchStartTime || now < cBase::MatchStartTime) return 0;
  const u32 elapsed = now - cBase::MatchStartTime;
  return elapsed < cBase::TimeLimit ? elapsed : cBase::TimeLimit;
}

}  // namespace

u32 TimeToNextWave() {
  const u32 period = cBase::RespawnWaveTime && *cBase::RespawnWaveTime > 0 ? u32(*cBase::RespawnWaveTime) : 0;
  return (period * 1000u + cBase::LastRespawnWave - cTimer::LastTime - 1u) & 0xFFFFu;
}

void SendFullGameState(int slot) {
  if (slot < 0 || slot >= MAX_PLAYERS || !cBase::PlayerSlots[slot].name[0]) return;
  cNetworkSend* send = cGameEngine::NetworkRecord();
  sPlayerSlot& p = cBase::PlayerSlots[slot];
  logWrite("---\tSend full gamestate to %d", slot);
  sServerSlotState& state = ServerSlots[slot];
  state.fullStateRequested = 0;
  state.fullStateSent = 1;
  state.fullStateSentAt = timeGetTime();
  p.receivesBroadcasts = 0;
  ServerBroadcastMode = 0;
  ServerTargetedMessage.target = slot;
  ServerTargetedMessage.kind = NET_KIND_RELIABLE;
  if (send && send->ServerActive)
    if (cNetServer* server = ActiveNetServer()) server->SendFullConfig(slot);
  Out(sGameMessage(MSG_SV_GAME_MODE).U(u32(cBase::CurrentGameMode)));
  for (const sWeaponRecord* w = cBase::Weapons; w; w = w->next) ServerSendCreateWeapon(send, &ServerTargetedMessage, w);
  for (const sCastRecord* c = cBase::Casts; c; c = c->next) ServerSendCreateCast(send, &ServerTargetedMessage, c);
  for (const sUploadStation* u = cBase::EnergyUploads; u; u = u->next)
    ServerSendEnergyUpload(send, &ServerTargetedMessage, u);
  for (const sUploadStation* u = cBase::WeaponUploads; u; u = u->next)
    ServerSendWeaponUpload(send, &ServerTargetedMessage, u);
  if (cBase::CurrentGameMode == GAME_MODE_TDM) {
    BasesWithTheirObjects(false);
    for (const sVehicleRecord* v = cBase::TdmBase.vehicles; v; v = v->next)
      ServerSendCreateTdmVehicle(send, &ServerTargetedMessage, v);
    for (const sRespawnPoint* r = cBase::TdmRespawnPoints; r; r = r->next)
      ServerSendCreateTdmRespawnPoint(send, &ServerTargetedMessage, r);
  } else {
    BasesWithTheirObjects(true);
    if (cBase::CurrentGameMode == GAME_MODE_MISSION || cBase::CurrentGameMode == GAME_MODE_SINGLEPLAYER)
      SendMissionData(send, &ServerTargetedMessage);
  }
  for (const sHkRecord* hk = cBase::Hks; hk; hk = hk->next) ServerSendCreateHk(send, &ServerTargetedMessage, hk);
  Soldiers();
  Out(sGameMessage(MSG_SV_FRAG_LIMIT).U(u32(cBase::FragLimit)));
  Out(sGameMessage(MSG_SV_TIME_LIMIT).U(cBase::TimeLimit).U(ElapsedMatchTime()));
  ServerSendRespawnClock(send, &ServerTargetedMessage, int(TimeToNextWave()));
  if (ServerHub) {
    ServerHub->SetRedScore(cBase::Teams[TEAM_RED].score);
    ServerHub->SetGreenScore(cBase::Teams[TEAM_GREEN].score);
  }
  Out(sGameMessage(MSG_SV_SCENE_STATE_DONE));
  FlushServerMessage(send, &ServerTargetedMessage);
  ServerBroadcastMode = 1;
  p.receivesBroadcasts = 1;
}

void SendDueFullGameStates() {
  if (cBase::GameOverFlag || !cBase::SceneStateLoaded) return;
  // A soldier's creation went only to the slots that took broadcasts then, and the records gain it when the server's
  // own client reads it: a state sent in between would lack it for good, and the soldier's every later message
  // would name one its receiver never met.
  for (int slot = 0; slot < MAX_PLAYERS; ++slot)
    if (SoldierOnItsWay(slot, FULL_STATE_HOLD_MS)) return;
  const u32 now = timeGetTime();
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    const sServerSlotState& s = ServerSlots[slot];
    if (!s.fullStateRequested || !cBase::PlayerSlots[slot].name[0]) continue;
    if (s.fullStateSent && now - s.fullStateSentAt < FULL_STATE_PERIOD_MS) continue;
    SendFullGameState(slot);
  }
}
