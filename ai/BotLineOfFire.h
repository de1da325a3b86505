// Whether a bot's shot may go: friendly fire is on for everyone, so a bot holds its fire while a teammate (a soldier
// or a manned vehicle of its side) stands in the shot's way or near where a blast would land.
#pragma once
#include "ai/BotWorld.h"

// Red or green: a side that fights (spectators and unset teams have no teammates and no enemies).
inline bool FightingTeam(int team) { return team == TEAM_RED || team == TEAM_GREEN; }

constexpr float BODY_CLEARANCE = 1.0f;     // metres around a soldier's axis that a shot must keep off
constexpr float MOVE_LEAD_SECONDS = 0.15f;  // a trigger stays held until the next tick: where teammates run by then
constexpr float VEHICLE_CLEARANCE = 3.0f;  // and around a vehicle's middle
constexpr float MAX_BLAST_RADIUS = 50.0f;  // a weapon file's blast beyond this is taken as this

// A shot as the bot would fire it now: from `from` along the unit `direction` for `length` metres, its bullets
// spread up to `spreadTangent` off the line, and its blast (0: none) reaching `blastRadius` around `impact`.
struct sShotLine {
  cVector from{0, 0, 0};
  cVector direction{0, 0, 1};
  float length = 0;
  float spreadTangent = 0;
  float blastRadius = 0;
  cVector impact{0, 0, 0};
};

// The shot the soldier's held weapon (a gunner's: the vehicle's gun), or its alternate fire, would fire toward
// `target` now: along its view, as far as the target, with the weapon's spread; a blast weapon's impact is the
// target, or the level where it blocks the view before. False when the soldier has no control or no such weapon.
bool ShotOf(const sBotWorld& w, const sSoldierRecord& s, const cVector& target, sShotLine& out,
            bool secondary = false);
// Whether a teammate of `self` stands within the shot's cylinder (the clearance plus the spread at its distance) or
// within the blast of its impact, where it stands or where its running takes it within MOVE_LEAD_SECONDS. The bot
// itself and the vehicle it rides are no teammates here.
bool TeammateInTheWay(const sBotWorld& w, const sPlayerSlot& self, const sShotLine& shot);
// Whether nothing of the level stands between the eye and the point.
bool ClearSight(cPhEngine* physics, const cVector& eye, const cVector& at);
