#include "game/Server.h"

#include "game/ClientReader.h"

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameMessages.h"
#include "game/PendingRules.h"
#include "game/RecordRouting.h"
#include "game/ServerDrops.h"
#include "game/ServerReader.h"
#include "game/ServerValidation.h"
#include "kernel/Log.h"
#include "network/NetMessage.h"
#include "network/NetRecordManager.h"
#include "physics/ObjectControl.h"
#include "physics/Weapon.h"
#include "platform/win/Clock.h"

cServer* ServerHub = nullptr;

namespace {
constexpr int OBJECT_NUMBER_BITS = 8;
const char* const CHANNEL_NAMES[4] = {"car record", "soldier record", "HK record", "game run"};

// A weapon's rate from the game-play files, held to what any weapon can do.
constexpr float MIN_SHOT_RATE = 0.1f;
constexpr float MAX_SHOT_RATE = 50.0f;

// A soldier record that starts a single shot, or carries a delayed one, makes the server's copy fire at once,
// whatever its weapon's cooldown: a remote client's such records are taken at most at the weapon's rate.
bool ShotsWithinRate(const cNetwork_Human& r, int number, int sender) {
  if (SenderIsOwnClient(sender) || sender < 0 || sender >= MAX_PLAYERS) return true;
  const sSoldierRecord* s = FindSlotSoldierByObjectNumber(number);
  const cObjectControl* c = s ? s->control : nullptr;
  for (int k = 0; k < 2; ++k) {
    const sNetWeaponState& w = r.state.weapon[k];
    const bool starts = (r.GetMask() & (cNetwork_Human::PRIMARY_WEAPON << k)) && w.firing &&
                        !(w.word & NET_WEAPON_VEHICLE);
    if (!starts && !(r.GetMask() & (cNetwork_Human::PRIMARY_SHOT << k))) continue;
    const cWeapon* weapon = c ? (k ? c->GetSecondary() : c->GetPrimary()) : nullptr;
    float rate = weapon ? weapon->rate : MAX_SHOT_RATE;
    if (!(rate >= MIN_SHOT_RATE)) rate = MIN_SHOT_RATE;
    if (!(rate <= MAX_SHOT_RATE)) rate = MAX_SHOT_RATE;
    if (!ServerSlots[sender].shots[k].Take(timeGetTime(), rate, SHOT_BURST)) return false;
  }
  return true;
}

// Every human client but the sender and the host's own client gets the record: the host's objects are simulated
// here already, and bots have no machine to send to.
template <class tManager, class tRecord>
void Relay(tManager (&managers)[MAX_NET_CLIENTS], const tRecord& record, int sender) {
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    const sPlayerSlot& p = cBase::PlayerSlots[slot];
    if (slot == sender || slot == LocalPlayerSlot || !p.name[0] || p.bot) continue;
    managers[slot].Recive(&record);
  }
}
}  // namespace

// The hub's entry points also report to the pending-rules probe, so that the callers' routing stays checkable.

void cServer::Init() {
  ReportPendingRule("cServer::Init");
  for (int i = 0; i < MAX_NET_CLIENTS; ++i) {
    added[i] = 0;
    cars[i].Reset();
    soldiers[i].Reset();
    hks[i].Reset();
  }
}

void cServer::Done() {
  ReportPendingRule("cServer::Done");
  for (int i = 0; i < MAX_NET_CLIENTS; ++i) Remove(i);
}

void cServer::AddClient(int slot) {
  ReportPendingRule("AddClient", slot);
  if (!ValidSlot(slot) || added[slot]) return;
  if (cNetServer* server = ActiveNetServer())
    for (cNetInteligentObject* o : Scoreboard(slot)) server->AddInteligentObject(slot, o);
  cars[slot].SetID(slot);
  soldiers[slot].SetID(slot);
  hks[slot].SetID(slot);
  cars[slot].Init();
  soldiers[slot].Init();
  hks[slot].Init();
  added[slot] = 1;
}

void cServer::RemoveClient(int slot) {
  ReportPendingRule("RemoveClient", slot);
  Remove(slot);
}

void cServer::Remove(int slot) {
  if (!ValidSlot(slot) || !added[slot]) return;
  if (cNetServer* server = ActiveNetServer())
    for (cNetInteligentObject* o : Scoreboard(slot)) server->RemoveInteligentObject(slot, o);
  cars[slot].Done();
  soldiers[slot].Done();
  hks[slot].Done();
  added[slot] = 0;
}

void cServer::EnableClient(int slot) {
  ReportPendingRule("EnableClient", slot);
  if (!ValidSlot(slot)) return;
  cars[slot].SetEnable(true);
  soldiers[slot].SetEnable(true);
  hks[slot].SetEnable(true);
}

void cServer::AddSoldierToManagers(int objectNumber) {
  ReportPendingRule("AddSoldierToManagers", objectNumber);
  for (cNetwork_Human_Manager& m : soldiers) m.Add(objectNumber);
}

void cServer::RemoveSoldierFromManagers(int objectNumber) {
  ReportPendingRule("RemoveSoldierFromManagers", objectNumber);
  for (cNetwork_Human_Manager& m : soldiers) m.Clear(objectNumber);
}

void cServer::ClearHkFromManagers(int objectNumber) {
  for (cNetwork_Hk_Manager& m : hks) m.Clear(objectNumber);
}

void cServer::ClearCarFromManagers(int objectNumber) {
  for (cNetwork_Car_Manager& m : cars) m.Clear(objectNumber);
}

