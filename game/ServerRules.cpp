#include "game/ServerRules.h"

#include "game/PendingRules.h"

void OnSupplyAmmoHit(cCollision* hit) { ReportPendingRule("OnSupplyAmmoHit", intptr_t(hit)); }
void OnSupplyHealthHit(cCollision* hit) { ReportPendingRule("OnSupplyHealthHit", intptr_t(hit)); }
void OnEmpBlast(cCollision* hit) { ReportPendingRule("OnEmpBlast", intptr_t(hit)); }
void ServerKillSoldier(sSoldierRecord* soldier) { ReportPendingRule("ServerKillSoldier", intptr_t(soldier)); }
void PopulateBots(bool add, int team, int excludedSlot) {
  ReportPendingRule(add ? "PopulateBots add" : "PopulateBots remove", team * 100 + excludedSlot);
}
void SendMissionData(cNetworkSend* send, sNetMessage* message) {
  ReportPendingRule("SendMissionData", intptr_t(message));
}
void Announce(int team, int announcement) { ReportPendingRule("Announce", team * 100 + announcement); }
