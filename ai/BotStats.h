// A bot's figures over one game, for the match summary in the log and the bench. The plug-in keeps kills, deaths,
// captures and the respawn wait; the brain keeps the vehicle, distance and stuck figures.
#pragma once
#include "game/GameRecords.h"
#include "kernel/Types.h"

struct sBotStats {
  // Team deathmatch: the rises of the slot's score (the server's own kill credit: +1 per enemy, -1 for a team kill
  // or a suicide, which count as no kill). Other modes, whose scores also count bases: the deaths of enemy players
  // whose last weapon hit, within KILL_CREDIT_MS before the death, came from this bot.
  int kills = 0;
  int deaths = 0;    // rises of the slot's death count while the bot held it
  int captures = 0;  // bases that turned to the bot's team while its soldier stood within CAPTURE_RANGE of them
  int vehicleEntries = 0;
  float drivenMetres = 0;
  u32 stuckMs = 0;         // time spent wanting to move and staying within 1 m (counted once past 3 s)
  u32 longestStuckMs = 0;  // the longest such stretch
  u32 worstRespawnMs = 0;  // the longest wait from the first respawn wave after a death to a soldier again
  int castSpawns[MAX_CASTS] = {};  // soldiers had, by their cast's place among the announced casts
  int secondaryShots = 0;          // missiles launched (a rifle's launcher, a machine's rockets)
  int grenades = 0;                // thrown weapons thrown
  int hkCalls = 0;                 // HK calls sent to the server
  int heals = 0;                   // medical packs thrown
  int rearms = 0;                  // ammunition packs thrown
};
