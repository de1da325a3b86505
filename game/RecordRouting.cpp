#include "game/RecordRouting.h"

#include <cmath>
#include <cstring>

#include "game/Base.h"
#include "game/BaseWalk.h"
#include "game/ServerDrops.h"
#include "game/ServerValidation.h"
#include "game/SoldierSeats.h"
#include "network/Network_Car.h"
#include "network/Network_Hk.h"
#include "network/Network_Human.h"
#include "network/NetMessage.h"
#include "physics/CarControl.h"
#include "physics/HKControl.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"

namespace {
int SlotOf(const sSoldierRecord* s) { return s && s->playerSlot ? int(s->playerSlot - cBase::PlayerSlots) : -1; }

cCarControl* BuiltCarControlOf(const sVehicleRecord* v) {
  return v && v->state == RECORD_BUILT ? CarControlOf(v) : nullptr;
}

bool CarOwnedBy(int number, int sender) {
  cCarControl* car = BuiltCarControlOf(cBase::FindVehicleByObjectNumber(number));
  if (!car) return false;
  const cObjectControl* driver = car->GetPassanger(CAR_DRIVER);
  if (!driver) return SenderIsOwnClient(sender);
  const sSoldierRecord* s = cBase::FindSoldierByControl(driver);
  return s && SenderMayActFor(sender, SlotOf(s));
}

// When each sender last had a record of each object taken: slots 0..31, then the dedicated server's own client.
constexpr int OWNER_SENDERS = MAX_PLAYERS + 1;
constexpr int CHANNELS = 3;
constexpr int NUMBERS = 256;
u32 OwnedAt[OWNER_SENDERS][CHANNELS][NUMBERS];

// Per slot, the object number of its last soldier that went and when (0: none).
struct sSoldierGone {
  int number;
  u32 at;
};
sSoldierGone Gone[MAX_PLAYERS];

// The sender's own new soldier that the server made but has not yet taken into its records (its own client reads
// the creation after the sender, which heard of it first, already sends).
bool SlotSoldierOnItsWay(int number, int sender) {
  for (int slot = 0; slot < MAX_PLAYERS; ++slot)
    if (ServerSlots[slot].soldierInFlightNumber == number && SenderMayActFor(sender, slot) &&
        SoldierOnItsWay(slot, FULL_STATE_HOLD_MS))
      return true;
  return false;
}

bool SlotSoldierJustGone(int number, int sender, u32 now) {
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    const sSoldierGone& g = Gone[slot];
    if (g.at && g.number == number && now - g.at <= RECORD_STALE_MS && SenderMayActFor(sender, slot)) return true;
  }
  return false;
}

u32* OwnedAtOf(u32 channel, int number, int sender) {
  int index = sender;
  if (sender == NET_TARGET_DEDICATED_OWN) index = MAX_PLAYERS;
  if (index < 0 || index >= OWNER_SENDERS || channel >= u32(CHANNELS) || number < 0 || number >= NUMBERS)
    return nullptr;
  return &OwnedAt[index][channel][number];
}

bool DamageSane(float damage, s32 attacker) {
  return std::isfinite(damage) && damage >= 0.0f && damage <= RECORD_MAX_DAMAGE && AttackerIdPlausible(attacker);
}
}  // namespace

sSoldierRecord* FindSlotSoldierByObjectNumber(int number) {
  for (sPlayerSlot& slot : cBase::PlayerSlots)
    if (slot.soldier && (slot.soldier->objectNumber & 0xFF) == number) return slot.soldier;
  return nullptr;
}

bool RecordOwnedBy(u32 channel, int number, int sender) {
  switch (channel) {
    case NET_CHANNEL_HUMAN: {
      const sSoldierRecord* s = FindSlotSoldierByObjectNumber(number);
      return s && SenderMayActFor(sender, SlotOf(s));
    }
    case NET_CHANNEL_CAR:
      return CarOwnedBy(number, sender);
    case NET_CHANNEL_HK:
      return SenderIsOwnClient(sender);
    default:
      return false;
  }
}

