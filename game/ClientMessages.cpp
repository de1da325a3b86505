/*
 * Turns what a player or bot wants to do into client messages for the server. The send functions
 * find the soldier through its player slot, check the request against local state and append it to
 * one shared run, ClientMessageBuffer, which goes out when it is flushed or when the next message
 * has no room. The flush closes the run with MSG_END, passes it to the client or server side of
 * the network, and empties it. A local weapon choice takes a detour: it is first stored as pending
 * on the soldier and becomes a message in a second call.
 */
#include "game/ClientMessages.h"

#include <cstring>
#include <string_view>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameMessageSender.h"
#include "game/GameMessages.h"
#include "game/SoldierSeats.h"
#include "kernel/AiPlugin.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "platform/win/Path.h"

namespace {
sNetMessage MakeClientBuffer() {
  sNetMessage m{NET_TARGET_SERVER, 0, 0, {}};
  m.buffer.SetMaxSizeBits(GAME_RUN_MAX_BITS);
  return m;
}

// Squared metres, since Distance2 returns squares and takes no root: 120 * 120 = 14400.
constexpr float HK_CALL_REACH2 = 14400.0f;  // 120 m, across
constexpr float HK_CALL_RAY = 1000.0f;
constexpr int CANT_USE_VEHICLE_MS = 1500;

// An index outside the table gives null, so callers can pass LocalPlayerSlot even when there is no
// local player.
sPlayerSlot* Slot(int slot) { return slot >= 0 && slot < MAX_PLAYERS ? &cBase::PlayerSlots[slot] : nullptr; }

sSoldierRecord* SoldierOf(int slot) {
  sPlayerSlot* s = Slot(slot);
  return s ? s->soldier : nullptr;
}

// Null for a missing soldier, a soldier without a control, and a control of another kind: the cast
// covers the last two.
cHumanControl* HumanControlOf(const sSoldierRecord* s) {
  return s ? dynamic_cast<cHumanControl*>(s->control) : nullptr;
}

// An entry is an index into a soldier's weapons array; the slot stored in that entry is a
// different number. Most functions here take slots, while currentWeapon, pendingWeapon and the
// select message hold entries.
bool ValidEntry(int entry) { return entry >= 0 && entry < WEAPON_PAIRS; }

// A message too large for any run is logged and dropped. One that merely lacks room now first
// sends the waiting run, so messages keep the order in which they were appended.
void Append(const sGameMessage& m) {
  switch (RunRoom(ClientMessageBuffer.buffer, GAME_TO_SERVER, m)) {
    case RUN_NEVER_FITS:
      logWrite("***\tgame message %d does not fit a run, not sent", m.id);
      return;
    case RUN_FLUSH_FIRST:
      FlushClientMessages(cGameEngine::NetworkRecord(), &ClientMessageBuffer);
      break;
    case RUN_FITS:
      break;
  }
  AppendToRun(ClientMessageBuffer.buffer, GAME_TO_SERVER, m);
}

void AppendAndFlush(const sGameMessage& m) {
  Append(m);
  FlushClientMessages(cGameEngine::NetworkRecord(), &ClientMessageBuffer);
}

// With across set, height is left out: for a difference of (3, 10, 4) the result is 25 instead of
// 125.
float Distance2(const cVector& a, const cVector& b, bool across) {
  const cVector d = a - b;
  return d.x * d.x + d.z * d.z + (across ? 0.0f : d.y * d.y);
}

// The nearest vehicle within reach of the soldier, of the soldier's side (own team or neutral) or of the other side:
// in team deathmatch among the deathmatch vehicles in three dimensions, else among every base's vehicles across the
// ground.
sVehicleRecord* NearestVehicle(const sSoldierRecord& s, const cVector& at, bool ownSide) {
  const bool tdm = cBase::CurrentGameMode == GAME_MODE_TDM;
  sVehicleRecord* best = nullptr;
  // The search starts at the reach limit and accepts only smaller distances, so a vehicle exactly
  // at the limit is not found, and of two equally near the first in the walk wins.
  float bestDistance = VEHICLE_REACH2;
  const auto visit = [&](sVehicleRecord* list) {
    for (sVehicleRecord* v = list; v; v = v->next) {
      if (v->state != RECORD_BUILT || !v->alive || !v->physObject) continue;
      // TEAM_SPECTATOR marks a neutral vehicle here. It counts as the soldier's own side, so the
      // search for the other side never returns one.
      if ((v->team == s.team || v->team == TEAM_SPECTATOR) != ownSide) continue;
      const float d = Distance2(at, v->physObject->position, !tdm);
      if (d < bestDistance) {
        bestDistance = d;
        best = v;
      }
    }
  };
  if (tdm) {
    visit(cBase::TdmBase.vehicles);
  } else {
    for (sBaseRecord* b = cBase::Bases; b; b = b->next) visit(b->vehicles);
  }
  return best;
}

// Tells the local player why E did not seat him; other soldiers (bots) are refused silently.
void RefuseVehicle(const sSoldierRecord* s, int reason) {
  if (s != cBase::LocalSoldier || !cBase::Hud) return;
  cBase::Hud->SetCantUseVehicleReason(reason);
  cBase::Hud->ShowCantUseVehicle(1, CANT_USE_VEHICLE_MS);
}

// Weapon slots 0 and 1 trade places in the search for a green soldier outside single player.
int SearchSlot(const sSoldierRecord& s, int weaponSlot) {
  // The swap is its own inverse: StepWeaponSlot uses it to go from slot to search position and
  // again to go back.
  if (cBase::CurrentGameMode == GAME_MODE_SINGLEPLAYER || s.team != TEAM_GREEN) return weaponSlot;
  return weaponSlot == 0 ? 1 : weaponSlot == 1 ? 0 : weaponSlot;
}

// The next (or previous) weapon slot of the soldier after `from`, wrapping round; -1 when it has none.
int StepWeaponSlot(const sSoldierRecord& s, int from, bool forward) {
  // step is the closest slot beyond the start, wrap the far end to continue from when there is
  // none. Forward with slots 0, 2 and 5: from 2 step gives 5, from 5 wrap gives 0. A green soldier
  // outside single player with slots 0, 1 and 2 goes 1, 0, 2. From -1, forward finds the first
  // slot and backward the last.
  int wrap = -1, step = -1;
  const int start = SearchSlot(s, from);
  for (const sWeaponPair& p : s.weapons) {
    if (p.slot < 0 || p.slot >= WEAPON_PAIRS) continue;
    const int k = SearchSlot(s, p.slot);
    if (forward) {
      if (k > start && (step < 0 || k < step)) step = k;
      if (wrap < 0 || k < wrap) wrap = k;
    } else {
      if (k < start && (step < 0 || k > step)) step = k;
      if (wrap < 0 || k > wrap) wrap = k;
    }
  }
  const int found = step >= 0 ? step : wrap;
  return found < 0 ? -1 : SearchSlot(s, found);
}

int DistinctWeaponSlots(const sSoldierRecord& s) {
  // One bit per slot, so two entries sharing a slot count once.
  u32 seen = 0;
  for (const sWeaponPair& p : s.weapons)
    if (p.slot >= 0 && p.slot < WEAPON_PAIRS) seen |= 1u << p.slot;
  int n = 0;
  // Each pass clears the lowest set bit: 1011 takes three passes and gives 3.
  for (; seen; seen &= seen - 1) ++n;
  return n;
}

int CycleWeapon(int slot, bool forward) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!s || !s->control) return -1;
  // The local player steps on from a choice still pending, so quick presses move further along
  // instead of starting again from the weapon in hand. With neither a pending nor a current
  // weapon, -1 starts the search at an end.
  int from = -1;
  if (slot == LocalPlayerSlot && ValidEntry(s->pendingWeapon))
    from = s->weapons[s->pendingWeapon].slot;
  else if (ValidEntry(s->currentWeapon))
    from = s->weapons[s->currentWeapon].slot;
  // Each weapon slot is tried once at most: a soldier whose every other weapon is an empty grenade keeps its own.
  for (int tries = DistinctWeaponSlots(*s); tries > 0; --tries) {
    const int next = StepWeaponSlot(*s, from, forward);
    if (next < 0) break;
    // Soldier and control were checked above, so -1 can only mean a grenade with nothing left; the
    // search then goes on from that slot.
    if (SendWeaponSelect(slot, next) != -1) return 0;
    from = next;
  }
  return -1;
}

