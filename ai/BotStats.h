// A bot's figures over one game, for the match summary in the log and the bench.
#pragma once
#include "kernel/Types.h"

struct sBotStats {
  int kills = 0;    // enemies whose death the bot caused
  int deaths = 0;
  int captures = 0;  // bases that turned to the bot's team while it stood in them
  int vehicleEntries = 0;
  float drivenMetres = 0;
  u32 stuckMs = 0;         // time spent wanting to move and staying within 1 m (counted once past 3 s)
  u32 longestStuckMs = 0;  // the longest such stretch
  u32 worstRespawnMs = 0;  // the longest wait from the first respawn chance after a death to a soldier again
};
