#include "game/GameGlobals.h"

u8 IsServer = 0;
u8 IsDedicatedServer = 0;
int LocalPlayerSlot = -1;
cPhEngine* PhysicsEngine = nullptr;
int MapChangePending = 0;
int MenuActive = 0;
