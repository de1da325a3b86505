// The server's reader of its clients' game runs: each client message is checked against the sender's rights and the
// game state, then turned into the server's decision (a soldier, a state answer, a vehicle order, a relay to every
// client). Also the whole game state that a client gets once its scene is loaded.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cNetBuffer;

// Reads and handles one run a client sent (read position just after the channel bits), then flushes the broadcast.
// The sender is the client's player slot, or NET_TARGET_DEDICATED_OWN for the dedicated server's own client.
void Serverprocess(cNetBuffer& buffer, int sender);

// The deathmatch respawn point for a soldier of the team, by the time since each point was last used and the
// soldiers around it; the winner is marked used now. 0 for an empty list.
int ChooseTdmRespawnPoint(int team);

// Sends the whole game state to one player slot through the targeted message; nothing for a free slot.
void SendFullGameState(int slot);
// Milliseconds to the server's next respawn wave, as the wire carries them (16 bits).
u32 TimeToNextWave();
// Answers every slot in use whose request is marked, each at most once per FULL_STATE_PERIOD_MS; not while the
// match is over or the server's own scene state is not loaded.
void SendDueFullGameStates();

// The reader's per-slot bookkeeping: every slot at a game start, one slot when a player takes it (with the refusals
// counted towards a kick). `vacated`: the slot's former player left or was renamed, noted for SlotChangedLately.
void ResetServerReader();
void ResetServerReaderSlot(int slot, bool vacated = false);
// A scene load starts a game: every slot's client may tell once more that its scene is ready.
void ResetSceneReadyFlags();

// The pending HK call that an idle HK machine takes over; the caller is a player id + 1.
struct sHkCall {
  cVector target;
  int caller;
  u8 pending;
};
extern sHkCall HkCall;
