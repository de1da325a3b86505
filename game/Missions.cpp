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

sMissionObjectRecord* FindMissionObjectById(int id) {
  for (sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next)
    if (o->id == id) return o;
  return nullptr;
}

sMissionObjectRecord* FindMissionObjectByName(const char* name) {
  if (!name) return nullptr;
  for (sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next)
    if (o->name && std::strcmp(o->name, name) == 0) return o;
  return nullptr;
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
int RespawnPolicyTeam = 0;
int RespawnHierarchy[MAX_RESPAWN_HIERARCHY] = {};
int RespawnHierarchyNumber = 0;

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
  RespawnPolicyTeam = 0;
  RespawnHierarchyNumber = 0;
  for (int& b : RespawnHierarchy) b = 0;
}
