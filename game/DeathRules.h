// The death rules that the modes' server rules share: a dying soldier's kill, and the deaths and respawns of HK
// machines and vehicles. Everything goes to the clients on the server's broadcast.
#pragma once
#include "game/GameRecords.h"

// A built soldier that is not yet dead, has a control and no health left.
bool IsDying(const sSoldierRecord* soldier);
// Credits the kill, marks the soldier dead and tells every client (no pickup drop, no leader).
void AnnounceKill(sSoldierRecord* soldier);
// Soldiers (a rider with its vehicle) and the vehicles of one list that left the level take a death by the world,
// which the death rules then announce and respawn.
void KillLostSoldiers();
void KillLostVehicles(sVehicleRecord* vehicles);
// HK machines: shot down (scored for the shooter when `score` is set) and back at their respawn time.
void UpdateHkDeaths(bool score);
// One vehicle list: abandon damage, the wreck with its passengers put out, the respawn. With a base given, a
// destroyed vehicle waits while its base belongs to another team.
void UpdateVehicleDeaths(sVehicleRecord* vehicles, const sBaseRecord* base);
