#include "game/Base.h"
#include "game/PendingRules.h"

void cBase::NetTick() { ReportPendingRule("NetTick"); }
void cBase::Update() { ReportPendingRule("Update"); }
// The ids go to the probe as one value: soldier, vehicle and seat in decimal places.
void ApplyVehicleEnter(int soldierId, int vehicleId, int seat) {
  ReportPendingRule("ApplyVehicleEnter", intptr_t(soldierId) * 1000000 + intptr_t(vehicleId) * 10 + seat);
}
void ApplyVehicleExit(int soldierId, int vehicleId) {
  ReportPendingRule("ApplyVehicleExit", intptr_t(soldierId) * 1000000 + intptr_t(vehicleId) * 10);
}
