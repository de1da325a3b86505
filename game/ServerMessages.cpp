/*
 * Builds the server's game messages and gathers them in runs, several messages to one network
 * packet. A builder fills an sGameMessage, Send passes it to ServerSendMessage, and that appends
 * it to the caller's sNetMessage, first flushing a run that has no room left. Nothing leaves the
 * machine until FlushServerMessage ends the run and either copies it to each receiver or sends it
 * to the message's one target, as ServerBroadcastMode says at that moment. The vehicle operations
 * at the end also check a soldier's request against the server's records before they send, and
 * entering and leaving are applied to those records as well.
 */
#include "game/ServerMessages.h"

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/GameMessageSender.h"
#include "game/ServerDrops.h"
#include "game/SoldierSeats.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"

namespace {
// The size limit set here is the one BeginServerMessage measures against, so a message built
// without it would not be held to the length of a run.
sNetMessage MakeServerMessage(s32 target) {
  sNetMessage m{target, 0, 0, {}};
  m.buffer.SetMaxSizeBits(GAME_RUN_MAX_BITS);
  return m;
}

void Send(cNetworkSend* send, sNetMessage* message, const sGameMessage& m) {
  ServerSendMessage(send, message, m);
}

sGameMessage IdOnly(int id, int value) { return sGameMessage(id).U(u32(value)); }

// Gives an empty text instead of null for a vehicle without a weapon or with a nameless one. The
// pointer still belongs to the weapon record.
const char* WeaponName(const sVehicleRecord* v) { return v->weapon && v->weapon->name ? v->weapon->name : ""; }

// The vehicle's fields after its base name, as both create messages carry them.
sGameMessage& VehicleFields(sGameMessage& m, const sVehicleRecord* v) {
  // Extends the caller's message in place and returns that same object, so the id and the names
  // have to be in it before this call.
  m.V(v->spawnPosition).V(v->spawnDirection).U(u32(v->seatMask)).U(u32(v->team)).U(u32(v->objectNumber));
  m.F(v->maxDamage).F(v->armor).Text(WeaponName(v)).U(u32(v->protectedSeats)).U(u32(v->respawnTime));
  return m.U(v->alive ? 1 : 0);
}

sGameMessage Station(int id, const sUploadStation* s) {
  return sGameMessage(id).U(u32(s->id)).U(u32(s->team)).V(s->position).F(s->radius);
}

// A class's refusal is the rules' answer to a well-formed request (a client that skipped its own check, a bot walking
// by), not a refused message: it counts towards no kick. The admin sees each, at most one line a second a player, the
// next line telling how many were not logged, so that a client repeating it cannot flood the log.
struct sClassRefusals {
  sRateBucket lines;
  int unlogged;
};
// Static storage starts zeroed, and a zeroed bucket is full, so the first refusal of each entry is
// logged at once.
sClassRefusals ClassRefusals[MAX_PLAYERS + 1];  // by slot, the last for a soldier without one
constexpr int VEHICLE_NAME_SHOWN = 64;

void LogClassRefusal(const sSoldierRecord* s, const sVehicleRecord* v) {
  const sPlayerSlot* p = s->playerSlot;
  // A soldier without a slot, or with an id out of range, is logged as slot -1 and shares the last
  // entry, so the index stays within the array.
  const int slot = p && p->id >= 0 && p->id < MAX_PLAYERS ? p->id : -1;
  sClassRefusals& r = ClassRefusals[slot >= 0 ? slot : MAX_PLAYERS];
  // With a burst of one and a refill of one a second, refusals at 0, 400 and 1100 ms go as
  // follows: the first is logged, the second finds 0.6 still used and is only counted, the third
  // finds the bucket refilled and is logged with "1 more not logged".
  if (!r.lines.Take(timeGetTime(), 1.0f, 1.0f)) {
    ++r.unlogged;
    return;
  }
  const char* name = v->name ? v->name : "";
  // The precisions bound how much of each name is read and written, so a long vehicle name cannot
  // stretch the line.
  logWrite("---\tServer refused vehicle %d to slot %d \"%.*s\": cast class %d may not use %.*s (%d more not logged)",
           v->id, slot, PLAYER_NAME_SIZE - 1, p ? p->name : "", s->castClass, VEHICLE_NAME_SHOWN, name, r.unlogged);
  r.unlogged = 0;
}

// A soldier without a player slot is neither bot nor human by these two tests, so it can neither
// clear a seat nor be cleared from one.
bool IsBotSoldier(const sSoldierRecord* s) { return s && s->playerSlot && s->playerSlot->bot; }
bool IsHumanSoldier(const sSoldierRecord* s) { return s && s->playerSlot && !s->playerSlot->bot; }

// The bot in a seat, when the requester is a human: such a seat may be cleared for the human.
sSoldierRecord* EvictableBot(const sSoldierRecord* requester, cObjectControl* occupant) {
  sSoldierRecord* o = cBase::FindSoldierByControl(occupant);
  return IsHumanSoldier(requester) && IsBotSoldier(o) ? o : nullptr;
}

void EvictBot(cNetworkSend* send, int botId, int vehicleId) {
  const sSoldierRecord* bot = cBase::FindSoldierById(botId);
  if (!bot || !cBase::FindVehicleById(vehicleId) || !bot->inVehicle) return;
  // The exit is queued in ServerBroadcastMessage and not in the message the caller is filling,
  // since it concerns everyone and not just the requester.
  Send(send, &ServerBroadcastMessage, sGameMessage(MSG_SV_VEHICLE_EXIT).U(u32(botId)).U(u32(vehicleId)));
  ApplyVehicleExit(botId, vehicleId);
}

// Searches the TDM base's vehicles first, then those of each base in the list, and stops at the
// first match. A null body would match a record that has no body, so a caller has to test the body
// itself before it trusts the result.
sVehicleRecord* VehicleOfBody(const cPhObject* body) {
  sVehicleRecord* found = nullptr;
  const auto visit = [&](sVehicleRecord* list) {
    for (sVehicleRecord* v = list; v && !found; v = v->next)
      if (v->physObject == body) found = v;
  };
  visit(cBase::TdmBase.vehicles);
  for (sBaseRecord* b = cBase::Bases; b && !found; b = b->next) visit(b->vehicles);
  return found;
}

void CopyRun(const cNetBuffer& run, sNetMessage* message) {
  message->buffer.Clean();
  message->buffer.WriteNetBuffer(&run);
}

void FanOut(cNetworkSend* send, sNetMessage* message) {
  // The run is set aside because the message serves as the envelope for every receiver: CopyRun
  // empties its buffer and fills it again before each send.
  cNetBuffer run;
  run.SetMaxSizeBits(GAME_RUN_MAX_BITS);
  run.WriteNetBuffer(&message->buffer);
  const s32 target = message->target;
  const bool server = send && send->ServerActive;
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    const sPlayerSlot& p = cBase::PlayerSlots[slot];
    // Bots have no machine to send to, and a slot whose receivesBroadcasts is not set is passed
    // over even if a player holds it.
    if (!p.receivesBroadcasts || p.bot) continue;
    CopyRun(run, message);
    message->target = slot;
    if (server) GameMessageSender->ServerSend(send, message);
  }
  // The dedicated server's own client has no player slot, so the loop above cannot reach it and it
  // gets its copy under its own target.
  if (IsDedicatedServer) {
    CopyRun(run, message);
    message->target = NET_TARGET_DEDICATED_OWN;
    if (server) GameMessageSender->SendToDedicatedClient(send, message);
  }
  // The target was overwritten for each receiver; without this a shared message would keep the
  // last slot as its target.
  message->target = target;
}
}  // namespace

