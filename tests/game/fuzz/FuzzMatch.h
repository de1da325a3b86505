// The small match the game channel's fuzz targets read their input against: the host's slot 0, remote humans in
// slots 1 (red) and 2 (green), a red bot in slot 3, their soldiers, a human without a soldier in slot 4; a cast and a
// weapon; bases with respawn points, a deathmatch point, a car and an HK machine. No world objects: the records
// stand as the scene task has not yet built them.
#pragma once
#include <cstdio>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameplayFiles.h"
#include "network/Network_Car.h"
#include "network/Network_Hk.h"
#include "network/Network_Human.h"

namespace fuzz {

inline sSoldierRecord* NewSoldier(int slot, int id, int team, bool bot, int objectNumber = 0) {
  sPlayerSlot& p = cBase::PlayerSlots[slot];
  std::snprintf(p.name, sizeof(p.name), "P%d", slot);
  p.id = slot;
  p.team = team;
  p.bot = bot ? 1 : 0;
  p.receivesBroadcasts = 1;
  sSoldierRecord* s = cBase::FreeSoldiers;
  cBase::FreeSoldiers = s->next;
  *s = sSoldierRecord{};
  s->id = id;
  s->team = team;
  s->state = RECORD_BUILT;
  s->objectNumber = objectNumber;
  s->pendingWeapon = s->secondWeapon = -1;
  s->castClass = 5;
  for (sWeaponPair& w : s->weapons) w = {-1, nullptr};
  s->weapons[0] = {0, cBase::FindWeaponById(44)};
  s->cast = cBase::FindCastById(30);
  s->playerSlot = &p;
  s->next = cBase::Teams[team].soldiers;
  cBase::Teams[team].soldiers = s;
  p.soldier = s;
  return s;
}

// The match on a listen host, every record released and made anew.
inline void BuildMatch() {
  cBase::ReleaseRecords();
  cBase::ResetRecords();
  IsServer = 1;
  LocalPlayerSlot = 0;
  AddWeapon(44, "Rifle");
  // A cast of each side: the green team plays cast 30, the red team cast 29.
  AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1);
  AddCast(29, "Raider", "F\\", "T\\", 0, nullptr, 100, 0, 0);
  cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10);
  cBase::AddBase(2, "GreenBase", 0, TEAM_GREEN, 200, 0, 0, 10);
  cBase::AddBase(3, "Hill", 1, TEAM_SPECTATOR, 100, 0, 0, 10);
  cBase::AddRespawnPoint(11, "RedBase", -10, 0, 0, 0, 0, 1, TEAM_RED);
  cBase::AddRespawnPoint(21, "GreenBase", 210, 0, 0, 0, 0, 1, TEAM_GREEN);
  cBase::AddTdmRespawnPoint(31, 0, 0, 50, 0, 0, 1, TEAM_SPECTATOR);
  cBase::AddVehicle(5, "RedBase", "Car", cVector(5, 0, 5), cVector(0, 0, 1), 0xFF, TEAM_RED, 20, 100, 0, 0, 1000, "",
                    1);
  cBase::AddHk(7, 50, 0, 50, 0, 0, 1, 30);
  NewSoldier(0, 10, TEAM_RED, false, 10);
  NewSoldier(1, 11, TEAM_RED, false, 11);
  NewSoldier(2, 12, TEAM_GREEN, false, 12);
  NewSoldier(3, 13, TEAM_RED, true, 13);
  std::snprintf(cBase::PlayerSlots[4].name, PLAYER_NAME_SIZE, "P4");
  cBase::SceneStateLoaded = 1;
}

// One packed record of each replication channel (slot 1's soldier, the car, the HK), each from its channel bits on,
// as a box carries it.
template <typename tKeep>
void PackRecords(tKeep keep) {
  cNetwork_Human soldier;
  soldier.SetID(11);  // object numbers
  soldier.SetEnable(true);
  soldier.state.damage = 10;
  soldier.AddMask(cNetwork_Human::ALL);
  cNetwork_Car car;
  car.SetID(20);
  car.SetEnable(true);
  car.state.xAxis = {1, 0, 0};
  car.AddMask(0x1FFF);
  cNetwork_Hk hk;
  hk.SetID(30);
  hk.SetEnable(true);
  hk.AddMask(cNetwork_Hk::DESTINATION | cNetwork_Hk::DYING);
  cNetRecord* records[] = {&soldier, &car, &hk};
  for (cNetRecord* r : records) {
    cNetBuffer b;
    r->Pack(&b);
    keep(b);
  }
}

}  // namespace fuzz