// A grenade entry is chosen only while the control holds grenades for it.
bool GrenadeLeft(sSoldierRecord& s, int weaponSlot) {
  // The ammunition is read by selecting the weapon on the control for a moment, and the current
  // one is selected again before returning. The caller must have checked that the control exists.
  cObjectControl* c = s.control;
  c->SelectWeapon(weaponSlot);
  const cWeapon* w = c->GetPrimary();
  const bool left = w && (w->bullets != 0 || w->spare != 0);
  if (ValidEntry(s.currentWeapon)) c->SelectWeapon(s.weapons[s.currentWeapon].slot);
  return left;
}
}  // namespace

sNetMessage ClientMessageBuffer = MakeClientBuffer();

int SendClientMessage(cNetworkSend* send, sNetMessage* message) {
  if (!send || !message) return 0;
  // The client side comes first when both are active. With neither active, nothing is sent and the
  // result is still 0.
  if (message->target == NET_TARGET_SERVER && send->ClientActive) {
    GameMessageSender->ClientSend(send, message);
    return 0;
  }
  if (send->ServerActive) return GameMessageSender->ServerSend(send, message);
  return 0;
}

void FlushClientMessages(cNetworkSend* send, sNetMessage* message) {
  // An empty run is not sent, so a lone MSG_END never goes out.
  if (!message || message->buffer.GetSizeBits() == 0) return;
  message->target = NET_TARGET_SERVER;
  message->kind = 0;
  message->buffer.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  // The packers keep room for MSG_END and cut every text, so only a fault of the program itself lands here.
  if (message->buffer.Owerflowed()) FatalError("***\tClient buffer owerrun.");
  SendClientMessage(send, message);
  // The run is emptied whatever became of the send: messages that no active side took are gone,
  // not kept for the next flush.
  message->buffer.Clean();
}

