// The server side of the game channel: the two message objects that collect the server's messages, the flush that
// fans a broadcast run out to every ready human player, and the packers of the server's messages.
#pragma once
#include "game/GameMessages.h"
#include "game/GameRecords.h"
#include "kernel/NetworkSend.h"
#include "network/NetMessage.h"

extern sNetMessage ServerBroadcastMessage;  // target every client; every event of the running match
extern sNetMessage ServerTargetedMessage;   // target one slot, set just before use
extern u8 ServerBroadcastMode;              // set: a flush goes to every ready human slot
extern int GameOverReason;
extern int GameOverWinner;

// Starts a message of `bits` payload bits whose fields the caller writes: flushes first when at most bits + 12 bits
// are left, opens the run, writes the id. False, writing nothing, when it would not fit even an empty run.
bool BeginServerMessage(cNetworkSend* send, sNetMessage* message, int id, int bits);
// Ends and sends the run; nothing when none is open.
void FlushServerMessage(cNetworkSend* send, sNetMessage* message);
// Appends any server message through its layout, with its room check.
void ServerSendMessage(cNetworkSend* send, sNetMessage* message, const sGameMessage& m);

void ServerSendCreateSoldier(cNetworkSend* send, sNetMessage* message, int soldierId, int slot, int team, int castId,
                             int respawnPointId, int objectNumber, int currentEntry, const sWeaponIdPair* weapons,
                             const char* name);
void ServerSendKill(cNetworkSend* send, sNetMessage* message, int victimId, int killer);
void ServerSendCreateBase(cNetworkSend* send, sNetMessage* message, const sBaseRecord* base);
void ServerSendLeader(cNetworkSend* send, sNetMessage* message, int leader);
void ServerSendCreateVehicle(cNetworkSend* send, sNetMessage* message, const sVehicleRecord* vehicle,
                             const char* baseName);
void ServerSendCreateRespawnPoint(cNetworkSend* send, sNetMessage* message, const sRespawnPoint* point,
                                  const char* baseName);
void ServerSendBaseCaptured(cNetworkSend* send, sNetMessage* message, int slot, int baseId, int team);
void ServerSendTeamScore(cNetworkSend* send, sNetMessage* message, int team, int score);
void ServerSendRespawnClock(cNetworkSend* send, sNetMessage* message, int ms);
void ServerSendCreateHk(cNetworkSend* send, sNetMessage* message, const sHkRecord* hk);
void ServerSendCreateCast(cNetworkSend* send, sNetMessage* message, const sCastRecord* cast);
void ServerSendCreateWeapon(cNetworkSend* send, sNetMessage* message, const sWeaponRecord* weapon);
void ServerSendVehicleDestroyed(cNetworkSend* send, sNetMessage* message, int vehicleId);
void ServerSendVehicleRespawn(cNetworkSend* send, sNetMessage* message, int vehicleId);
// The end of the match, with the seconds left until the server changes the map (its own end screen's delay), so
// that joined players can count down to it.
void ServerSendGameOver(cNetworkSend* send, sNetMessage* message, int reason, int winner);
// The end screen's delay before the next map: a dedicated server's, or a listen host's.
constexpr int NEXT_MAP_DELAY_DEDICATED_MS = 10000;
constexpr int NEXT_MAP_DELAY_SERVER_MS = 25000;
void ServerSendCreateTdmRespawnPoint(cNetworkSend* send, sNetMessage* message, const sRespawnPoint* point);
void ServerSendCreateTdmVehicle(cNetworkSend* send, sNetMessage* message, const sVehicleRecord* vehicle);
void ServerSendWeaponUpload(cNetworkSend* send, sNetMessage* message, const sUploadStation* station);
void ServerSendEnergyUpload(cNetworkSend* send, sNetMessage* message, const sUploadStation* station);
void ServerSendAmmoRefill(cNetworkSend* send, sNetMessage* message, int soldierId, float fraction);
void ServerSendHealthChange(cNetworkSend* send, sNetMessage* message, int soldierId, float fraction);
void ServerSendBlastDamage(cNetworkSend* send, sNetMessage* message, int victimId, int attackerId, float fraction);
void ServerSendHkDestroyed(cNetworkSend* send, sNetMessage* message, int hkId);
void ServerSendHkRespawn(cNetworkSend* send, sNetMessage* message, int hkId);
void ServerSendPickupDropped(cNetworkSend* send, sNetMessage* message, int soldierId);
void ServerSendPickupTaken(cNetworkSend* send, sNetMessage* message, int soldierId);
void ServerSendPickupRemoved(cNetworkSend* send, sNetMessage* message, int markerId);
void ServerSendAnnounce(cNetworkSend* send, sNetMessage* message, int team, int announcement);
void ServerSendMissionObjectDestroyed(cNetworkSend* send, sNetMessage* message, const sMissionObjectRecord* object);
void ServerSendObjectiveDone(cNetworkSend* send, sNetMessage* message, int index);
// Sends the map change to every slot in use, one at a time, then changes the map here.
void ServerSendChangeMap(cNetworkSend* send, sNetMessage* message, const char* name);

// The server's vehicle rules: seat a soldier, take it out, move it to another seat. A human's request for a full
// vehicle takes out the last bot found in it (the human is not seated in that call).
void ServerEnterVehicle(cNetworkSend* send, sNetMessage* message, int soldierId, int vehicleId);
void ServerExitVehicle(cNetworkSend* send, sNetMessage* message, int soldierId, int vehicleId);
void ServerChangeSeat(cNetworkSend* send, sNetMessage* message, int soldierId, int seat);
