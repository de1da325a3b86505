// The mission file of a map: the objectives of a mission and the respawn policy of single player.
#include <cstdint>

#include "game/Missions.h"
#include "game/PendingRules.h"

void LoadMissionFile(const char* map) { ReportPendingRule("LoadMissionFile", intptr_t(map)); }
