// What this machine is in a session. A dedicated server has nobody at its screen: every layer skips there what only
// a viewer needs (rag dolls, weapon animation, effects, shadows, sound), whatever the graphics options say.
#pragma once
#include "kernel/Types.h"

extern u8 IsDedicatedServer;  // set by the game rules at the dedicated login, cleared when the session ends
// Nobody watches this machine's world: set with IsDedicatedServer, unless "Debug.ViewerWork" asks for the viewer's
// work all the same: 1 all of it but the rag dolls (the same seeded match plays the same), 2 with the rag dolls,
// which are bodies that bullets and soldiers meet (the same figures over many seeds).
extern u8 NoViewer;
// This program was started as a dedicated server from its command line: it opens no window, no graphics device and
// no sound device at all (the renderer and the sound layer run idle), so it runs on a machine without either.
extern u8 HeadlessProgram;
// The most game time one engine tick may run (0: a tick catches up with the clock at once). A dedicated server that
// sleeps through several passes then runs them as ticks of their own, each with its frame, as it would have run
// them awake.
extern u32 LongestEngineTick;
