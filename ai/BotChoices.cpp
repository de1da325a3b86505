#include "ai/BotChoices.h"

int SideOfTeam(int team) { return team == TEAM_GREEN ? 1 : 0; }
const sCastRecord* PickCast(sBotWorld&, int) { return nullptr; }
bool BaseHasPointsFor(const sBaseRecord&, int) { return false; }
sBaseRecord* PickBase(sBotWorld&, int, const cVector*) { return nullptr; }
bool PickWeapons(sBotWorld&, const sCastRecord&, int[WEAPON_PAIRS][2]) { return false; }
bool VehicleUsable(const sVehicleRecord&, const sSoldierRecord&) { return false; }
void AskRespawn(sBotWorld&, sPlayerSlot&, const cVector*) {}
int BotToKill(const sBotWorld&, int) { return -1; }
