#include "game/LocalRules.h"

#include "game/PendingRules.h"

void DominationLocalRules() { ReportPendingRule("DominationLocalRules"); }
void MissionLocalRules() { ReportPendingRule("MissionLocalRules"); }
void TdmLocalRules() { ReportPendingRule("TdmLocalRules"); }
void SinglePlayerLocalRules() { ReportPendingRule("SinglePlayerLocalRules"); }
void UpdateCallHkIndicator() {}
void UpdateLocalHudState() {}
void RebuildMissionTitles() {}
