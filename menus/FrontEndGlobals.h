// The front end's globals that the scene task, the HUD and the game rules read. `MenuActive` lives with the game
// rules (game/GameGlobals.h), which link below the menus; the front end is its writer.
#pragma once
#include "gui/MenuFlags.h"  // CurrentMenuPage
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cFileParser;
class cMenuPage;

constexpr int SCENE_RECORDS = 20;
constexpr int SCENE_NAME_SIZE = 64;
constexpr int SCENE_TEXT_SIZE = 255;
constexpr int SCENE_SIZE_TEXT_SIZE = 8;
// A folder name must fit the 250-byte map field of the server description with its closing zero.
constexpr int SCENE_FOLDER_MAX = 249;
constexpr int MAP_CYCLE_SIZE = 20;

struct sSceneData {
  char displayName[SCENE_NAME_SIZE];  // empty: an unused record
  char folderName[SCENE_TEXT_SIZE];
  char sizeText[SCENE_SIZE_TEXT_SIZE];
  char minimapPicture[SCENE_TEXT_SIZE];
  char loadingPicture[SCENE_TEXT_SIZE];
  char littlePicture[SCENE_TEXT_SIZE];
  s32 redBots, greenBots, respawnTime, singlePlayer;
  char descriptionKey[SCENE_TEXT_SIZE];
  char modeKeys[4][SCENE_TEXT_SIZE];  // Domination, Mission, Team Deathmatch, single player
  s32 castSet;
  cVector mapOffset;  // menu-plane units
};

extern sSceneData SceneTable[SCENE_RECORDS];
// Fills SceneTable from the tokens of a scene table ("Menudatas\SceneDatas.dat"), the map offsets scaled by sx and
// sy; records that do not fit are skipped with a log line, those past the twentieth ignored.
void ReadSceneRecords(cFileParser& parser, float sx, float sy);
// The used record of that display name or folder name; null for an empty text or when none matches.
const sSceneData* FindSceneByName(const char* displayName);
const sSceneData* FindSceneByFolder(const char* folderName);

extern char CurrentSceneName[SCENE_NAME_SIZE];
extern cVector SceneMapOffset;
extern s32 WaitingForStartKey;
extern u8 LoadingScreenUp;
extern u8 SessionStarted;
extern u8 TeamChoicePending;
extern u8 MissionInfoPending;
// The scenes of the running session's cycle by display name, and the one being played.
extern char MapCycleList[MAP_CYCLE_SIZE][SCENE_NAME_SIZE];
extern s32 MapCycleIndex;
// A slot page the scene task opens during play (-1: none), and the request to return to the main menu.
extern s32 MenuPageRequest;
extern u8 ReturnToMenuRequest;
// The minimap opacity of the profile, 0-1; the HUD reads it.
extern float HudOpacity;
