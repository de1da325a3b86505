#include "game/ModeRules.h"

int BestTeam() { return 2; }
void EndMatch(int, int) {}
bool CheckLimitEnds() { return false; }
