// The server's share of the network game tick, its death rules and the steps the tick is made of.
#pragma once

struct sSoldierRecord;

// The server tick: full states, bots, pings, upload stations, the mode's rules, station effects, scoreboard,
// respawn waves and the flush of the broadcast.
void ServerTick();
void SendNextPing();
void SendStationEffects();
void SendRespawnWave();
// The upload stations' count of every built soldier (refill and healing at 5 % a second).
void UpdateUploadStations();
// Copies changed team and player scores into the scoreboard.
void SyncScoreboard();
// The death rules of Domination, Mission and single player: soldiers, HK machines and the bases' vehicles.
void CheckDeaths();
// Resolves the soldier's killer (an HK's owner for an HK kill) and scores the kill; answers the killer value to send.
int CreditKill(sSoldierRecord* victim);
