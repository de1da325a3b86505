// Inside the client's reader: the handler groups that fill its table, and the checks and the bounded event posts
// that every handler uses before it acts.
#pragma once
#include "game/GameMessages.h"
#include "game/GameNames.h"
#include "game/ServerDrops.h"

// Each group sets the handlers of its messages.
void AddClientRecordHandlers(sGameMessageHandlers& table);   // soldiers, kills, bases, casts, weapons, scores, clock
void AddClientVehicleHandlers(sGameMessageHandlers& table);  // seats, vehicles, HK, weapons in use, stations, pickups
void AddClientMatchHandlers(sGameMessageHandlers& table);    // mode, game over, missions, chat, map, limits, refresh

// The name of a server message id, for drop lines.
const char* ServerMessageName(int id);

// Checks of decoded fields. Each refusing check counts and logs the drop of message `id` (ClientDrop) and returns
// false; the handler then returns without changing anything.
bool ClientSlot(int id, u32 slot);         // 0..31
bool ClientSlotInUse(int id, u32 slot);    // 0..31 and a player in it
// 0..31, and false without a refusal for a slot without a player: a score, deaths or ping value of a player who has
// just left (or is not announced yet) comes late or early, not wrong.
bool ClientSlotListed(int id, u32 slot);
bool ClientTeam(int id, u32 team);         // 0..2
bool ClientFloats(int id, const sGameMessage& m, int first, int count, float limit);  // finite, |v| <= limit
bool ClientName(int id, const char* name, eGameNameKind kind);  // the game's name rule (CheckGameName)
bool ClientRefuse(int id, eServerDrop reason);  // always false, after counting and logging the drop

// Sound events from server messages: at most CLIENT_SOUNDS_PER_STEP per engine step, the rest are dropped (they are
// only sounds). False when the event was not posted.
constexpr int CLIENT_SOUNDS_PER_STEP = 64;
bool PostClientSound(u32 event, void* data);

// The server says its scene state is complete (or the match is over before it said so): the scene task hears it once
// per change of SceneStateLoaded, however often the server repeats it.
void MarkSceneStateLoaded();

// --- soldier actions from server messages
// A reload or a weapon change that a server message starts posts to the scene and sound tasks at once, however often
// the server repeats it; these share the sounds' room of the engine step. False (the message dropped, counted as a
// flood) when the room is spent.
bool ClientActionRoom(int id);

// The match group's own state (what it last announced, its once-a-step limits), back to its start values.
void ResetClientMatchState();
