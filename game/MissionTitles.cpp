// The HUD's mission titles: one per objective that points at something on the map, in objective order, with the
// text of the side the player chose.
#include <algorithm>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/LocalRules.h"
#include "game/Missions.h"
#include "kernel/Log.h"

void ResetMissionTitles() {
  for (sMissionTitle& t : cBase::MissionTitles) {
    t.id = -1;
    t.text[0] = 0;
    t.done = 0;
    t.minimap = nullptr;
  }
  cBase::MissionTitleCount = 0;
}

void RebuildMissionTitles() {
  ResetMissionTitles();
  const int count = std::clamp(MissionObjectiveNumber, 0, MAX_MISSION_OBJECTIVES);
  // Titles are handed out in order; an objective without a text id (-1) still takes its title.
  int taken = 0;
  for (int i = 0; i < count; ++i) {
    sMissionObjective& o = MissionObjectives[i];
    const sMissionObjectRecord* object = FindMissionObjectById(o.missionObjectId);
    if (!object && !o.base) continue;  // nothing on the map to point at
    sMissionTitle* title = taken < MISSION_TITLES ? &cBase::MissionTitles[taken++] : nullptr;
    if (title) {
      title->id = ChosenTeam != TEAM_RED ? o.greenText : o.redText;
      title->minimap = object ? object->minimap : o.base->minimap;
      ++cBase::MissionTitleCount;
    }
    logWrite("Mission Added...");
    o.titleSlot = title ? int(title - cBase::MissionTitles) : -1;
    // The objective's own title: the same as its position while every earlier objective has one.
    if (o.done && title) title->done = 1;
  }
  ReadMissionTitles();
}
