#include "game/Missions.h"

#include "game/PendingRules.h"

int AddMissionObject(int id, const char* name, const char* fileName, const cMatrix& matrix, int active, float health) {
  ReportPendingRule("AddMissionObject", id);
  return -1;
}