namespace {
// Vehicle names are matched as file names are, without regard to case.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  // The sum is compared, not a difference of the sizes, which would wrap round for a text shorter
  // than the part.
  for (size_t at = 0; at + part.size() <= text.size(); ++at)
    if (platform::EqualNoCase(text.substr(at, part.size()), part)) return true;
  return false;
}
}  // namespace

bool CastMayEnterVehicle(int castClass, const char* name) {
  if (!name) name = "";
  // These two vehicles are reserved for classes 4 and 5, which may enter nothing else. Class 6 is
  // also kept out of names containing "Gunbase", and classes 8 and 9 out of every vehicle.
  const bool special = platform::EqualNoCase(name, "T_Transporter") || platform::EqualNoCase(name, "HK_Tank");
  switch (castClass) {
    case 8:
    case 9:
      return false;
    case 4:
    case 5:
      return special;
    case 6:
      return !special && !ContainsNoCase(name, "Gunbase");
    default:
      return !special;
  }
}

int SendRespawnRequest(int slot, int team, int castId, int baseId, const sWeaponIdPair* weapons) {
  sPlayerSlot* p = Slot(slot);
  // A player with a living record may ask only if a request is already marked; that lets a changed
  // choice be sent again.
  if (!p || (p->soldier && !p->respawnRequested)) return -1;
  sGameMessage m(MSG_CL_RESPAWN_REQUEST);
  m.U(u32(slot)).U(u32(team)).U(u32(castId)).U(u32(baseId));
  // The message always carries WEAPON_PAIRS pairs; without a choice each is filled with slot 15
  // and weapon 0.
  for (int i = 0; i < WEAPON_PAIRS; ++i)
    m.U(weapons ? u32(weapons[i].slot) : 15u).U(weapons ? u32(weapons[i].weaponId) : 0u);
  m.Text(p->name);
  Append(m);
  p->respawnRequested = 1;
  return 0;
}

void SendGetGamestate() {
  logWrite("---\tGet full gamestate.");
  // Flushed at once, together with whatever was already waiting in the run ahead of it.
  AppendAndFlush(sGameMessage(MSG_CL_GET_GAMESTATE).U(u32(LocalPlayerSlot)));
}

