#include "game/ServerValidation.h"

#include <cmath>
#include <cstring>

#include "game/Base.h"
#include "game/BaseWalk.h"
#include "game/ClientMessages.h"
#include "game/ServerDrops.h"
#include "physics/ObjectControl.h"
#include "platform/win/Clock.h"

sServerSlotState ServerSlots[MAX_PLAYERS];

bool SoldierOnItsWay(int slot, u32 withinMs) {
  if (slot < 0 || slot >= MAX_PLAYERS) return false;
  const sServerSlotState& state = ServerSlots[slot];
  const sPlayerSlot& p = cBase::PlayerSlots[slot];
  if (!state.soldierInFlight || state.soldierRead || !p.name[0] || timeGetTime() - state.soldierCreatedAt >= withinMs)
    return false;
  // In the records, or through them already (killed at its spawn and released), it has arrived.
  const int id = state.soldierInFlightId;
  return !cBase::FindSoldierById(id) && !SoldierRecentlyReleased(id);
}

void NoteSoldierCreationRead(int slot, int soldierId) {
  if (slot < 0 || slot >= MAX_PLAYERS || soldierId <= 0) return;
  sServerSlotState& state = ServerSlots[slot];
  if (state.soldierInFlight && state.soldierInFlightId == soldierId) state.soldierRead = 1;
}

namespace {
// An HK call point may lie at most this far from the caller (the client's ray is as long).
constexpr float HK_CALL_RANGE = 1000.0f;
constexpr int EMPTY_WEAPON_SLOT = 15;

// The wire widths allow more than the tables hold: slot u6, team u2, weapon entry and slot u4.
bool SlotIndex(u32 v) { return v < u32(MAX_PLAYERS); }
bool Entry(u32 v) { return v < u32(WEAPON_PAIRS); }

struct sVerdict {
  eServerDrop reason;
  bool ok;
  bool late = false;  // not acted on, and no refusal either
};
constexpr sVerdict OK{DROP_RANGE, true};
constexpr sVerdict Refuse(eServerDrop reason) { return {reason, false}; }
// A soldier not found, or not the sender's: a refusal, unless it died a moment ago or its player has just left.
sVerdict NoSoldier(const sGameMessage& m) {
  const int id = int(m.GetU(0));
  const sSoldierRecord* s = id > 0 ? cBase::FindSoldierById(id) : nullptr;
  return SoldierRecentlyReleased(id) || SoldiersPlayerLeft(s) ? sVerdict{DROP_SOLDIER, false, true} : Refuse(DROP_SOLDIER);
}

// A slot the sender may not act for, or a name that is not the slot's: a refusal, unless the slot's former player
// left or was renamed a moment ago and the sender is the one who spoke for it (the server's own client for a bot,
// the player itself for a rename), whose request was on its way.
sVerdict SlotRefusal(int slot, int sender) {
  if (!SlotIndex(u32(slot))) return Refuse(DROP_SLOT);
  const sServerSlotState& state = ServerSlots[slot];
  const bool lately = state.vacated && timeGetTime() - state.vacatedAt < SLOT_CHANGE_GRACE_MS;
  const bool speaker = SenderIsOwnClient(sender) || sender == slot;
  return lately && speaker ? sVerdict{DROP_SLOT, false, true} : Refuse(DROP_SLOT);
}

sVerdict SlotOf(const sGameMessage& m, int sender) {
  return SenderMayActFor(sender, int(m.GetU(0))) ? OK : SlotRefusal(int(m.GetU(0)), sender);
}

// The other playing side's base may not be asked for: the HUD offers only the player's own side's bases.
bool BaseOfOtherSide(const sBaseRecord* b, u32 team) {
  return team < TEAM_SPECTATOR && (b->team == TEAM_RED || b->team == TEAM_GREEN) && u32(b->team) != team;
}

// A soldier plays for one of the two sides, and only with a cast of that side: the red team's casts are the
// machines', the green team's the humans'.
bool CastOfTeamsSide(const sCastRecord* c, u32 team) {
  return (team == u32(TEAM_RED) && c->side == 0) || (team == u32(TEAM_GREEN) && c->side == 1);
}

sVerdict RespawnRequest(const sGameMessage& m, int sender) {
  const int slot = int(m.GetU(0));
  if (!SenderMayActFor(sender, slot)) return SlotRefusal(slot, sender);
  const sPlayerSlot& p = cBase::PlayerSlots[slot];
  if (std::strcmp(m.GetText(0), p.name) != 0) return SlotRefusal(slot, sender);
  const u32 team = m.GetU(1);
  const sCastRecord* cast = cBase::FindCastById(int(m.GetU(2)));
  if (team >= u32(TEAM_COUNT) || !cast || !CastOfTeamsSide(cast, team)) return Refuse(DROP_RANGE);
  if (cBase::CurrentGameMode != GAME_MODE_TDM) {
    const sBaseRecord* b = cBase::FindBaseById(int(m.GetU(3)));
    if (!b || BaseOfOtherSide(b, team)) return Refuse(DROP_RANGE);
  }
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    const u32 weaponSlot = m.GetU(4 + 2 * i), weaponId = m.GetU(5 + 2 * i);
    if (!Entry(weaponSlot) && weaponSlot != EMPTY_WEAPON_SLOT) return Refuse(DROP_RANGE);
    if (weaponId != 0 && !cBase::FindWeaponById(int(weaponId))) return Refuse(DROP_RANGE);
  }
  // At most one soldier per slot: none while it has one, none while one made for it is on its way.
  // A soldier whose death the server has sent is gone for its player, who may ask at once (the server's own client
  // may not have read the death yet). A request repeated before its player heard of the soldier on its way (a bot
  // asking again on a loaded machine) is answered by that soldier: passed over, not refused.
  if (p.soldier && !p.soldier->dead) {
    // The soldier made for this very request, newly arrived: a repeat its player sent before hearing of it is late.
    const sServerSlotState& made = ServerSlots[slot];
    const bool fresh = made.soldierInFlight && p.soldier->id == made.soldierInFlightId &&
                       timeGetTime() - made.soldierCreatedAt < FULL_STATE_HOLD_MS;
    return fresh ? sVerdict{DROP_STATE, false, true} : Refuse(DROP_STATE);
  }
  if (SoldierOnItsWay(slot, FULL_STATE_HOLD_MS)) return sVerdict{DROP_STATE, false, true};
  return OK;
}

