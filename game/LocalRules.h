// The local player's frame rules of each game mode, run on every machine by cBase::Update.
#pragma once

void DominationLocalRules();
void MissionLocalRules();
void TdmLocalRules();
void SinglePlayerLocalRules();

// With "Debug.TraceLocalSoldierMs" above 0, a log line of the local soldier's place, yaw, vehicle, seat and the
// vehicle's turret heading that often, for scripted runs that steer by the game's own state.
void TraceLocalSoldier();
// The HUD's Call-HK indicator: on for a local VarkonHeavy within reach of a live HK machine.
void UpdateCallHkIndicator();
// The HUD's indicators (pack, in base, stations) and the minimap icons of soldiers, bases and vehicles.
void UpdateLocalHudState();
// The same for team deathmatch: no bases to take, so no pack or in-base indicator, and its own vehicle list.
void UpdateTdmHudState();
// The mission titles from the objectives, for the side the player chose, with their texts.
void RebuildMissionTitles();
// Every title free and empty.
void ResetMissionTitles();
