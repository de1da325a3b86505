/*
 * Holds the state the front end shares with the scene task, the HUD and the game rules, together
 * with two linear searches of the scene table. Both searches return a pointer into SceneTable
 * itself, so refilling the table changes the record a caller still holds.
 */
#include "menus/FrontEndGlobals.h"

#include <cstring>

sSceneData SceneTable[SCENE_RECORDS] = {};
char CurrentSceneName[SCENE_NAME_SIZE] = {};
cVector SceneMapOffset{0, 0, 0};
s32 WaitingForStartKey = 0;
u8 LoadingScreenUp = 0;
u8 SessionStarted = 0;
u8 TeamChoicePending = 0;
u8 MissionInfoPending = 0;
char MapCycleList[MAP_CYCLE_SIZE][SCENE_NAME_SIZE] = {};
s32 MapCycleIndex = 0;
s32 MenuPageRequest = -1;
u8 ReturnToMenuRequest = 0;
float HudOpacity = 1.0f;

// Unused records have an empty display name: an empty text must find none of them.
const sSceneData* FindSceneByName(const char* displayName) {
  if (!displayName || !*displayName) return nullptr;
  for (const sSceneData& s : SceneTable)
    if (s.displayName[0] && !std::strcmp(s.displayName, displayName)) return &s;
  return nullptr;
}

const sSceneData* FindSceneByFolder(const char* folderName) {
  if (!folderName || !*folderName) return nullptr;
  // Unused records are skipped by their display name here too, whatever their folder name holds.
  for (const sSceneData& s : SceneTable)
    if (s.displayName[0] && !std::strcmp(s.folderName, folderName)) return &s;
  return nullptr;
}