sNetMessage ServerBroadcastMessage = MakeServerMessage(NET_TARGET_ALL);
// The target here is only a start value: the sender sets it before the flush, and it counts only
// while ServerBroadcastMode is 0.
sNetMessage ServerTargetedMessage = MakeServerMessage(0);
// Read when a run is flushed, not when a message is appended. A run begun in one mode and flushed
// in the other goes out by the later one, so flush pending runs before changing it.
u8 ServerBroadcastMode = 1;
int GameOverReason = 0;
int GameOverWinner = 0;
namespace {
u32 GameOverSentAt = 0;  // simulated ms of the last end sent to everyone
}  // namespace

// Opens a message whose payload the caller writes itself, at most `bits` long. On false nothing
// was written and the run is as before, so the caller must not write the payload.
bool BeginServerMessage(cNetworkSend* send, sNetMessage* message, int id, int bits) {
  cNetBuffer& b = message->buffer;
  // The sum is the smallest complete run: channel, message id, payload and the end mark. A message
  // that fails this would not fit even an empty run, so flushing could not help.
  if (bits < 0 || MSG_CHANNEL_BITS + MSG_ID_BITS + bits + MSG_ID_BITS > b.GetMaxSizeBits()) {
    logWrite("***\tgame message %d does not fit a run, not sent", id);
    return false;
  }
  // Two ids are reserved, one for this message and one for the MSG_END that the flush adds. An
  // exact fit also flushes: with 40 payload bits, a room of 40 plus two ids is not taken.
  if (b.GetSizeBits() > 0 && b.GetAvailableBits() <= bits + 2 * MSG_ID_BITS) FlushServerMessage(send, message);
  // The channel stands once at the head of a run, because the receiver reads it once per packet
  // and then takes the rest as messages.
  if (b.GetSizeBits() == 0) b.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  b.WriteUnsignedINT(u32(id), MSG_ID_BITS);
  return true;
}

