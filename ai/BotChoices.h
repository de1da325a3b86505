// The bots' choices that the game's rules bound: which cast and base to respawn with, which vehicle a bot may use,
// and which bot leaves when a team has too many.
#pragma once
#include "ai/BotWorld.h"

// The side of a team's casts: team 1 (green) the human casts, side 1; team 0 (red) the machine casts, side 0.
int SideOfTeam(int team);
// Whether the cast is one of the flying machines'.
bool FlyingCast(const sCastRecord& c);
// The team's living soldiers of `cast` (null: those on foot), with the bots' soldiers on their way to `cast`, the
// slot `skipSlot` left out.
int TeamCastCount(const sBotWorld& w, int team, const sCastRecord* cast, int skipSlot);
// The team's board score less the other playing team's, summed over the player slots; 0 for no playing team.
int TeamLead(const sBotWorld& w, int team);
// A cast of the team's side for the bot of slot `self` (-1 none): one the team fields least of (its other slots'
// living soldiers and the soldiers asked for on their way), drawn from the bot's generator among those; a flying
// machine's only in team deathmatch while the team trails by 4 or more and no team mate flies one (or when the side
// has no other cast).
// Null when none is known or the team is no side's.
const sCastRecord* PickCast(sBotWorld& w, int team, int self = -1);
// A base has respawn points the team may use (its own or neutral ones).
bool BaseHasPointsFor(const sBaseRecord& b, int team);
// Outside team deathmatch: a base of the team with such points, the one nearest `objective` when one is given
// (else any, drawn); never an enemy base, never the pseudo-base, never a base without points. Null in team
// deathmatch and when no base qualifies.
sBaseRecord* PickBase(sBotWorld& w, int team, const cVector* objective);
// The weapons of a respawn with weapons: the cast's own entries, sometimes in a variant order with another gun
// first; 9 pairs of
// {weapon slot (-1 empty), weapon id}. False when the cast carries no weapon (then respawn without weapons).
bool PickWeapons(sBotWorld& w, const sCastRecord& cast, int out[WEAPON_PAIRS][2]);
// Asks the server for a soldier for the bot's slot: a cast of its side, outside team deathmatch a base of its team
// (the one nearest `objective` when given), now and then with a variant of the cast's weapons. Asks nothing when no
// cast or (outside team deathmatch) no base qualifies, or for a slot that is no bot's. The caller limits how often
// it asks (once per RESPAWN_ASK_MS, on respawn waves only); this asks on every call.
void AskRespawn(sBotWorld& w, sPlayerSlot& slot, const cVector* objective);
// A vehicle the soldier may use: built, alive, with its world object, of the soldier's team or neutral, with a
// driver seat that is free, and open to the soldier's cast class.
bool VehicleUsable(const sVehicleRecord& v, const sSoldierRecord& s);
// The bot of `team` to drop: dead bots first, then the lowest score, then the lowest slot; -1 when the team has no
// bot.
int BotToKill(const sBotWorld& w, int team);
