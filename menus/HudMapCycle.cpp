// The host's map cycle: the delay after a match ends and the start of the cycle's next scene.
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
