// The mission rules: captures, downloads and targets of the objectives, the objective markers and the dropped data
// pickups, on the server and, in client mode, on every machine.
#include <cstdint>

#include "game/Base.h"
#include "game/Missions.h"
#include "game/PendingRules.h"

void MissionBaseStep(sBaseRecord* base, bool clientMode) {
  ReportPendingRule("MissionBaseStep", base ? base->id * 2 + clientMode : -1);
}
void MissionObjectStep(sMissionObjectRecord* object, bool clientMode) {
  ReportPendingRule("MissionObjectStep", object ? object->id * 2 + clientMode : -1);
}
void MissionBaseRules(sBaseRecord* base, sMissionObjective* objectives, int count) {}
void MissionObjectRules(sMissionObjectRecord* object, sMissionObjective* objectives, int count, bool clientMode) {}
void PickupRules() { ReportPendingRule("PickupRules"); }
void DropPickup(sSoldierRecord* soldier) { ReportPendingRule("DropPickup", soldier ? soldier->id : 0); }
void SendObjectiveDone(const sMissionObjective* objective) {}
bool IsGreyOccupationDone(const sSoldierRecord* soldier, const sBaseRecord* base, const sMissionObjective* objectives,
                          int count) {
  return false;
}
