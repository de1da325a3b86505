#include "game/ServerDrops.h"

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "kernel/Log.h"
#include "network/NetMessage.h"
#include "platform/win/Clock.h"

namespace {
// Slots 0..63, the dedicated server's own client, and one entry that every other sender shares.
constexpr int SENDERS = 66;
const char* const REASON_NAMES[SERVER_DROP_REASONS] = {"sender", "slot", "soldier", "range",
                                                        "state",  "flood", "record", "owner"};

struct sSenderDrops {
  int counts[SERVER_DROP_REASONS];
  unsigned lastLog;
  int unlogged;
  bool logged;
};
sSenderDrops Drops[SENDERS];

int SenderIndex(int sender) {
  if (sender >= 0 && sender < 64) return sender;
  return sender == NET_TARGET_DEDICATED_OWN ? 64 : 65;
}

// Counts the drop and tells whether its line is due: the first one, then at most one a second.
bool DropDue(sSenderDrops& d, eServerDrop reason) {
  ++d.counts[reason];
  const unsigned now = timeGetTime();
  if (d.logged && now - d.lastLog < 1000) {
    ++d.unlogged;
    return false;
  }
  return true;
}

void DropLogged(sSenderDrops& d) {
  d.logged = true;
  d.lastLog = timeGetTime();
  d.unlogged = 0;
}

sSenderDrops ServerSide;  // what this machine's client part refused from the server
}  // namespace

void ServerDrop(int sender, eServerDrop reason, const char* what) {
  if (reason < 0 || reason >= SERVER_DROP_REASONS) return;
  sSenderDrops& d = Drops[SenderIndex(sender)];
  if (!DropDue(d, reason)) return;
  logWrite("----\tServer dropped %s from %d: %s (%d more not logged)", what ? what : "?", sender,
           REASON_NAMES[reason], d.unlogged);
  DropLogged(d);
}

void ClientDrop(eServerDrop reason, const char* what) {
  if (reason < 0 || reason >= SERVER_DROP_REASONS) return;
  if (!DropDue(ServerSide, reason)) return;
  logWrite("----\tClient dropped %s from the server: %s (%d more not logged)", what ? what : "?",
           REASON_NAMES[reason], ServerSide.unlogged);
  DropLogged(ServerSide);
}

int ClientDropCount(eServerDrop reason) {
  return reason < 0 || reason >= SERVER_DROP_REASONS ? 0 : ServerSide.counts[reason];
}

int ServerDropCount(int sender, eServerDrop reason) {
  if (reason < 0 || reason >= SERVER_DROP_REASONS) return 0;
  return Drops[SenderIndex(sender)].counts[reason];
}

void ResetServerDrops() {
  for (sSenderDrops& d : Drops) d = sSenderDrops{};
  ServerSide = sSenderDrops{};
}

namespace {
bool SlotInUse(int slot) { return slot >= 0 && slot < MAX_PLAYERS && cBase::PlayerSlots[slot].name[0] != 0; }
bool IsOwnClient(int sender) {
  if (IsDedicatedServer) return sender == NET_TARGET_DEDICATED_OWN;
  return LocalPlayerSlot >= 0 && sender == LocalPlayerSlot;
}
}  // namespace

bool SenderIsOwnClient(int sender) { return IsOwnClient(sender); }

bool SenderAccepted(int sender) { return IsOwnClient(sender) || SlotInUse(sender); }

bool SenderMayActFor(int sender, int slot) {
  if (!SlotInUse(slot) || !SenderAccepted(sender)) return false;
  if (IsOwnClient(sender) && cBase::PlayerSlots[slot].bot) return true;
  return sender == slot;
}