// A null message or an empty run does nothing, so a second flush in a row sends no empty packet.
void FlushServerMessage(cNetworkSend* send, sNetMessage* message) {
  if (!message || message->buffer.GetSizeBits() == 0) return;
  message->buffer.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  // Every packer checks the room first, so only a fault of the program itself lands here.
  if (message->buffer.Owerflowed()) FatalError("***\tServer buffer owerrun.");
  // Broadcast mode ignores the message's target. Otherwise a run for NET_TARGET_SERVER leaves
  // through the active client part, and any other run through the active server part. If neither
  // is active, the run is dropped by the Clean below.
  if (ServerBroadcastMode) {
    FanOut(send, message);
  } else if (send && message->target == NET_TARGET_SERVER && send->ClientActive) {
    GameMessageSender->ClientSend(send, message);
  } else if (send && send->ServerActive) {
    GameMessageSender->ServerSend(send, message);
  }
  message->buffer.Clean();
}

void ServerSendMessage(cNetworkSend* send, sNetMessage* message, const sGameMessage& m) {
  // The room is checked before anything is written, so an oversized message is dropped without
  // harming those already in the run. A flush sends the earlier messages first, which keeps their
  // order.
  switch (RunRoom(message->buffer, GAME_TO_CLIENT, m)) {
    case RUN_NEVER_FITS:
      logWrite("***\tgame message %d does not fit a run, not sent", m.id);
      return;
    case RUN_FLUSH_FIRST:
      FlushServerMessage(send, message);
      break;
    case RUN_FITS:
      break;
  }
  AppendToRun(message->buffer, GAME_TO_CLIENT, m);
}

