// The server's checks of a decoded client message against the sender's rights and the game state, made before any
// handler acts on it, and the per-slot bookkeeping they need. A refused message is dropped whole through ServerDrop.
#pragma once
#include "game/GameMessages.h"
#include "game/GameRecords.h"
#include "game/ServerDrops.h"

// A slot gets at most one full game state in this time; a request inside it waits for its end.
constexpr u32 FULL_STATE_PERIOD_MS = 2000;
// A soldier the server created for a slot counts as on its way until the server's own client has read its creation,
// at most this long: a game state waits for it, and the slot's further respawn requests are passed over (a creation
// that never arrives must not hold either back for good).
constexpr u32 FULL_STATE_HOLD_MS = 5000;
// For this long after a slot's player left or was renamed, a request naming the slot by its former player is one
// that was on its way (a bot's respawn while the team balance takes the bot out), not a refusal.
constexpr u32 SLOT_CHANGE_GRACE_MS = 2000;

struct sServerSlotState {
  u8 fullStateRequested;  // since fullStateRequestedAt
  u8 fullStateSent;  // fullStateSentAt holds the time of the last one
  u32 fullStateSentAt;
  u32 fullStateRequestedAt;
  u8 sceneReady;  // honoured once per game start
  u8 soldierInFlight;
  u32 soldierCreatedAt;
  int soldierInFlightId;  // the id of the last soldier made for the slot
  int soldierInFlightNumber;  // and its object number on the wire
  u8 soldierRead;             // the server's own client has read its creation (registered or refused it)
  // The team + 1 of the last soldier the server made for the slot (0: none yet). The slot's own team follows only
  // when its client hears of the soldier, and the bot population must not count the player in its old team meanwhile.
  u8 soldierTeam;
  int runActions;  // weapon choices and reloads relayed for the slot's soldier in the present run
  u8 vacated;      // its former player left or was renamed, at vacatedAt
  u32 vacatedAt;
  u8 requestLogged;  // the server tick has logged the waiting request
  sRateBucket asked[MSG_CL_COUNT];  // the client's requests by message id, each kind at a player's pace
  sRateBucket shots[2];             // the shots its soldier records start, primary and secondary weapon
};
extern sServerSlotState ServerSlots[MAX_PLAYERS];

// A record that starts a shot may come at most at the weapon's rate, with a few at once for bunched packets.
constexpr float SHOT_BURST = 4.0f;

// Whether a soldier made for the slot less than `withinMs` ago is not yet the slot's soldier in the records: its
// creation went out to the slots that took broadcasts then, and the server's own client has not read it yet. While
// it is on its way, the slot gets no second soldier: the own client may take longer than a bot's pace of asking
// (a frame held up by a level load), and a second creation would be refused everywhere.
bool SoldierOnItsWay(int slot, u32 withinMs);
// The server's own client has read the creation of the soldier: it is on its way no more, whatever became of it.
void NoteSoldierCreationRead(int slot, int soldierId);

// Whether the server acts on the message from this sender now; false after counting and logging the drop. A remote
// client may ask each kind only at the pace of a player's keys and mouse; beyond it the message is dropped as a
// flood (and counts towards a kick). The server's own client is not limited.
bool ServerMayHandle(const sGameMessage& m, int sender);
// The server's copy of the soldier, when the sender may act for it; null for any other id, 0 included.
sSoldierRecord* SenderSoldier(int soldierId, int sender);