sVerdict GameStateRequest(const sGameMessage& m, int sender) {
  if (!SenderMayActFor(sender, int(m.GetU(0)))) return SlotRefusal(int(m.GetU(0)), sender);
  // A request already waiting for its answer changes nothing: a flood when it comes at once, late when the player
  // has loaded the next map since (its earlier request, sent as the last map's load ended, still waits).
  const sServerSlotState& state = ServerSlots[m.GetU(0)];
  if (!state.fullStateRequested) return OK;
  return timeGetTime() - state.fullStateRequestedAt >= FULL_STATE_PERIOD_MS ? sVerdict{DROP_FLOOD, false, true}
                                                                           : Refuse(DROP_FLOOD);
}

sVerdict SceneReady(const sGameMessage& m, int sender) {
  if (!SenderMayActFor(sender, int(m.GetU(0)))) return SlotRefusal(int(m.GetU(0)), sender);
  return ServerSlots[m.GetU(0)].sceneReady ? Refuse(DROP_FLOOD) : OK;
}

sVerdict SoldierOf(const sGameMessage& m, int sender) {
  return SenderSoldier(int(m.GetU(0)), sender) ? OK : NoSoldier(m);
}

sVerdict EnterVehicle(const sGameMessage& m, int sender) {
  const sSoldierRecord* s = SenderSoldier(int(m.GetU(0)), sender);
  if (!s) return NoSoldier(m);
  const sVehicleRecord* v = cBase::FindVehicleById(int(m.GetU(1)));
  if (!v) return Refuse(DROP_RANGE);
  return v->team == s->team || v->team == TEAM_SPECTATOR ? OK : Refuse(DROP_STATE);
}

// Only the vehicle the soldier sits in: the exit is broadcast with the vehicle it names.
sVerdict ExitVehicle(const sGameMessage& m, int sender) {
  const sSoldierRecord* s = SenderSoldier(int(m.GetU(0)), sender);
  if (!s) return NoSoldier(m);
  const sVehicleRecord* v = cBase::FindVehicleById(int(m.GetU(1)));
  if (!v) return Refuse(DROP_RANGE);
  if (s->inVehicle && s->vehicle == v) return OK;
  // Out already: the server put it out (its death or the vehicle's, a human taking a bot's seat) after the client
  // asked, and the exit has nothing left to do.
  return s->dead || !s->inVehicle ? sVerdict{DROP_STATE, false, true} : Refuse(DROP_STATE);
}

int QueuedActions(const sSoldierRecord* s) {
  int n = 0;
  for (const sSoldierAction* a = s->actions; a; a = a->next) ++n;
  return n;
}

