// The network game tick's own count (every fifth tick is the bot plug-in's), and where the match countdown's
// announcements go (the announcer; tests put a recorder in its place).
#pragma once

extern int NetTickCount;
extern void (*CountdownAnnouncer)(int team, int announcement);
