/*
 * Sets the state the game rules share before any of them runs; the player ids start at -1 because
 * 0 is a valid slot, and both zoom factors at 1.0, unzoomed.
 */
#include "game/GameGlobals.h"

u8 IsServer = 0;
int LocalPlayerSlot = -1;
cPhEngine* PhysicsEngine = nullptr;
int MapChangePending = 0;
int MenuActive = 0;
int ChosenTeam = 1;
char ChosenCast[CHOICE_NAME_SIZE] = {};
char ChosenPrimaryWeapon[CHOICE_NAME_SIZE] = {};
char ChosenSecondaryWeapon[CHOICE_NAME_SIZE] = {};
u8 RespawnChoiceActive = 0;
u8 LocalPlayerDeployed = 0;
u8 VisionModeOn = 0;
u8 HudVisionFlag = 0;
int ZoomMode = 0;
int SavedZoomMode = 0;
int ReloadViewActive = 0;
int VisionRestorePending = 0;
float ViewZoom = 1.0f;
float TargetZoom = 1.0f;
u8 ShowOwnHealth = 1;
int LeaderPlayerId = -1;
sRespawnClock RespawnClock = {};
u8 RespawnWaveNotice = 0;