void ServerSendCreateSoldier(cNetworkSend* send, sNetMessage* message, int soldierId, int slot, int team, int castId,
                             int respawnPointId, int objectNumber, int currentEntry, const sWeaponIdPair* weapons,
                             const char* name) {
  sGameMessage m(MSG_SV_CREATE_SOLDIER);
  m.U(u32(soldierId)).U(u32(slot)).U(u32(team)).U(u32(castId)).U(u32(respawnPointId)).U(u32(objectNumber));
  m.U(u32(currentEntry));
  // The number of pairs is fixed, so the message has the same layout without weapons: each pair is
  // then written as slot 15 and weapon id 0.
  for (int i = 0; i < WEAPON_PAIRS; ++i)
    m.U(weapons ? u32(weapons[i].slot) : 15u).U(weapons ? u32(weapons[i].weaponId) : 0u);
  Send(send, message, m.Text(name));
}

void ServerSendKill(cNetworkSend* send, sNetMessage* message, int victimId, int killer) {
  Send(send, message, sGameMessage(MSG_SV_KILL).U(u32(victimId)).U(u32(killer)));
}

void ServerSendCreateBase(cNetworkSend* send, sNetMessage* message, const sBaseRecord* b) {
  if (!b) return;
  // The message carries "main base": the opposite of the record's capturable flag.
  Send(send, message,
       sGameMessage(MSG_SV_CREATE_BASE).U(u32(b->id)).Text(b->name).U(b->capturable ? 0 : 1).U(u32(b->team))
           .V(b->position).F(b->size));
}

void ServerSendLeader(cNetworkSend* send, sNetMessage* message, int leader) {
  Send(send, message, sGameMessage(MSG_SV_LEADER).S(leader));
}

void ServerSendCreateVehicle(cNetworkSend* send, sNetMessage* message, const sVehicleRecord* v, const char* baseName) {
  if (!v || !v->name || !baseName) return;
  sGameMessage m(MSG_SV_CREATE_VEHICLE);
  m.U(u32(v->id)).Text(baseName).Text(v->name);
  Send(send, message, VehicleFields(m, v));
}

void ServerSendCreateRespawnPoint(cNetworkSend* send, sNetMessage* message, const sRespawnPoint* p,
                                  const char* baseName) {
  if (!p) return;
  Send(send, message,
       sGameMessage(MSG_SV_CREATE_RESPAWN_POINT).U(u32(p->id)).Text(baseName).U(u32(p->team)).V(p->position)
           .V(p->direction));
}

void ServerSendBaseCaptured(cNetworkSend* send, sNetMessage* message, int slot, int baseId, int team) {
  Send(send, message, sGameMessage(MSG_SV_BASE_CAPTURED).U(u32(slot)).U(u32(baseId)).U(u32(team)));
}

void ServerSendTeamScore(cNetworkSend* send, sNetMessage* message, int team, int score) {
  Send(send, message, sGameMessage(MSG_SV_TEAM_SCORE).U(u32(team)).S(score));
}

void ServerSendRespawnClock(cNetworkSend* send, sNetMessage* message, int ms) {
  Send(send, message, IdOnly(MSG_SV_RESPAWN_CLOCK, ms));
}

void ServerSendCreateHk(cNetworkSend* send, sNetMessage* message, const sHkRecord* hk) {
  if (!hk) return;
  Send(send, message,
       sGameMessage(MSG_SV_CREATE_HK).U(u32(hk->id)).V(hk->spawnPosition).V(hk->spawnDirection)
           .U(u32(hk->objectNumber)));
}

void ServerSendCreateCast(cNetworkSend* send, sNetMessage* message, const sCastRecord* c) {
  if (!c) return;
  sGameMessage m(MSG_SV_CREATE_CAST);
  // Held to 0..WEAPON_PAIRS, so a count of -1 is sent as 0 and one that is too large as
  // WEAPON_PAIRS.
  const int count = c->weaponCount < 0 ? 0 : c->weaponCount > WEAPON_PAIRS ? WEAPON_PAIRS : c->weaponCount;
  m.U(u32(c->id)).Text(c->name).Text(c->fpsFolder).Text(c->tpsFolder).U(u32(count));
  // All WEAPON_PAIRS entries are written whatever the count, which keeps the fields after them in
  // place. An entry without a weapon sends id 0.
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    const sWeaponPair& p = c->weapons[i];
    m.U(u32(p.slot)).U(p.weapon ? u32(p.weapon->id) : 0u);
  }
  // The damage values in the record's order: maximum damage, then armor.
  Send(send, message, m.F(c->maxDamage).F(c->armor).U(u32(c->side)));
}

