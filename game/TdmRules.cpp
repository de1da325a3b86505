// The server rules of team deathmatch: the plug-in's wave call, the deaths of soldiers, HK machines and the
// deathmatch vehicles with their respawns, and the time and frag limits.
#include "game/Base.h"
#include "game/BaseWalk.h"
#include "game/DeathRules.h"
#include "game/GameGlobals.h"
#include "game/ModeRules.h"
#include "kernel/AiPlugin.h"

void TdmServerRules() {
  if (!cBase::ModeRulesRunning) return;
  if (AiPlugin) AiPlugin->OnRespawnWave();
  KillLostSoldiers();
  KillLostVehicles(cBase::TdmBase.vehicles);
  ForEachSoldier([](sSoldierRecord* s) {
    if (IsDying(s)) AnnounceKill(s);
  });
  UpdateHkDeaths(false);
  UpdateVehicleDeaths(cBase::TdmBase.vehicles, nullptr);
  CheckLimitEnds();
}
