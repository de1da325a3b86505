// The network game tick's own count: every fifth tick is the bot plug-in's.
#pragma once

extern int NetTickCount;
