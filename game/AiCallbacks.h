// The game's side of the bot plug-in: the callbacks through which a bot acts as a player would, handed over at
// every game start, and the kill-bot function the network server reaches through "Network.KillBot".
#pragma once

class cVector;

// Hands the twelve callbacks to the loaded plug-in, in the order the plug-in expects; nothing without one.
void HandOverAiCallbacks();
// The player slot of the bot to drop for `team` (-1: red and green in turn, over the program's life), or -1.
int KillBotVarCallback(int team);

// The sound's occlusion between two points (0 fully blocked .. 1 open), registered by the sound when it runs; null: none.
typedef float (*tOcclusionQuery)(const cVector& from, const cVector& to);
extern tOcclusionQuery OcclusionQuery;
