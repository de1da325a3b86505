// What each machine's soldiers see, rebuilt by the network game tick: the local player's soldiers in a narrow cone
// (the HUD names only those), and the sight tables of one bot slot per tick for the bot plug-in.
#pragma once
#include "physics/HumanControl.h"

struct sPlayerSlot;

// The view cones of the sight queries, each {range m, angle degrees from the view direction}.
struct sSightCones {
  int count;
  sViewCone cones[4];
};
extern const sSightCones LOCAL_SOLDIER_CONES;
extern const sSightCones BOT_SOLDIER_CONES;
extern const sSightCones BOT_VEHICLE_CONES;
extern const sSightCones BOT_HK_CONES;
extern const sSightCones BOT_PROJECTILE_CONES;
constexpr int SIGHT_QUERY_MAXIMUM = 100;

// The slot whose tables the last tick refreshed; the next tick takes the one after it, wrapping after 31.
extern int SightSlotIndex;

// Clears the local sight table and fills it from the local player's soldier, when there is one with a control.
void RefreshLocalSight();
// Advances the sight slot and refreshes that slot's tables when it is a bot whose soldier has a control.
void RefreshNextBotSight();
// The tables of one slot (a bot whose soldier has a soldier control; nothing otherwise). The soldier flags mark the
// other side's soldiers only: a team mate is never looked at.
void RefreshBotSight(sPlayerSlot& slot);