// Returns -1 when there is no vehicle the soldier may take, but 0 both for a sent request and for
// a vehicle found blocked or full.
int SendEnterVehicle(int slot) {
  sSoldierRecord* s = SoldierOf(slot);
  cHumanControl* c = HumanControlOf(s);
  if (!s || s->inVehicle || !c) return -1;
  cMatrix m;
  c->GetMatrix(m);
  sVehicleRecord* v = NearestVehicle(*s, m.GetTranslate(), true);
  if (!v) {
    // The second search only picks the message: a vehicle of the other side in reach explains the
    // refusal, and with none the key press passes silently.
    if (NearestVehicle(*s, m.GetTranslate(), false)) RefuseVehicle(s, VEHICLE_REFUSED_SIDE);
    return -1;
  }
  // Only the local soldier is held to the class rule at this point; a bot's request goes on
  // without it.
  if (s == cBase::LocalSoldier && cBase::Hud && !CastMayEnterVehicle(s->castClass, v->name)) {
    RefuseVehicle(s, VEHICLE_REFUSED_CLASS);
    return -1;
  }
  if (!c->CanEnterVehicle(CarControlOf(v))) {
    RefuseVehicle(s, c->GetMoveMode() == STANCE_LIE ? VEHICLE_REFUSED_LYING : VEHICLE_REFUSED_BLOCKED);
    return 0;
  }
  if (!SeatOpenTo(s, v)) {
    RefuseVehicle(s, VEHICLE_REFUSED_FULL);
    return 0;
  }
  Append(sGameMessage(MSG_CL_ENTER_VEHICLE).U(u32(s->id)).U(u32(v->id)));
  return 0;
}

int SendExitVehicle(int slot) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!s || !s->inVehicle || !s->vehicle) return -1;
  Append(sGameMessage(MSG_CL_EXIT_VEHICLE).U(u32(s->id)).U(u32(s->vehicle->id)));
  return 0;
}

int SendChangeSeat(int slot, int n) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!s || !s->inVehicle || !s->vehicle) return -1;
  // n counts only the seats the vehicle has: with mask 1011 and n = 2, seats 0 and 1 are counted
  // off, 2 is skipped and 3 is requested. An n past the last seat sends nothing and still returns
  // 0.
  for (int seat = 0; seat < 8; ++seat) {
    if (!(s->vehicle->seatMask & (1 << seat))) continue;
    if (n-- == 0) {
      Append(sGameMessage(MSG_CL_CHANGE_SEAT).U(u32(s->id)).U(u32(seat)));
      return 0;
    }
  }
  return 0;
}

int SendSuicide(int slot) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!s) return -1;
  Append(sGameMessage(MSG_CL_SUICIDE).U(u32(s->id)));
  return 0;
}

int SendWeaponSelect(int slot, int weaponSlot) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!s || !s->control) return -1;
  int entry = -1;
  for (int i = 0; i < WEAPON_PAIRS && entry < 0; ++i)
    if (s->weapons[i].slot == weaponSlot) entry = i;
  if (entry < 0) return 0;
  const sWeaponRecord* w = s->weapons[entry].weapon;
  if (w && w->type == WEAPON_TYPE_GRENADE && !GrenadeLeft(*s, weaponSlot)) return -1;
  // The local choice is only stored, so a later one replaces it before anything is sent;
  // SendPendingWeaponSelect makes the message. Bots' choices are appended directly.
  if (slot == LocalPlayerSlot) {
    s->pendingWeapon = entry;
    s->pendingWeaponTime = float(cGameEngine::GetSimulatedTime());
    return 0;
  }
  if (entry != s->currentWeapon) Append(sGameMessage(MSG_CL_WEAPON_SELECT).U(u32(s->id)).U(u32(entry)));
  return 0;
}

int SendPendingWeaponSelect(int slot, int entry) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!s || !s->control) return -1;
  // A change in progress is a running action too: the choice waits for it, or a choice of the weapon being put
  // away would be taken for the one in hand and dropped.
  if (s->reloading || s->secondWeapon != -1 || s->weaponBusy || s->actions) return 0;
  // A seated local soldier's choice is dropped: no message goes out, yet the pending entry is
  // cleared below.
  const bool seated = s == cBase::LocalSoldier && s->inVehicle;
  if (entry != s->currentWeapon && !seated) Append(sGameMessage(MSG_CL_WEAPON_SELECT).U(u32(s->id)).U(u32(entry)));
  s->pendingWeapon = -1;
  return 0;
}

