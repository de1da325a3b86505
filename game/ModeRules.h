// The server rules of the game modes and the end of a match.
#pragma once
#include "kernel/Types.h"

void DominationServerRules();
void MissionServerRules();  // also single player
void TdmServerRules();
// The best team by score for the time and frag limits: 0 or 1, 2 for a draw.
int BestTeam();
// The server's match is over: no death counts after this, the deaths already announced included, and the final
// board is logged.
void StopMatch();
// Ends a Domination or team-deathmatch match: the rules stop, the game is over and every client is told.
void EndMatch(int reason, int winner);
// A match's time limit in ms (0: none) under the admin's cap "Debug.MatchTimeLimitSeconds" (above 0: no match,
// missions included, lasts longer); every time-limit end and the limit the server announces pass through it.
u32 CappedTimeLimit(u32 limitMs);
// The time-limit and frag-limit ends that Domination and team deathmatch share; true when the match ended.
bool CheckLimitEnds();
// The mission ends for the defending team once `limitMs` (0: none) have passed since the match start; its rules run
// on. True when it ended now.
bool EndMissionAtTimeLimit(u32 limitMs);
