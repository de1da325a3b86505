#include "game/Missions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "game/PendingRules.h"
#include "kernel/FileParser.h"

int AddMissionObject(int id, const char* name, const char* fileName, const cMatrix& matrix, int active, float health) {
  ReportPendingRule("AddMissionObject", id);
  return -1;
}

void ReadMissionTitles() {
  cFileParser parser;
  parser.Init(2048);
  if (!parser.ParseFile("MenuDatas\\Missions.dat")) return;
  while (parser.GetToken(true)) {
    const std::string number = parser.Token();
    if (!parser.GetToken(true)) return;
    char* end = nullptr;
    errno = 0;
    const long id = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end || errno == ERANGE) continue;
    for (sMissionTitle& t : cBase::MissionTitles) {
      if (t.id < 0 || t.id != id) continue;
      std::strncpy(t.text, parser.Token(), sizeof(t.text) - 1);
      t.text[sizeof(t.text) - 1] = 0;
    }
  }
}

// --- the mission steps and the pickups: the mission rules fill them.
void MissionBaseStep(sBaseRecord* base, bool clientMode) {
  ReportPendingRule("MissionBaseStep", base ? base->id * 2 + clientMode : -1);
}
void MissionObjectStep(sMissionObjectRecord* object, bool clientMode) {
  ReportPendingRule("MissionObjectStep", object ? object->id * 2 + clientMode : -1);
}
void PickupRules() { ReportPendingRule("PickupRules"); }
void LoadMissionFile(const char* map) { ReportPendingRule("LoadMissionFile", intptr_t(map)); }

void DropPickup(sSoldierRecord* soldier) { ReportPendingRule("DropPickup", soldier ? soldier->id : 0); }

bool FirstOpenDownloadObjective(int* titleSlot, sBaseRecord** base) {
  for (int i = 0; i < MissionObjectiveNumber && i < MAX_MISSION_OBJECTIVES; ++i) {
    const sMissionObjective& o = MissionObjectives[i];
    if (o.done || o.type != OBJECTIVE_DOWNLOAD) continue;
    if (titleSlot) *titleSlot = o.titleSlot;
    if (base) *base = o.base;
    return true;
  }
  return false;
}

sMissionObjective MissionObjectives[MAX_MISSION_OBJECTIVES] = {};
int MissionObjectiveNumber = 0;
int MissionTimeLimit = 0;

void StartMissionObjectives(int count) {
  if (count < 0) count = 0;
  if (count > MAX_MISSION_OBJECTIVES) count = MAX_MISSION_OBJECTIVES;
  for (int i = 0; i < MAX_MISSION_OBJECTIVES; ++i) {
    MissionObjectives[i] = sMissionObjective{};
    MissionObjectives[i].index = i;
    MissionObjectives[i].type = OBJECTIVE_NONE;
    MissionObjectives[i].titleSlot = -1;
    MissionObjectives[i].missionObjectId = -1;
  }
  MissionObjectiveNumber = count;
}

void ResetMissionState() {
  StartMissionObjectives(0);
  cBase::MissionTeam = TEAM_SPECTATOR;
  MissionTimeLimit = 0;
}
