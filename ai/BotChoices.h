// The bots' choices that the game's rules bound: which cast and base to respawn with, which vehicle a bot may use,
// and which bot leaves when a team has too many.
#pragma once
#include "ai/BotWorld.h"

// The side of a team's casts: team 1 (green) the human casts, side 1; team 0 (red) the machine casts, side 0.
int SideOfTeam(int team);
// A cast of the team's side, drawn from the bot's generator; null when none is known.
const sCastRecord* PickCast(sBotWorld& w, int team);
// A base has respawn points the team may use (its own or neutral ones).
bool BaseHasPointsFor(const sBaseRecord& b, int team);
// Outside team deathmatch: a base of the team with such points, the one nearest `objective` when one is given
// (else any, drawn); never an enemy base, never the pseudo-base, never a base without points. Null in team
// deathmatch and when no base qualifies.
sBaseRecord* PickBase(sBotWorld& w, int team, const cVector* objective);
// The weapons of a respawn with weapons: the cast's own entries, sometimes in a variant order; 9 pairs of
// {weapon slot (-1 empty), weapon id}. False when the cast carries no weapon (then respawn without weapons).
bool PickWeapons(sBotWorld& w, const sCastRecord& cast, int out[WEAPON_PAIRS][2]);
// A vehicle the soldier may use: built, alive, with its world object, of the soldier's team or neutral, the driver
// seat free, and open to the soldier's cast class.
bool VehicleUsable(const sVehicleRecord& v, const sSoldierRecord& s);
// A bot without a soldier asks for one: a cast of its side with weapons, and outside team deathmatch the base
// nearest `objective` (null: any), through the respawn callbacks.
void AskRespawn(sBotWorld& w, sPlayerSlot& slot, const cVector* objective);
// The bot of `team` to drop: dead bots first, then the lowest score; -1 when the team has no bot.
int BotToKill(const sBotWorld& w, int team);