// Every relayed weapon choice or reload queues an action on every machine: none beyond the queue's cap, counting
// what the present run already relayed.
sVerdict ActionRoom(const sSoldierRecord* s) {
  const int slot = s->playerSlot->id;
  if (!SlotIndex(u32(slot))) return Refuse(DROP_STATE);
  return QueuedActions(s) + ServerSlots[slot].runActions < MAX_SOLDIER_ACTIONS ? OK : Refuse(DROP_STATE);
}

sVerdict WeaponSelect(const sGameMessage& m, int sender) {
  const sSoldierRecord* s = SenderSoldier(int(m.GetU(0)), sender);
  if (!s) return NoSoldier(m);
  const u32 entry = m.GetU(1);
  if (!Entry(entry) || !s->weapons[entry].weapon) return Refuse(DROP_RANGE);
  return ActionRoom(s);
}

sVerdict Reload(const sGameMessage& m, int sender) {
  const sSoldierRecord* s = SenderSoldier(int(m.GetU(0)), sender);
  if (!s) return NoSoldier(m);
  if (!Entry(u32(s->currentWeapon)) || !s->weapons[s->currentWeapon].weapon) return Refuse(DROP_STATE);
  return ActionRoom(s);
}

sVerdict CallHk(const sGameMessage& m, int sender) {
  const sSoldierRecord* s = SenderSoldier(int(m.GetU(0)), sender);
  if (!s) return NoSoldier(m);
  if (s->castClass != 5 || !s->control) return Refuse(DROP_STATE);
  const cVector at = s->control->GetLocation();
  if (!HkWithinCallReach(at)) return Refuse(DROP_STATE);
  const cVector point = m.GetV(1);
  const cVector d = point - at;
  const bool finite = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
  return finite && d.Dotproduct(d) <= HK_CALL_RANGE * HK_CALL_RANGE ? OK : Refuse(DROP_RANGE);
}

sVerdict ChatTeam(const sGameMessage& m, int sender) {
  if (!SenderMayActFor(sender, int(m.GetU(0)))) return SlotRefusal(int(m.GetU(0)), sender);
  return int(m.GetU(1)) == cBase::PlayerSlots[m.GetU(0)].team ? OK : Refuse(DROP_RANGE);
}

// By client message id, per second and at once: a respawn or a suicide needs a death or a menu between two; vehicle
// keys and seat keys a press each; the mouse wheel steps through the weapons; a few chat lines or team commands.
struct sMessageRate {
  float perSecond;
  float burst;
};
constexpr sMessageRate Rates[MSG_CL_COUNT] = {
    {0, 0},   {1, 3},  {1, 3}, {4, 8},  {4, 8}, {4, 8}, {1, 2},
    {10, 20}, {2, 4},  {1, 3}, {1, 3},  {2, 5}, {3, 6}, {3, 6},
};

typedef sVerdict (*tCheck)(const sGameMessage& m, int sender);
// By client message id. The seat of a seat change is a u3 (0..7, every seat); a team command's menu and item are
// opaque to the server and travel on as they came.
constexpr tCheck Checks[MSG_CL_COUNT] = {
    nullptr,          RespawnRequest, GameStateRequest, EnterVehicle, ExitVehicle, SoldierOf,
    SoldierOf,        WeaponSelect,   Reload,           CallHk,       SceneReady,  SlotOf,
    SlotOf,           ChatTeam,
};
}  // namespace

sSoldierRecord* SenderSoldier(int soldierId, int sender) {
  if (soldierId <= 0) return nullptr;
  sSoldierRecord* s = cBase::FindSoldierById(soldierId);
  if (!s || !s->playerSlot || !SenderMayActFor(sender, s->playerSlot->id)) return nullptr;
  return s;
}

namespace {
// A remote client's message beyond its kind's rate is a flood, whatever it asks.
bool WithinRate(const sGameMessage& m, int sender) {
  if (SenderIsOwnClient(sender) || sender < 0 || sender >= MAX_PLAYERS) return true;
  const sMessageRate r = Rates[m.id];
  return ServerSlots[sender].asked[m.id].Take(timeGetTime(), r.perSecond, r.burst);
}
}  // namespace

bool ServerMayHandle(const sGameMessage& m, int sender) {
  if (m.id <= MSG_END || m.id >= MSG_CL_COUNT) return false;
  const char* name = MessageLayout(GAME_TO_SERVER, m.id)->name;
  sVerdict v = Refuse(DROP_SENDER);
  if (SenderAccepted(sender)) v = WithinRate(m, sender) ? Checks[m.id](m, sender) : Refuse(DROP_FLOOD);
  if (!v.ok && !v.late) ServerDrop(sender, v.reason, name);
  return v.ok;
}
