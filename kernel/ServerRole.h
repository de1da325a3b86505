// What this machine is in a session. A dedicated server has nobody at its screen: every layer skips there what only
// a viewer needs (rag dolls, weapon animation, effects, shadows, sound), whatever the graphics options say.
#pragma once
#include "kernel/Types.h"

extern u8 IsDedicatedServer;  // set by the game rules at the dedicated login, cleared when the session ends
// Nobody watches this machine's world: set with IsDedicatedServer, unless "Debug.ViewerWork" 1 asks for the
// viewer's work all the same (which shows that skipping it changes no play).
extern u8 NoViewer;
