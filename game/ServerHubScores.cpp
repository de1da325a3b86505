// The hub's team scoreboard operations, empty until the scoreboard objects replicate them.
#include "game/PendingRules.h"
#include "game/Server.h"

void cServer::SetRedScore(int value) { ReportPendingRule("SetRedScore", value); }
void cServer::SetGreenScore(int value) { ReportPendingRule("SetGreenScore", value); }
