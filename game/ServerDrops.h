// What the server refuses from its clients: every dropped message or record is counted per sender and reason, and
// logged at most once a second per sender with the drops that were not logged since, so that a flood cannot turn
// into a disk flood. A remote client whose refusals pile up faster than a human's slips could cause is kicked.
#pragma once
#include "kernel/Types.h"

enum eServerDrop : int {
  DROP_SENDER,     // not a player slot in use, nor the server's own client
  DROP_SLOT,       // names a slot the sender may not act for
  DROP_SOLDIER,    // names a soldier that is unknown or not the sender's
  DROP_RANGE,      // a field out of range or a value that is not finite
  DROP_STATE,      // not allowed in the present game state (already alive, queue full, ...)
  DROP_FLOOD,      // repeated faster than the server answers
  DROP_RECORD,     // a replication record that does not decode
  DROP_OWNER,      // a replication record for an object the sender does not simulate
  SERVER_DROP_REASONS
};

// Every refusal of a remote player's client adds one to its count, which forgives KICK_FORGIVEN_PER_S a second;
// past KICK_THRESHOLD the client is kicked (the reason its player is shown is "kicked"). An honest client's
// refusals come from races of a few messages (a seat taken a moment earlier, a car just left), far below this.
constexpr int KICK_THRESHOLD = 60;
constexpr float KICK_FORGIVEN_PER_S = 5.0f;

// Counts and (when due) logs one drop; `what` names the message or channel. May kick the sender.
void ServerDrop(int sender, eServerDrop reason, const char* what);
// The kicks of remote clients for their refusals since the last reset.
int ServerKickCount();
// A player takes the slot or renames: the refusals of another client session count no more towards a kick.
void ForgiveRefusals(int slot);
// The drops counted for the sender and reason since the last reset.
int ServerDropCount(int sender, eServerDrop reason);
// Resets both sides' counts and which objects the senders simulated.
void ResetServerDrops();

// The client side's refusals of the server's messages, with the same reasons, counted and logged the same way.
void ClientDrop(eServerDrop reason, const char* what);
int ClientDropCount(eServerDrop reason);

// A token bucket: at most `burst` takes at once, refilled at `perSecond`; zeroed, it is full. Times are ms.
struct sRateBucket {
  u32 at;
  float used;  // takes not yet refilled
  bool Take(u32 now, float perSecond, float burst);
};

// Whether a packet's sender is one the server takes at all: a player slot 0..31 in use, or the server's own client
// (the host's slot on a listen server, NET_TARGET_DEDICATED_OWN on a dedicated one).
bool SenderAccepted(int sender);
// Whether the sender may act for the slot: a remote client for its own slot only; the server's own client for the
// host's slot and for every bot slot. False for any slot outside 0..31 or not in use.
bool SenderMayActFor(int sender, int slot);
// Whether the sender is the server's own client (whose objects are simulated on the server).
bool SenderIsOwnClient(int sender);