void cServer::SetRespawnClock(int value) {
  ReportPendingRule("SetRespawnClock", value);
  for (cNetTeamScoreState& s : teamScores) s.SetRespawnClock(value);
}

void cServer::SetRedScore(int value) {
  ReportPendingRule("SetRedScore", value);
  for (cNetTeamScoreState& s : teamScores) s.SetRedScore(value);
}

void cServer::SetGreenScore(int value) {
  ReportPendingRule("SetGreenScore", value);
  for (cNetTeamScoreState& s : teamScores) s.SetGreenScore(value);
}

void cServer::SetPlayerScore(int slot, int value) {
  ReportPendingRule("SetPlayerScore", slot);
  for (cNetPlayerScoreState& s : playerScores) s.Set(slot, value);
}

void cServer::SetPlayerDeaths(int slot, int value) {
  ReportPendingRule("SetPlayerDeaths", slot);
  for (cNetPlayerDeathsState& s : playerDeaths) s.Set(slot, value);
}

void cServer::ResetPlayerRow(int slot) {
  for (cNetPlayerScoreState& s : playerScores) s.Set(slot, 0);
  for (cNetPlayerDeathsState& s : playerDeaths) s.Set(slot, 0);
}

void cServer::DispatchPackets(sNetDatas* datas) {
  if (!datas || !datas->first) return;
  for (u32 i = 0; i < datas->count; ++i) {
    sNetMessage& box = datas->first[i];
    if (!box.inUse) continue;
    Route(box);
    // Handled or passed over, the box is free for its session layer again.
    box.inUse = 0;
  }
}

void cServer::Route(sNetMessage& box) {
  const int sender = box.target;
  if (sender != NET_TARGET_SERVER) {
    RouteFromClient(box);
    return;
  }
  // This machine's client part: everything comes from the server.
  cNetBuffer& b = box.buffer;
  if (b.GetReadableBits() < MSG_CHANNEL_BITS) return;
  const u32 channel = b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  if (channel == NET_CHANNEL_GAME) {
    ReadServerMessages(b, sender);
    return;
  }
  const int number = int(b.ReadUnsignedINT(OBJECT_NUMBER_BITS));
  if (!b.Owerflowed()) ApplyRecord(channel, number, b);
}

void cServer::RouteFromClient(sNetMessage& box) {
  const int sender = box.target;
  cNetBuffer& b = box.buffer;
  // A packet that no slot in use nor the server's own client sent is not read at all.
  if (!IsServer || !SenderAccepted(sender)) {
    ServerDrop(sender, DROP_SENDER, "packet");
    return;
  }
  if (b.GetReadableBits() < MSG_CHANNEL_BITS) return;
  const int afterChannel = b.GetReadPosBits() + MSG_CHANNEL_BITS;
  const u32 channel = b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  if (channel == NET_CHANNEL_GAME) {
    Serverprocess(b, sender);
    return;
  }
  const char* what = CHANNEL_NAMES[channel];
  const int number = int(b.ReadUnsignedINT(OBJECT_NUMBER_BITS));
  // Decoded whole first: a record cut short, with a bad float or with absurd damage goes nowhere.
  bool decoded = false;
  switch (channel) {
    case NET_CHANNEL_CAR:
      scratchCar.SetID(number);
      scratchCar.ClearMask(0xFFFFFFFFu);
      decoded = scratchCar.UnPack(&b) && RecordDamageSane(scratchCar);
      break;
    case NET_CHANNEL_HUMAN:
      scratchSoldier.SetID(number);
      scratchSoldier.ClearMask(0xFFFFFFFFu);
      decoded = scratchSoldier.UnPack(&b) && RecordDamageSane(scratchSoldier);
      break;
    default:
      scratchHk.SetID(number);
      scratchHk.ClearMask(0xFFFFFFFFu);
      decoded = scratchHk.UnPack(&b);
      break;
  }
  if (!decoded) {
    ServerDrop(sender, DROP_RECORD, what);
    return;
  }
  switch (RecordOwnerOf(channel, number, sender)) {
    case RECORD_OWNED:
      break;
    case RECORD_STALE:
      return;
    case RECORD_NOT_OWNED:
      ServerDrop(sender, DROP_OWNER, what);
      return;
  }
  if (channel == NET_CHANNEL_HUMAN && !ShotsWithinRate(scratchSoldier, number, sender)) {
    ServerDrop(sender, DROP_FLOOD, what);
    return;
  }
  if (channel == NET_CHANNEL_CAR) Relay(cars, scratchCar, sender);
  if (channel == NET_CHANNEL_HUMAN) Relay(soldiers, scratchSoldier, sender);
  if (channel == NET_CHANNEL_HK) Relay(hks, scratchHk, sender);
  // The server's own client's objects are the very bodies that produced the record.
  if (SenderIsOwnClient(sender)) return;
  b.SetReadPosBits(afterChannel);
  b.ReadUnsignedINT(OBJECT_NUMBER_BITS);
  if (ApplyRecord(channel, number, b) == RECORD_NOT_FOUND && channel == NET_CHANNEL_HUMAN &&
      !FindSlotSoldierByObjectNumber(number))
    logWrite("***\tcServer: %d human not found.", number);
}

void NetServerChangeMap(const char* name) {
  ReportPendingRule("NetServerChangeMap", intptr_t(name));
  if (cNetServer* server = ActiveNetServer()) server->ChangeMap(name);
}
