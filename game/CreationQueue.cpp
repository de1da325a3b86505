#include "game/Base.h"
#include "game/PendingRules.h"

void cBase::ProcessCreationQueue() { ReportPendingRule("ProcessCreationQueue"); }
void cBase::OnSoldierCreated() { ReportPendingRule("OnSoldierCreated"); }
void cBase::OnVehicleCreated() { ReportPendingRule("OnVehicleCreated"); }
void cBase::OnVehicleDeleted(int id) { ReportPendingRule("OnVehicleDeleted", id); }
void cBase::OnHkCreated() { ReportPendingRule("OnHkCreated"); }
void cBase::OnHkDeleted(int id) { ReportPendingRule("OnHkDeleted", id); }
void cBase::OnMissionObjectCreated() { ReportPendingRule("OnMissionObjectCreated"); }
void cBase::OnMissionObjectDeleted(int id) { ReportPendingRule("OnMissionObjectDeleted", id); }
void RecivePlayerDeletingInfo(int id) { ReportPendingRule("RecivePlayerDeletingInfo", id); }
