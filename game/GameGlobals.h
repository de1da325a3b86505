// Globals of the game rules that the scene task, the menus, the HUD and the sound read.
#pragma once
#include "kernel/Types.h"

class cPhEngine;

extern u8 IsServer;               // this machine runs the game server
extern u8 IsDedicatedServer;      // ... without a local player
extern int LocalPlayerSlot;       // 0..31, -1 none
extern cPhEngine* PhysicsEngine;  // the physics world the physics task last announced, or null
extern int MapChangePending;      // a map change defers the game-play load until the scene task asks for it
// 1 while the front-end or in-game menu has the input; written by the front end, read by the game rules and the
// sound.
extern int MenuActive;