int SelectNextWeapon(int slot) { return CycleWeapon(slot, true); }
int SelectPreviousWeapon(int slot) { return CycleWeapon(slot, false); }

void SendReload(int slot) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!s || !ValidEntry(s->currentWeapon) || !s->weapons[s->currentWeapon].weapon) return;
  Append(sGameMessage(MSG_CL_RELOAD).U(u32(s->id)));
}

bool HkWithinCallReach(const cVector& at) {
  for (sHkRecord* hk = cBase::Hks; hk; hk = hk->next) {
    if (hk->state == RECORD_BUILT && hk->control && Distance2(at, hk->control->GetLocation(), true) < HK_CALL_REACH2)
      return true;
  }
  return false;
}

bool SendCallHk(int slot) {
  sSoldierRecord* s = SoldierOf(slot);
  if (!PhysicsEngine || !s || !s->control) return false;
  if (!HkWithinCallReach(s->control->GetLocation())) {
    // The event's pointer argument carries the control's id as a number, not an address.
    cGameEngine::AddEvent(EV_SFX_CALL_HK_CLICK, reinterpret_cast<void*>(intptr_t(s->control->id)));
    return false;
  }
  cVector point, direction;
  s->control->GetLocatorWorld(0, point, direction);
  if (PhysicsEngine->GetNearestPoint(point, direction, HK_CALL_RAY) <= 0.0f) return false;
  Append(sGameMessage(MSG_CL_CALL_HK).U(u32(s->id)).V(point));
  return true;
}

void SendSceneReady() { AppendAndFlush(sGameMessage(MSG_CL_SCENE_READY).U(u32(LocalPlayerSlot))); }

void SendTeamCommand(int senderSlot, int menu, int item) {
  Append(sGameMessage(MSG_CL_TEAM_COMMAND).U(u32(senderSlot)).U(u32(menu)).U(u32(item)));
}

void SendChatToAll(int slot, const char* text) { Append(sGameMessage(MSG_CL_CHAT_ALL).U(u32(slot)).Text(text)); }

void SendChatToTeam(int slot, int team, const char* text) {
  Append(sGameMessage(MSG_CL_CHAT_TEAM).U(u32(slot)).U(u32(team)).Text(text));
}

// Shows the command on this machine without a message. The HUD takes it only from a sender on the
// local team with a soldier, while the plug-in hears it in either case.
void DeliverTeamCommand(int senderSlot, int menu, int item) {
  const sPlayerSlot* sender = Slot(senderSlot);
  const sPlayerSlot* local = Slot(LocalPlayerSlot);
  if (sender && sender->soldier && local && sender->team == local->team && cBase::Hud) {
    const sSoldierRecord* s = sender->soldier;
    cBase::Hud->ShowTeamCommand(s->minimap, sender->name, 0, menu, item, s->cast ? s->cast->name : "");
  }
  if (AiPlugin) AiPlugin->OnTeamCommand(senderSlot, menu, item);
}

cCarControl* CarControlOf(const sVehicleRecord* v) {
  return v && v->physObject ? dynamic_cast<cCarControl*>(v->physObject->GetControl()) : nullptr;
}

bool SeatOpenTo(const sSoldierRecord* requester, const sVehicleRecord* v) {
  const cCarControl* car = CarControlOf(v);
  if (!car) return false;
  // A bot, or a null requester, needs an empty seat; for a human a seat held by a bot counts as
  // open too.
  const bool human = requester && requester->playerSlot && !requester->playerSlot->bot;
  for (int seat = 0; seat < 8; ++seat) {
    if (!(v->seatMask & (1 << seat))) continue;
    cObjectControl* occupant = car->GetPassanger(car_passanger(seat));
    if (!occupant) return true;
    // The server takes a bot out of its seat for a human player.
    const sSoldierRecord* o = cBase::FindSoldierByControl(occupant);
    if (human && o && o->playerSlot && o->playerSlot->bot) return true;
  }
  return false;
}
