#include "game/PendingRules.h"
#include "game/ServerRules.h"

void PopulateBots(bool add, int team, int excludedSlot) {
  ReportPendingRule(add ? "PopulateBots add" : "PopulateBots remove", team * 100 + excludedSlot);
}
