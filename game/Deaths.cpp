#include "game/PendingRules.h"
#include "game/ServerRules.h"
#include "game/ServerTick.h"

void ServerKillSoldier(sSoldierRecord* soldier) { ReportPendingRule("ServerKillSoldier", intptr_t(soldier)); }
void CheckDeaths() {}
int CreditKill(sSoldierRecord*) { return 0; }
