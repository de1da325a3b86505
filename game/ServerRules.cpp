#include "game/ServerRules.h"

#include "game/PendingRules.h"

void OnSupplyAmmoHit(cCollision* hit) { ReportPendingRule("OnSupplyAmmoHit", intptr_t(hit)); }
void OnSupplyHealthHit(cCollision* hit) { ReportPendingRule("OnSupplyHealthHit", intptr_t(hit)); }
void OnEmpBlast(cCollision* hit) { ReportPendingRule("OnEmpBlast", intptr_t(hit)); }
void SendMissionData(cNetworkSend* send, sNetMessage* message) {
  ReportPendingRule("SendMissionData", intptr_t(message));
}
