// What the plug-in knows of the game: the records the game announced to it, the callbacks it was handed, the game's
// settings, and its own random generator. Records are read when used, never when announced (bases, stations and
// weapons arrive before their fields are filled).
#pragma once
#include <string>
#include <vector>

#include "ai/BotDataDrops.h"
#include "game/GameRecords.h"
#include "kernel/AiPlugin.h"
#include "kernel/Random.h"

class cPhEngine;

// The requests the server decides: every one goes through these, so bots obey the players' rules.
struct sBotCallbacks {
  tAiRespawn respawn = nullptr;
  tAiRespawnWithWeapons respawnWithWeapons = nullptr;
  tAiSelectWeapon selectWeapon = nullptr;
  tAiReload reload = nullptr;
  tAiVehicle enterVehicle = nullptr;
  tAiVehicle exitVehicle = nullptr;
  tAiChangeSeat changeSeat = nullptr;
  tAiCallHk callHk = nullptr;
  tAiGetOcclusion occlusion = nullptr;  // never used for sight: it answers 0 both for "blocked" and "no sound"
  tAiSendTeamCommand teamCommand = nullptr;
  tAiOpenFile openFile = nullptr;
  tAiCloseFile closeFile = nullptr;
};

struct sBotWorld {
  // Announced records, in order of announcement. Player slots and bases live for the whole game; vehicles are
  // reached through their bases' lists (ForEachVehicle), which the game keeps current.
  std::vector<sPlayerSlot*> players;
  std::vector<sBaseRecord*> bases;  // the team-deathmatch pseudo-base (id 0) among them once announced
  std::vector<sHkRecord*> hks;
  std::vector<sCastRecord*> casts;
  std::vector<sWeaponRecord*> weapons;
  std::vector<sUploadStation*> energyStations;
  std::vector<sUploadStation*> weaponStations;
  std::vector<sMissionObjectRecord*> missionObjects;
  sMissionObjective* objectives = nullptr;  // owned by the game
  int objectiveCount = 0;
  int missionTeam = TEAM_SPECTATOR;
  int missionOrder = 0;
  cDataDrops drops;  // mission data dropped by carriers that fell
  int gameMode = -1;
  int botSkill = 1;  // held to 0..2
  std::string sceneName;
  sBotCallbacks callbacks;
  tAiDebugLine debugLine = nullptr;
  cPhEngine* physics = nullptr;  // "System.Physics", read at each tick
  u32 random = 0;  // the bots' own generator ("GamePlay.BotSeed"); never the program's shared one
  u32 now = 0;     // simulated ms of the running operation
  int askedCast[MAX_PLAYERS] = {};  // by slot: the cast id of the bot's last respawn request (its soldier to come)

  int Draw() { return RandomStep(random); }
  float Fraction() { return float(Draw()) * (1.0f / float(RANDOM_MAX)); }
  // 0..n-1; 0 when n < 1.
  int Below(int n) { return n < 1 ? 0 : Draw() % n; }
};

// The pseudo-base of team deathmatch: id 0, never a respawn base.
inline bool IsTdmPseudoBase(const sBaseRecord* b) { return b && b->id == 0; }

// Every vehicle of every announced base (the pseudo-base's list in team deathmatch), current as the game keeps them.
template <class F>
void ForEachVehicle(const sBotWorld& w, F visit) {
  for (const sBaseRecord* b : w.bases)
    for (sVehicleRecord* v = b->vehicles; v; v = v->next) visit(*v);
}
