/*
 * Defines the shared role settings, which start at zero.
 */
#include "kernel/ServerRole.h"

u8 IsDedicatedServer = 0;
u8 NoViewer = 0;
u8 HeadlessProgram = 0;
u32 LongestEngineTick = 0;