void ServerSendCreateWeapon(cNetworkSend* send, sNetMessage* message, const sWeaponRecord* w) {
  if (!w) return;
  // A missing name is only reported; the message is sent all the same.
  if (!w->name)
    logWrite("CREATEWEAPON: NONAME WEAPON: GUID: %d  conv:%f type: %d phid: %d mrot:%f mroty:%f loadingid:%d", w->id,
             double(w->convergence), w->type, 0, double(w->maxRotate), double(w->maxRotateY), w->index);
  Send(send, message, sGameMessage(MSG_SV_CREATE_WEAPON).U(u32(w->id)).Text(w->name));
}

void ServerSendVehicleDestroyed(cNetworkSend* send, sNetMessage* message, int vehicleId) {
  Send(send, message, IdOnly(MSG_SV_VEHICLE_DESTROYED, vehicleId));
}

void ServerSendVehicleRespawn(cNetworkSend* send, sNetMessage* message, int vehicleId) {
  Send(send, message, IdOnly(MSG_SV_VEHICLE_RESPAWN, vehicleId));
}

void ServerSendGameOver(cNetworkSend* send, sNetMessage* message, int reason, int winner) {
  // The end itself goes to everyone; a repeat for one late comer tells what is left of the delay.
  const u32 now = cGameEngine::SimulatedTime;
  // The delay starts with a broadcast, or with any call made before the game is marked as over. A
  // later call with another message keeps the earlier time, so a late comer gets the remaining
  // delay and not a fresh one.
  if (message == &ServerBroadcastMessage || !cBase::GameOverFlag) GameOverSentAt = now;
  GameOverReason = reason;
  GameOverWinner = winner;
  const u32 delay = u32(IsDedicatedServer ? NEXT_MAP_DELAY_DEDICATED_MS : NEXT_MAP_DELAY_SERVER_MS);
  const u32 passed = now - GameOverSentAt;
  // The test passed < delay also guards the unsigned subtraction below, which would wrap to a huge
  // number once the delay is over.
  const bool change = cBase::CurrentGameMode != GAME_MODE_SINGLEPLAYER && passed < delay;
  // Rounded up: 2500 ms left gives (2500 + 999) / 1000 = 3, and 1 ms still gives 1. So 0 is sent
  // only when no map change lies ahead.
  const u32 seconds = change ? (delay - passed + 999) / 1000 : 0;
  Send(send, message, sGameMessage(MSG_SV_GAME_OVER).U(u32(reason)).U(u32(winner)).U(seconds));
}

void ServerSendCreateTdmRespawnPoint(cNetworkSend* send, sNetMessage* message, const sRespawnPoint* p) {
  if (!p) return;
  Send(send, message,
       sGameMessage(MSG_SV_CREATE_TDM_RESPAWN_POINT).U(u32(p->id)).U(u32(p->team)).V(p->position).V(p->direction));
}

void ServerSendCreateTdmVehicle(cNetworkSend* send, sNetMessage* message, const sVehicleRecord* v) {
  if (!v || !v->name) return;
  sGameMessage m(MSG_SV_CREATE_TDM_VEHICLE);
  m.U(u32(v->id)).Text(v->name);
  Send(send, message, VehicleFields(m, v));
}

void ServerSendWeaponUpload(cNetworkSend* send, sNetMessage* message, const sUploadStation* s) {
  if (s) Send(send, message, Station(MSG_SV_CREATE_WEAPON_UPLOAD, s));
}

