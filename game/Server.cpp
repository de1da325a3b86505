#include "game/Server.h"

#include "game/PendingRules.h"

cServer* ServerHub = nullptr;

void cServer::DispatchPackets(sNetDatas* datas) { ReportPendingRule("DispatchPackets", intptr_t(datas)); }
void cServer::EnableClient(int slot) { ReportPendingRule("EnableClient", slot); }

void NetServerChangeMap(const char* name) { ReportPendingRule("NetServerChangeMap", intptr_t(name)); }
