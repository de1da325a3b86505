// The host's map cycle: the delay after a match ends and the start of the cycle's next scene; a joined player's
// countdown to the server's map change.
#include <cstdio>

#include "game/Base.h"
#include "game/GameRecords.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"

namespace {
// The cycle's length: up to its last named scene (an empty name inside it finds no scene).
int MapCycleCount() {
  int count = 0;
  for (int i = 0; i < MAP_CYCLE_SIZE; ++i)
    if (MapCycleList[i][0]) count = i + 1;
  return count;
}
}  // namespace

void cHud::StartNextMapTimer(int delayMs) {
  NextMapStart = int(cGameEngine::SimulatedTime);
  NextMapDelay = delayMs < 0 ? 0 : delayMs;
}

void cHud::ShowMapChangeIn(int seconds) {
  MapChangeKnown = seconds > 0 ? 1 : 0;
  MapChangeAt = cGameEngine::SimulatedTime + u32(seconds > 0 ? seconds : 0) * 1000u;
  MapChangeShown = -1;
  UpdateMapChangeTime();
}

// The number between "Map change in" and "sec": the whole seconds left, rounded up, down to 0.
void cHud::UpdateMapChangeTime() {
  if (!MapChangeKnown) return;
  const s32 left = s32(MapChangeAt - cGameEngine::SimulatedTime);
  const int seconds = left > 0 ? int((left + 999) / 1000) : 0;
  if (seconds == MapChangeShown) return;
  MapChangeShown = seconds;
  char text[16];
  std::snprintf(text, sizeof text, "%d", seconds);
  SetCaption(HUD_PAGE_SCORE_BOARD, "txtMapChangeTime", text);
}

bool cHud::IsNextMapDue() {
  if (NextMapStart == -1 || cGameEngine::SimulatedTime - u32(NextMapStart) <= u32(NextMapDelay)) return false;
  NextMapStart = -1;
  return true;
}

void cHud::StartNextMap(int force) {
  NextMapStart = -1;
  logWrite("---\tStarting next map...");
  if (NextMapFlag == 1 && !force) return;
  ++MapCycleIndex;
  const int count = MapCycleCount();
  if (count == 0) {
    logWrite("List Not Found...");
    ReturnToMenuRequest = 1;
  } else {
    if (MapCycleIndex < 0 || MapCycleIndex >= count) MapCycleIndex = 0;
    CopyTextField(CurrentSceneName, MapCycleList[MapCycleIndex]);
    logWrite("---\tScene Name: %s", CurrentSceneName);
    const sSceneData* scene = FindSceneByName(CurrentSceneName);
    if (!scene) {
      logWrite("Level Not Found...");
      ReturnToMenuRequest = 1;
      return;
    }
    cBase::BroadcastMapChange(scene->folderName);
    logWrite("---\tNext Level: %s", scene->folderName);
    NextMapFlag = 1;
    SetVisible(HUD_PAGE_SCORE_BOARD, "txtNextMap", false);
  }
  if (InfoKey(GameModeVar) == GAME_MODE_MISSION) RaiseMissionBriefing();
  RaiseMatchReset();
}

void cHud::RaiseMissionBriefing() { MissionInfoPending = 1; }

void cHud::RaiseMatchReset() { TeamChoicePending = 1; }
