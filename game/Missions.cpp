/*
 * Keeps the mission state and the list of mission objects. A new object passes its checks, is
 * linked into cBase::MissionObjects, is shown to the plug-in and the HUD, and then waits for the
 * creation queue; the finders walk that same list. Title texts are matched by id, so the titles
 * need their ids before ReadMissionTitles runs.
 */
#include "game/Missions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "game/GameNames.h"
#include "game/OwnedText.h"
#include "game/RecordList.h"
#include "kernel/AiPlugin.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"

namespace {
const char* const ADD_WHO = "AddMissionObject";
// Minimap icons: the transporters have their own.
constexpr int MINIMAP_TRANSPORTER = 7;
constexpr int MINIMAP_MISSION_OBJECT = 17;

bool PlacementFinite(const cMatrix& matrix) {
  for (const float cell : matrix.m)
    if (!std::isfinite(cell)) return false;
  return true;
}
}  // namespace

int AddMissionObject(int id, const char* name, const char* fileName, const cMatrix& matrix, int active, float health) {
  if (!CheckGameName(name, GAME_NAME_OBJECT, ADD_WHO) || !CheckGameName(fileName, GAME_NAME_PATH, ADD_WHO)) return -1;
  // Id 0 marks "no request pending" in the world-object request, and -1 "no object" in the objectives.
  if (id <= 0 || FindMissionObjectById(id)) {
    logWrite("***\t%s: id %d refused (%s)", ADD_WHO, id, id <= 0 ? "not an object id" : "in use");
    return -1;
  }
  // A NaN or infinity in a single cell of the matrix is enough to refuse the record.
  if (!PlacementFinite(matrix)) {
    logWrite("***\t%s: placement of %s is not finite, record refused", ADD_WHO, name);
    return -1;
  }
  if (CountList(cBase::MissionObjects) >= MAX_MISSION_OBJECTS) {
    logWrite("***\t%s: list full (%d), record refused", ADD_WHO, MAX_MISSION_OBJECTS);
    return -1;
  }
  // Every refusal comes before this allocation, so a refused call leaves no record and no texts to
  // free.
  sMissionObjectRecord* o = new sMissionObjectRecord();
  o->id = id;
  o->name = CopyOwnedText(name);
  o->fileName = CopyOwnedText(fileName);
  o->matrix = matrix;
  o->active = active ? 1 : 0;
  o->health = health;
  o->state = RECORD_WAITING;
  // Linked at the front, so a search meets the newest record first: of two objects with the same
  // name, FindMissionObjectByName returns the one added last.
  o->next = cBase::MissionObjects;
  cBase::MissionObjects = o;
  // The plug-in is told before the minimap icon below is assigned, so it can't rely on o->minimap
  // here.
  if (AiPlugin) AiPlugin->OnMissionObjectAdded(o);
  if (cBase::Hud) {
    // Only the first 11 characters count, so "transporter2" gets the transporter icon too.
    const bool transporter = std::strncmp(name, "transporter", 11) == 0;
    o->minimap = cBase::Hud->AddMinimapObject(transporter ? MINIMAP_TRANSPORTER : MINIMAP_MISSION_OBJECT, false,
                                              TEAM_SPECTATOR, true, matrix.GetTranslate());
  }
  logWrite("---\tMission object '%s' added (ID:%d, model %s).", name, id, fileName);
  ++cBase::MissionObjectsWaiting;
  cBase::ProcessCreationQueue();
  return id;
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
    // The text is read before the number is checked, so skipping a bad number also skips its text
    // and the pairs stay in step. A last number without a text ends the reading.
    if (!parser.GetToken(true)) return;
    char* end = nullptr;
    errno = 0;
    const long id = std::strtol(number.c_str(), &end, 10);
    // "12" leaves end at the terminator and passes; "12a" leaves it at the 'a' and is skipped.
    if (number.empty() || *end || errno == ERANGE) continue;
    for (sMissionTitle& t : cBase::MissionTitles) {
      // Unused titles hold -1, so a "-1" in the file must not match them.
      if (t.id < 0 || t.id != id) continue;
      std::strncpy(t.text, parser.Token(), sizeof(t.text) - 1);
      // strncpy writes no terminator when the text fills the field.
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
  // The whole array is reset, not just the first `count` entries, so nothing of the previous
  // mission remains. Slot and object id become -1 because 0 is a real title slot.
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
