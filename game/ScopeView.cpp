#include "game/ScopeView.h"

#include "game/PendingRules.h"

void BeginScopeView(int soldierId) { ReportPendingRule("BeginScopeView", soldierId); }
void EndScopeView(int soldierId) { ReportPendingRule("EndScopeView", soldierId); }
void ResetScopeView(int soldierId) { ReportPendingRule("ResetScopeView", soldierId); }
