// Live grenades on the ground: every soldier sees or hears one lying near and runs out of its blast before its fuse
// ends, whoever threw it. A bot in a vehicle stays in it.
#pragma once
#include "ai/BotWorld.h"

constexpr float GRENADE_MARGIN = 2.0f;  // metres beyond a grenade's blast that a bot runs to
// The blast a grenade's file gives is held to this: a bot does not run across the level from one.
constexpr float MAX_GRENADE_BLAST = 20.0f;

// The place a soldier at `at` runs to from the nearest live grenade it sees or hears within the grenade's blast
// plus GRENADE_MARGIN: a hand grenade (or any thrown charge) whose fuse runs, or a mine set off, lying or rolling on
// the ground (one still flying bursts elsewhere). The place lies past that reach, straight away from the grenade or
// as little off that as the level leaves clear. False when none threatens it.
bool GrenadeToFlee(const sBotWorld& w, const sSoldierRecord& s, const cVector& at, cVector& runTo);
