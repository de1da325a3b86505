// One bot slot's mind: it asks for a soldier when the game allows it, picks its goal by game mode, plans over the
// waypoint graph and walks there (straight on when the goal is in line of sight), fights the enemies it perceives,
// uses vehicles, and gets itself unstuck.
#pragma once
#include <vector>

#include "ai/BotAim.h"
#include "ai/BotDriving.h"
#include "ai/BotPerception.h"
#include "ai/BotStats.h"
#include "ai/BotWorld.h"

class cWaypointGraph;

constexpr u32 RESPAWN_ASK_MS = 1000;  // a dead bot asks at most once a second

class cBotBrain {
 public:
  explicit cBotBrain(sPlayerSlot* slot) : slot(slot) {}
  sPlayerSlot* Slot() const { return slot; }

  // A respawn wave: a bot without a soldier asks for one (at most once per RESPAWN_ASK_MS).
  void OnRespawnWave(sBotWorld& w);
  // One plug-in tick (about 55 ms): perception, goal, movement, aim and fire, vehicles, unstuck.
  void Tick(sBotWorld& w, cWaypointGraph& graph, float seconds);
  void OnHit(const sBotWorld& w, const cCollision& hit) { perception.OnHit(w, *slot, hit); }
  void OnShotHeard(const sBotWorld& w, const cCollision& shot) { perception.OnShotHeard(w, *slot, shot); }
  // The path the bot follows, as debug lines (nothing without a line function).
  void Draw(tAiDebugLine line, const cWaypointGraph& graph) const;

  sBotStats stats;
  // What the plug-in's summary and the tests read.
  const std::vector<int>& Path() const { return path; }
  bool WantsToMove() const { return wantsToMove; }

 private:
  sPlayerSlot* slot;
  cBotPerception perception;
  cBotAim aim;
  cBotDriving driving;
  std::vector<int> path;  // waypoint indexes still to walk
  cVector goal{0, 0, 0};
  bool hasGoal = false;
  bool wantsToMove = false;
  u32 lastRespawnAsk = 0;
  bool askedOnce = false;
  u32 diedAt = 0;          // world time the soldier went away (0: alive or never had one)
  u32 firstChanceAt = 0;   // the first respawn wave after that
  // Unstuck: where the bot stood when it last moved 1 m, and since when.
  cVector anchor{0, 0, 0};
  u32 anchorSince = 0;
  int unstuckStep = 0;
  u32 replanAt = 0;
};
