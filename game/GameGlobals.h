// Globals of the game rules that the scene task, the menus, the HUD and the sound read.
#pragma once
#include "kernel/ServerRole.h"
#include "kernel/Types.h"

class cPhEngine;

extern u8 IsServer;               // this machine runs the game server
extern int LocalPlayerSlot;       // 0..31, -1 none
extern cPhEngine* PhysicsEngine;  // the physics world the physics task last announced, or null
extern int MapChangePending;      // a map change defers the game-play load until the scene task asks for it
// 1 while the front-end or in-game menu has the input; written by the front end, read by the game rules and the
// sound.
extern int MenuActive;

// The equipment choice of the next spawn, made on the HUD's equipment screen: team 0 machine faction (red), 1 human
// faction (green), the cast and the game names of the two weapons.
constexpr int CHOICE_NAME_SIZE = 128;
extern int ChosenTeam;
extern char ChosenCast[CHOICE_NAME_SIZE];
extern char ChosenPrimaryWeapon[CHOICE_NAME_SIZE];
extern char ChosenSecondaryWeapon[CHOICE_NAME_SIZE];
extern u8 RespawnChoiceActive;  // the player confirmed a respawn choice; set by the HUD, cleared by its space key
extern u8 LocalPlayerDeployed;  // the local player has been spawned
extern u8 VisionModeOn;         // the view's special vision is on
extern u8 HudVisionFlag;        // the vision flag the HUD shows; written by the view each frame and by the toggles
extern int ZoomMode;            // scope overlay: 0 none, 1 M82, 2 G3, 3 SMAW
extern int SavedZoomMode;       // the overlay to restore after a reload; overlay changes land here while it runs
extern int ReloadViewActive;    // the local soldier's reload runs
extern int VisionRestorePending;  // a scope switched the vision off; it comes back when the scope is left
extern float ViewZoom;          // zoom factor of the view: 1.0 none, smaller is narrower
extern float TargetZoom;        // the narrowest factor the zoom may reach
extern u8 ShowOwnHealth;        // the HUD shows the local soldier's health; 0 in a protected seat
extern int LeaderPlayerId;      // the player slot of the team leader, -1 none

// The respawn clock as the server last told it: milliseconds to the next respawn wave and the wall-clock time
// (timeGetTime) at which that value arrived. RespawnWaveNotice marks the frame in which a wave starts.
struct sRespawnClock {
  u32 ms;
  u32 receivedAt;
};
extern sRespawnClock RespawnClock;
extern u8 RespawnWaveNotice;
