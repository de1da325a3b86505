// The client's mission state from the server: the mission description (its objectives and mission objects) and the
// events that complete objectives and destroy mission objects.
#include "game/ClientMission.h"

#include <climits>
#include <cstdint>

#include "game/Base.h"
#include "game/ClientHandlers.h"
#include "game/GameGlobals.h"
#include "game/Missions.h"
#include "kernel/Log.h"
#include "physics/ObjectControl.h"
#include "platform/win/Clock.h"

namespace {
// Placements come from the scene files, which bound them the same way.
constexpr float MISSION_OBJECT_COORD_MAX = 1000000.0f;

// The id of the last mission message handled before the current one, for the objective error line.
int PreviousMissionMessage = -1;

// A u32 that the records keep as an int.
bool IntRange(int id, u32 value) { return value <= u32(INT_MAX) || ClientRefuse(id, DROP_RANGE); }

void MissionInfo(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_MISSION_INFO;
  // The count sizes the mission: a larger one is refused and the old objectives stay.
  const u32 count = m.GetU(0);
  if (count > u32(MAX_MISSION_OBJECTIVES)) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  if (!ClientTeam(id, m.GetU(1)) || !IntRange(id, m.GetU(3))) return;
  StartMissionObjectives(int(count));
  cBase::MissionTeam = int(m.GetU(1));
  cBase::ObjectivesInOrder = int(m.GetU(2));  // 1 ordered, any other value in any order
  MissionTimeLimit = int(m.GetU(3));
  PreviousMissionMessage = id;
}

// The fields of MSG_SV_MISSION_OBJECTIVE, in message order.
enum eObjectiveField {
  OF_INDEX, OF_TYPE, OF_TIME_LIMIT, OF_DOWNLOAD_TIME, OF_GREY_TIME, OF_ENEMY_TIME, OF_BASE, OF_OBJECT, OF_ONE_TIME,
  OF_RED_TEXT, OF_GREEN_TEXT, OF_RED_OCCUPATION_TEXT, OF_GREEN_OCCUPATION_TEXT, OF_DONE, OF_HEALTH
};

void MissionObjective(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_MISSION_OBJECTIVE;
  const u32 index = m.GetU(OF_INDEX);
  if (index >= u32(MissionObjectiveNumber)) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  const int type = int(m.GetU(OF_TYPE));
  if (type < OBJECTIVE_NONE || type > OBJECTIVE_BLOWUP) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  for (int f : {OF_TIME_LIMIT, OF_DOWNLOAD_TIME, OF_GREY_TIME, OF_ENEMY_TIME})
    if (!IntRange(id, m.GetU(f))) return;
  const float health = m.GetF(OF_HEALTH);
  if (!(health >= 0.0f)) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  sMissionObjective& o = MissionObjectives[index];
  o.index = int(index);
  o.type = type;
  o.timeLimit = int(m.GetU(OF_TIME_LIMIT));
  o.downloadTime = int(m.GetU(OF_DOWNLOAD_TIME));
  o.greyOccupationTime = int(m.GetU(OF_GREY_TIME));
  o.enemyOccupationTime = int(m.GetU(OF_ENEMY_TIME));
  o.base = cBase::FindBaseById(int(m.GetU(OF_BASE)));  // 0xFFFFFFFF (none) finds no base
  o.missionObjectId = int(m.GetU(OF_OBJECT));
  o.oneTime = u8(m.GetU(OF_ONE_TIME));
  o.redText = int(m.GetU(OF_RED_TEXT));
  o.greenText = int(m.GetU(OF_GREEN_TEXT));
  o.redOccupationText = int(m.GetU(OF_RED_OCCUPATION_TEXT));
  o.greenOccupationText = int(m.GetU(OF_GREEN_OCCUPATION_TEXT));
  o.done = u8(m.GetU(OF_DONE));
  o.missionObjectHealth = health;
  PreviousMissionMessage = id;
}

void ObjectiveDone(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_OBJECTIVE_DONE;
  const u32 index = m.GetU(0);
  if (index >= u32(MissionObjectiveNumber)) {
    static u32 lastLine = 0;
    if (ClientLineDue(lastLine))
      logWrite("***\tMissionObjective Done error: id: %d MissionObjectiveNumber: %d MisssionObjectives: 0x%llx Last "
               "messageid: %d",
               int(index), MissionObjectiveNumber, static_cast<unsigned long long>(uintptr_t(MissionObjectives)),
               PreviousMissionMessage);
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  sMissionObjective& o = MissionObjectives[index];
  o.done = 1;
  // The server spent the carrier's data on its own records; on a listen server they are these.
  if (!IsServer) DeliveredDataSpent(o);
  // Only objectives that got a title have a line on the HUD.
  if (cBase::LocalSoldier && o.titleSlot >= 0 && o.titleSlot < MISSION_TITLES) cBase::MissionTitles[o.titleSlot].done = 1;
  PreviousMissionMessage = id;
}

// The values of MSG_SV_CREATE_MISSION_OBJECT: the id, the placement's 16 cells, intact, health (the two names are
// its texts).
constexpr int MO_MATRIX = 1;
constexpr int MO_ACTIVE = 17;
constexpr int MO_HEALTH = 18;

void CreateMissionObject(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_MISSION_OBJECT;
  const char* name = m.GetText(0);
  const char* file = m.GetText(1);
  if (!ClientName(id, name, GAME_NAME_OBJECT) || !ClientName(id, file, GAME_NAME_PATH) ||
      !ClientFloats(id, m, MO_MATRIX, 16, MISSION_OBJECT_COORD_MAX))
    return;
  const float health = m.GetF(MO_HEALTH);
  if (!(health >= 0.0f)) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  float cells[16];
  for (int i = 0; i < 16; ++i) cells[i] = m.GetF(MO_MATRIX + i);
  cMatrix placement;
  placement.SetCell(cells);
  AddMissionObject(int(m.GetU(0)), name, file, placement, int(m.GetU(MO_ACTIVE)), health);
  PreviousMissionMessage = id;
}

void MissionObjectDestroyed(const sGameMessage& m, int) {
  const int objectId = int(m.GetU(0));
  PreviousMissionMessage = MSG_SV_MISSION_OBJECT_DESTROYED;
  for (sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next) {
    if (o->id != objectId) continue;
    o->active = 0;
    if (o->control) {
      o->control->SetActive(false);
      o->control->DetachPointer(reinterpret_cast<void**>(&o->control));
    }
    return;
  }
}
}  // namespace

bool ClientLineDue(u32& last) {
  const u32 now = timeGetTime();
  if (last != 0 && now - last < 1000) return false;
  last = now ? now : 1;
  return true;
}

void AddClientMissionHandlers(sGameMessageHandlers& table) {
  table.handlers[MSG_SV_MISSION_INFO] = MissionInfo;
  table.handlers[MSG_SV_MISSION_OBJECTIVE] = MissionObjective;
  table.handlers[MSG_SV_OBJECTIVE_DONE] = ObjectiveDone;
  table.handlers[MSG_SV_CREATE_MISSION_OBJECT] = CreateMissionObject;
  table.handlers[MSG_SV_MISSION_OBJECT_DESTROYED] = MissionObjectDestroyed;
}
