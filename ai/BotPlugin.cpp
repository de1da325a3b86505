#include "ai/BotPlugin.h"

cBotPlugin::cBotPlugin() = default;
void cBotPlugin::Tick() {}
void cBotPlugin::Release() { delete this; }
void cBotPlugin::OnBotAdded(sPlayerSlot*) {}
void cBotPlugin::OnBotRemoved(sPlayerSlot*) {}
void cBotPlugin::OnPlayerAdded(sPlayerSlot*) {}
void cBotPlugin::OnPlayerRemoved(sPlayerSlot*) {}
void cBotPlugin::OnVehicleAdded(sVehicleRecord*) {}
void cBotPlugin::OnTeamCommand(int, int, int) {}
void cBotPlugin::SetGameRules(int, int) {}
void cBotPlugin::SetMissionObjectives(sMissionObjective*, int) {}
void cBotPlugin::OnMissionObjectAdded(sMissionObjectRecord*) {}
void cBotPlugin::OnBaseAdded(sBaseRecord*) {}
void cBotPlugin::OnWeaponAdded(sWeaponRecord*) {}
void cBotPlugin::OnEnergyUploadAdded(sUploadStation*) {}
void cBotPlugin::OnWeaponUploadAdded(sUploadStation*) {}
void cBotPlugin::OnRespawnWave() {}
int* cBotPlugin::PickBotToKill(int) { return nullptr; }
void cBotPlugin::OnCastAdded(sCastRecord*) {}
void cBotPlugin::OnHkAdded(sHkRecord*) {}
void cBotPlugin::SetSceneName(const char*) {}
void cBotPlugin::OnProjectileLaunched(cCollision*) {}
void cBotPlugin::OnHit(cCollision*) {}
void cBotPlugin::Draw() {}
void cBotPlugin::OnKeyDown(int) {}
void cBotPlugin::OnKeyUp(int) {}
cBotBrain* cBotPlugin::BrainOf(int) const { return nullptr; }
