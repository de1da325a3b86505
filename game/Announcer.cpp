#include "game/PendingRules.h"
#include "game/ServerRules.h"

void Announce(int team, int announcement) { ReportPendingRule("Announce", team * 100 + announcement); }
void ShowAnnouncementVariant(int, int, int) {}
