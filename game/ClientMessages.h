// The client side of the game channel: the one run buffer of this machine's client (the local player's and the
// server's bots' requests share it) and the packers that append to it. The packers answer -1 when a precondition
// refuses (nothing sent) and 0 otherwise.
#pragma once
#include "game/CastClasses.h"
#include "game/GameRecords.h"
#include "kernel/NetworkSend.h"
#include "network/NetMessage.h"

extern sNetMessage ClientMessageBuffer;

// Sends a run that already ends with MSG_END: to the server through the client layer, or through the server layer
// (its target a slot) when no client runs. Answers what the server layer answers, else 0.
int SendClientMessage(cNetworkSend* send, sNetMessage* message);
// Ends and sends the open run; nothing when none is open.
void FlushClientMessages(cNetworkSend* send, sNetMessage* message);

int SendRespawnRequest(int slot, int team, int castId, int baseId, const sWeaponIdPair* weapons);
void SendGetGamestate();
int SendEnterVehicle(int slot);
int SendExitVehicle(int slot);
int SendChangeSeat(int slot, int n);
int SendSuicide(int slot);
int SendWeaponSelect(int slot, int weaponSlot);
int SendPendingWeaponSelect(int slot, int entry);
int SelectNextWeapon(int slot);
int SelectPreviousWeapon(int slot);
void SendReload(int slot);
bool SendCallHk(int slot);
void SendSceneReady();
void SendTeamCommand(int senderSlot, int menu, int item);
void SendChatToAll(int slot, const char* text);
void SendChatToTeam(int slot, int team, const char* text);

// Shows a team command to the local player when the sender is of the local player's team and has a soldier, and
// passes it to the bot plug-in.
void DeliverTeamCommand(int senderSlot, int menu, int item);

// Whether a built HK machine stands within call reach (120 m across the ground) of the position; the client's
// packer and the server's check of a call share it.
bool HkWithinCallReach(const cVector& at);

// A soldier reaches a vehicle within 4 m (the squared distance).
constexpr float VEHICLE_REACH2 = 16.0f;

