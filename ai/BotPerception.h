// What a bot knows of its enemies: only what its sight tables (rebuilt by the game for bot slots), the hits it
// takes and the shots it hears tell it. A bot never reads the place of an enemy it has not perceived.
#pragma once
#include "ai/BotWorld.h"

class cCollision;

constexpr float HEARING_RANGE = 40.0f;  // metres: launches closer than this are heard
constexpr u32 MEMORY_MS = 5000;         // an enemy no longer perceived is remembered this long where last seen

struct sKnownEnemy {
  int slot = -1;          // the enemy's player slot
  cVector lastPosition{0, 0, 0};
  u32 lastPerceived = 0;  // world time
  bool inSight = false;   // flagged in this tick's sight table
};

class cBotPerception {
 public:
  // Reads the slot's sight tables (soldier flags by slot) for enemies, refreshing their places; forgets those past
  // MEMORY_MS and those without a soldier.
  void Update(const sBotWorld& w, const sPlayerSlot& self);
  // A hit on the bot's soldier: the attacker becomes known at the shot's origin side.
  void OnHit(const sBotWorld& w, const sPlayerSlot& self, const cCollision& hit);
  // A launch within HEARING_RANGE of the bot by an enemy: the shooter becomes known where the shot left.
  void OnShotHeard(const sBotWorld& w, const sPlayerSlot& self, const cCollision& shot);
  // The enemy to fight: in sight first, the nearest; else null.
  const sKnownEnemy* Target(const cVector& from) const;
  // The nearest remembered enemy (in sight or not); null when none.
  const sKnownEnemy* Nearest(const cVector& from) const;
  void Clear() { known.clear(); }
  const std::vector<sKnownEnemy>& Known() const { return known; }

 private:
  std::vector<sKnownEnemy> known;
};
