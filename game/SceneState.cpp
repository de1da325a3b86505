#include "game/PendingRules.h"
#include "game/Server.h"

void LoadSceneState(const char* scene) { ReportPendingRule("LoadSceneState", intptr_t(scene)); }
