#include "game/ServerDrops.h"

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/RecordRouting.h"
#include "kernel/Log.h"
#include "network/NetMessage.h"
#include "network/NetRecord.h"
#include "network/NetServer.h"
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
  sRateBucket kick;  // the refusals not yet forgiven
  u64 session;       // whose refusals they are (cNetServer::Session)
};
sSenderDrops Drops[SENDERS];
int Kicks = 0;

bool SlotInUse(int slot) { return slot >= 0 && slot < MAX_PLAYERS && cBase::PlayerSlots[slot].name[0] != 0; }
bool IsOwnClient(int sender) {
  if (IsDedicatedServer) return sender == NET_TARGET_DEDICATED_OWN;
  return LocalPlayerSlot >= 0 && sender == LocalPlayerSlot;
}

// The refusals count against one client session (its address and token), never against a name: a rename keeps
// them, and a new client in the place starts without them.
void FollowSession(int slot, sSenderDrops& d) {
  const cNetServer* server = ActiveNetServer();
  const u64 session = server ? server->Session(slot) : 0;
  if (d.session == session) return;
  d.session = session;
  d.kick = sRateBucket{};
}

// Only a remote human's client is kicked: the server's own client speaks for the host and the bots, and a sender
// that is no player has nothing to lose (its packets are not read at all).
void CountTowardsKick(int sender, sSenderDrops& d, const char* what) {
  if (!SlotInUse(sender) || IsOwnClient(sender) || cBase::PlayerSlots[sender].bot) return;
  FollowSession(sender, d);
  if (d.kick.Take(timeGetTime(), KICK_FORGIVEN_PER_S, float(KICK_THRESHOLD))) return;
  d.kick = sRateBucket{};
  cNetServer* server = ActiveNetServer();
  if (!server || !server->Kick(sender)) return;
  ++Kicks;
  logWrite("----\tServer kicked %d: too many refused messages, the last %s", sender, what ? what : "?");
}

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
  if (DropDue(d, reason)) {
    logWrite("----\tServer dropped %s from %d: %s (%d more not logged)", what ? what : "?", sender,
             REASON_NAMES[reason], d.unlogged);
    DropLogged(d);
  }
  if (reason != DROP_SENDER) CountTowardsKick(sender, d, what);
}

int ServerKickCount() { return Kicks; }

void ForgiveRefusals(int slot) {
  if (slot >= 0 && slot < MAX_PLAYERS) FollowSession(slot, Drops[slot]);
}

bool sRateBucket::Take(u32 now, float perSecond, float burst) {
  used -= float(now - at) * perSecond * 0.001f;
  if (!(used > 0.0f)) used = 0.0f;
  at = now;
  if (used + 1.0f > burst) return false;
  used += 1.0f;
  return true;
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
  Kicks = 0;
  ResetRecordOwners();
}

bool SenderIsOwnClient(int sender) { return IsOwnClient(sender); }

bool SenderAccepted(int sender) { return IsOwnClient(sender) || SlotInUse(sender); }

bool SenderMayActFor(int sender, int slot) {
  if (!SlotInUse(slot) || !SenderAccepted(sender)) return false;
  if (IsOwnClient(sender) && cBase::PlayerSlots[slot].bot) return true;
  return sender == slot;
}