void ServerSendEnergyUpload(cNetworkSend* send, sNetMessage* message, const sUploadStation* s) {
  if (s) Send(send, message, Station(MSG_SV_CREATE_ENERGY_UPLOAD, s));
}

void ServerSendAmmoRefill(cNetworkSend* send, sNetMessage* message, int soldierId, float fraction) {
  Send(send, message, sGameMessage(MSG_SV_AMMO_REFILL).U(u32(soldierId)).F(fraction));
}

void ServerSendHealthChange(cNetworkSend* send, sNetMessage* message, int soldierId, float fraction) {
  Send(send, message, sGameMessage(MSG_SV_HEALTH_CHANGE).U(u32(soldierId)).F(fraction));
}

void ServerSendBlastDamage(cNetworkSend* send, sNetMessage* message, int victimId, int attackerId, float fraction) {
  Send(send, message, sGameMessage(MSG_SV_BLAST_DAMAGE).U(u32(victimId)).U(u32(attackerId)).F(fraction));
}

void ServerSendHkDestroyed(cNetworkSend* send, sNetMessage* message, int hkId) {
  Send(send, message, IdOnly(MSG_SV_HK_DESTROYED, hkId));
}

void ServerSendHkRespawn(cNetworkSend* send, sNetMessage* message, int hkId) {
  Send(send, message, IdOnly(MSG_SV_HK_RESPAWN, hkId));
}

void ServerSendPickupDropped(cNetworkSend* send, sNetMessage* message, int soldierId) {
  Send(send, message, IdOnly(MSG_SV_PICKUP_DROPPED, soldierId));
}

void ServerSendPickupTaken(cNetworkSend* send, sNetMessage* message, int soldierId) {
  Send(send, message, IdOnly(MSG_SV_PICKUP_TAKEN, soldierId));
}

void ServerSendPickupRemoved(cNetworkSend* send, sNetMessage* message, int markerId) {
  Send(send, message, IdOnly(MSG_SV_PICKUP_REMOVED, markerId));
}

void ServerSendAnnounce(cNetworkSend* send, sNetMessage* message, int team, int announcement) {
  Send(send, message, sGameMessage(MSG_SV_ANNOUNCE).U(u32(team)).U(u32(announcement)));
}

void ServerSendMissionObjectDestroyed(cNetworkSend* send, sNetMessage* message, const sMissionObjectRecord* o) {
  if (o) Send(send, message, IdOnly(MSG_SV_MISSION_OBJECT_DESTROYED, o->id));
}

void ServerSendObjectiveDone(cNetworkSend* send, sNetMessage* message, int index) {
  Send(send, message, IdOnly(MSG_SV_OBJECTIVE_DONE, index));
}

void ServerSendChangeMap(cNetworkSend* send, sNetMessage* message, const char* name) {
  // With the mode off, each flush below goes to the one slot in message->target. The message
  // should be empty on entry, as whatever it already holds would go to the first named slot alone.
  ServerBroadcastMode = 0;
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    // A name is enough to be told, unlike in FanOut, so a client that does not yet receive
    // broadcasts also learns of the change. From here on it receives them.
    if (!p.name[0]) continue;
    p.receivesBroadcasts = 1;
    message->target = slot;
    Send(send, message, sGameMessage(MSG_SV_CHANGE_MAP).Text(name));
    // Flushed for each slot, because the target belongs to the whole run: otherwise the next
    // slot's message would join this one under a new target.
    FlushServerMessage(send, message);
  }
  // Set back before the map changes, so that anything sent during the change is broadcast again.
  ServerBroadcastMode = 1;
  cBase::ChangeMap(name);
}