eRecordOwner RecordOwnerOf(u32 channel, int number, int sender) {
  u32* at = OwnedAtOf(channel, number, sender);
  const u32 now = timeGetTime();
  if (RecordOwnedBy(channel, number, sender)) {
    // Zero marks "never": a take at time 0 counts from 1.
    if (at) *at = now ? now : 1;
    return RECORD_OWNED;
  }
  if (at && *at && now - *at <= RECORD_STALE_MS) return RECORD_STALE;
  // The sender's own soldier that has just died (out of its slot, not yet removed) before a record of it was taken;
  // or one whose player has just left (a bot the team balance took out), for whom nobody may send any more.
  if (channel == NET_CHANNEL_HUMAN && !FindSlotSoldierByObjectNumber(number)) {
    const sSoldierRecord* s = cBase::FindSoldierByObjectId(number);
    if (s && s->state == RECORD_TO_REMOVE && (SoldiersPlayerLeft(s) || SenderMayActFor(sender, SlotOf(s))))
      return RECORD_STALE;
    if (SlotSoldierJustGone(number, sender, now)) return RECORD_STALE;
    if (SlotSoldierOnItsWay(number, sender)) return RECORD_STALE;
  }
  // The server's own client is this program: its records race the server's own kills, removals and creations
  // (through the loopback queue) and are late, never a peer's fault.
  if (SenderIsOwnClient(sender)) return RECORD_STALE;
  return RECORD_NOT_OWNED;
}

void ResetRecordOwners() {
  std::memset(OwnedAt, 0, sizeof(OwnedAt));
  std::memset(Gone, 0, sizeof(Gone));
}

void NoteSlotSoldierGone(int slot, int objectNumber) {
  if (slot < 0 || slot >= MAX_PLAYERS) return;
  const u32 now = timeGetTime();
  Gone[slot] = {objectNumber & 0xFF, now ? now : 1};
}

bool AttackerIdPlausible(s32 id) {
  // -1 is the game's own "no attacker" (a vehicle worn down or blown up by nobody).
  if (id == -1) return true;
  const u32 v = u32(id);
  if (v <= u32(MAX_PLAYERS)) return true;
  const u32 tag = v >> 28;
  return tag >= 1 && tag <= 3 && (v & 0x0FFFFFFFu) <= 0xFFFFu;
}

bool RecordDamageSane(const cNetwork_Human& r) {
  return !(r.GetMask() & cNetwork_Human::DAMAGE) || DamageSane(r.state.damage, r.state.lastAttacker);
}

bool RecordDamageSane(const cNetwork_Car& r) {
  return !(r.GetMask() & cNetwork_Car::DAMAGE) || DamageSane(r.state.damage, r.state.lastAttacker);
}

eRecordApply ApplyRecord(u32 channel, int number, cNetBuffer& b) {
  bool applied = false;
  switch (channel) {
    case NET_CHANNEL_CAR: {
      cCarControl* car = BuiltCarControlOf(cBase::FindVehicleByObjectNumber(number));
      if (!car || !car->car) return RECORD_NOT_FOUND;
      applied = car->UpdateNetCar(b);
      break;
    }
    case NET_CHANNEL_HUMAN: {
      sSoldierRecord* s = FindSlotSoldierByObjectNumber(number);
      cHumanControl* human = s && s->state == RECORD_BUILT ? dynamic_cast<cHumanControl*>(s->control) : nullptr;
      if (!human || !human->GetBody()) return RECORD_NOT_FOUND;
      applied = human->UpdateNetHuman(b);
      break;
    }
    case NET_CHANNEL_HK: {
      sHkRecord* h = cBase::FindHkByObjectNumber(number);
      cHKControl* hk = h && h->state == RECORD_BUILT ? dynamic_cast<cHKControl*>(h->control) : nullptr;
      if (!hk || !hk->GetHK()) return RECORD_NOT_FOUND;
      applied = hk->UpdateNetHK(b);
      break;
    }
    default:
      return RECORD_NOT_FOUND;
  }
  return applied ? RECORD_APPLIED : RECORD_REFUSED;
}
