#include "game/Base.h"
#include "game/PendingRules.h"

void cBase::NetTick() { ReportPendingRule("NetTick"); }
void cBase::Update() { ReportPendingRule("Update"); }