void ServerEnterVehicle(cNetworkSend* send, sNetMessage* message, int soldierId, int vehicleId) {
  sSoldierRecord* s = cBase::FindSoldierById(soldierId);
  sVehicleRecord* v = cBase::FindVehicleById(vehicleId);
  // Only a soldier driven by a cHumanControl can enter; with any other control the request ends
  // silently below.
  cHumanControl* c = s ? dynamic_cast<cHumanControl*>(s->control) : nullptr;
  if (!s || !v || !c || s->inVehicle || !v->physObject || !v->alive) return;
  // Tested before the distance, so a refused class is logged even when the soldier stands out of
  // reach.
  if (!CastMayEnterVehicle(s->castClass, v->name)) {
    LogClassRefusal(s, v);
    return;
  }
  cMatrix m;
  c->GetMatrix(m);
  const cVector d = m.GetTranslate() - v->physObject->position;
  cCarControl* car = CarControlOf(v);
  // Both sides are squared distances, which saves the square root.
  if (d.Dotproduct(d) > VEHICLE_REACH2 || !c->CanEnterVehicle(car)) return;
  int botId = -1;
  // Seats are tried from 0 up and the first free one wins, even after a bot was seen. With
  // seatMask 11 the seats are 0, 1 and 3: if a bot has 0, a human 1 and 3 is free, the soldier
  // gets 3. If a bot also sits in 3, that later bot is the one remembered.
  for (int seat = 0; seat < 8; ++seat) {
    if (!(v->seatMask & (1 << seat))) continue;
    cObjectControl* occupant = car->GetPassanger(car_passanger(seat));
    if (!occupant) {
      Send(send, message, sGameMessage(MSG_SV_VEHICLE_ENTER).U(u32(soldierId)).U(u32(vehicleId)).U(u32(seat)));
      ApplyVehicleEnter(soldierId, vehicleId, seat);
      return;
    }
    if (const sSoldierRecord* bot = EvictableBot(s, occupant)) botId = bot->id;
  }
  // Reached only when no seat is free. The bot leaves, but the soldier is not seated by this call
  // and needs another request to take the place.
  if (botId >= 0) EvictBot(send, botId, vehicleId);
}

// A soldier who is not in a vehicle is ignored, so a repeated request sends no second exit.
void ServerExitVehicle(cNetworkSend* send, sNetMessage* message, int soldierId, int vehicleId) {
  const sSoldierRecord* s = cBase::FindSoldierById(soldierId);
  if (!s || !cBase::FindVehicleById(vehicleId) || !s->inVehicle) return;
  Send(send, message, sGameMessage(MSG_SV_VEHICLE_EXIT).U(u32(soldierId)).U(u32(vehicleId)));
  ApplyVehicleExit(soldierId, vehicleId);
}

void ServerChangeSeat(cNetworkSend* send, sNetMessage* message, int soldierId, int seat) {
  const sSoldierRecord* s = cBase::FindSoldierById(soldierId);
  const cHumanControl* c = s ? dynamic_cast<const cHumanControl*>(s->control) : nullptr;
  // The vehicle is found from the body the soldier's control reports, so the request names only a
  // seat and cannot pick another vehicle.
  const cPhObject* body = c ? c->GetVehicle() : nullptr;
  const sVehicleRecord* v = VehicleOfBody(body);
  // The range test comes before the shift, which would be undefined for a negative or too large
  // seat.
  if (!body || !v || !v->alive || seat < 0 || seat >= 8 || !(v->seatMask & (1 << seat))) return;
  const cCarControl* car = CarControlOf(v);
  cObjectControl* occupant = car ? car->GetPassanger(car_passanger(seat)) : nullptr;
  if (!occupant) {
    Send(send, message, sGameMessage(MSG_SV_SEAT_CHANGE).U(u32(soldierId)).U(u32(v->id)).U(u32(seat)));
    return;
  }
  // As on entering, a human only clears the bot's seat here and has to ask again to get it. A seat
  // held by another human stays as it is.
  if (const sSoldierRecord* bot = EvictableBot(s, occupant)) EvictBot(send, bot->id, v->id);
}
