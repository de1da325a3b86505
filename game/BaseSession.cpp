#include "game/Base.h"
#include "game/PendingRules.h"
#include "game/Server.h"

tPendingRulesProbe PendingRulesProbe = nullptr;

void cBase::Init() {
  ReportPendingRule("Init");
  ResetRecords();
  // The one network hub lives with the game state.
  static cServer Hub;
  ServerHub = &Hub;
}

void cBase::Done() {
  ReportPendingRule("Done");
  ReleaseRecords();
  ServerHub = nullptr;
}

void cBase::SetLoginInfo(sLoginInfo* info) { ReportPendingRule("SetLoginInfo", intptr_t(info)); }
void cBase::SetPlayerInfo(int slot, const char* name, bool bot, int team) { ReportPendingRule("SetPlayerInfo", slot); }
void cBase::LoadGameplay() { ReportPendingRule("LoadGameplay"); }
void cBase::OnSceneLoaded() { ReportPendingRule("OnSceneLoaded"); }
void cBase::ChangeMap(const char* name) { ReportPendingRule("ChangeMap", intptr_t(name)); }

// Until the language table is loaded a text is shown by its key.
const char* cBase::LanguageText(const char* key) { return key ? key : ""; }

void cBase::AttachHud(cGameHud* hud) {
  Hud = hud;
  if (!hud) return;
  for (sPickupMarker& m : PickupMarkers)
    if (!m.minimap) m.minimap = hud->AddMinimapObject(16, false, TEAM_SPECTATOR, false, cVector(0, 0, 0));
}

void cBase::QueueReload(sSoldierRecord* soldier) { ReportPendingRule("QueueReload", intptr_t(soldier)); }
void cBase::QueueWeaponSelect(sSoldierRecord* soldier, int entry) { ReportPendingRule("QueueWeaponSelect", entry); }
