// What a bot knows of its enemies: only what its sight tables (rebuilt by the game for bot slots), the hits it
// takes and the shots it hears tell it. A bot never reads the place of an enemy it has not perceived.
#pragma once
#include "ai/BotHearing.h"
#include "ai/BotWorld.h"

class cCollision;

constexpr u32 MEMORY_MS = 5000;         // an enemy no longer perceived is remembered this long where last seen
constexpr u32 ALERT_MS = 1500;          // a hit or a heard shot is worth turning toward this long
constexpr u32 HEARD_AGAIN_MS = 250;     // an enemy's shots are listened for again after this (a burst asks once)

struct sKnownEnemy {
  int slot = -1;          // the enemy's player slot
  int soldierId = -1;     // its soldier's record id: a new soldier of the slot is a new enemy
  cVector lastPosition{0, 0, 0};
  u32 lastPerceived = 0;  // world time
  bool inSight = false;   // flagged in this tick's sight table
  bool machine = false;   // a flying machine's cast: armoured past what a rifle does to a soldier
};

// Something other than a soldier worth a shot: an enemy vehicle with an enemy aboard or an enemy HK machine, as the
// slot's sight tables list them, or a mission object the bot's side must destroy, in the line of sight (no table
// lists mission objects).
struct sObjectTarget {
  int id = -1;  // its game id (a tag over its number): another id is another target for the reaction delay
  cVector at{0, 0, 0};  // where to aim
};
// The nearest such target within `range` of the bot's eye; false when none, or when the bot has no soldier.
bool FindObjectTarget(const sBotWorld& w, const sPlayerSlot& self, const cVector& eye, float range,
                      sObjectTarget& out);

class cBotPerception {
 public:
  // Reads the slot's sight tables (soldier flags by slot: flag n for the soldier of slot n) for soldiers of the
  // other team, refreshing their places; forgets those past MEMORY_MS and those whose slot has no soldier. A bot
  // without a soldier knows nothing (its tables are no longer rebuilt).
  void Update(const sBotWorld& w, const sPlayerSlot& self);
  // A hit record (game id: the shooter, other game id: the body hit) on the bot's soldier by an enemy soldier: the
  // attacker becomes known where it stands.
  void OnHit(const sBotWorld& w, const sPlayerSlot& self, const cCollision& hit);
  // A launch record (game id: the shooter, position: where the shot left) by an enemy soldier that the bot hears
  // (Hears: the range through the level's occlusion): the shooter becomes known where the shot left. An enemy in
  // sight, or perceived less than HEARD_AGAIN_MS ago, is not listened for: hearing it adds nothing.
  void OnShotHeard(const sBotWorld& w, const sPlayerSlot& self, const cCollision& shot);
  // The enemy to fight: the nearest in sight; else the nearest that hit the bot or was heard within ALERT_MS (to
  // turn toward), by the world time of the last Update; else null. A soldier on foot goes before a flying machine
  // either way: rifles hurt the one and barely scratch the other, so a player shoots the soldier, and a machine
  // hovering close must not draw every rifle off the soldiers shooting from behind it.
  const sKnownEnemy* Target(const cVector& from) const;
  // The nearest remembered enemy (in sight or not); null when none.
  const sKnownEnemy* Nearest(const cVector& from) const;
  void Clear() { known.clear(); }
  const std::vector<sKnownEnemy>& Known() const { return known; }

 private:
  sKnownEnemy* Entry(int slot);
  // Time since the entry was perceived (negative for a hit or a shot after the last Update).
  s32 Age(const sKnownEnemy& k) const;
  void Perceived(int slot, const sSoldierRecord& enemy, const cVector& at, u32 now, bool inSight);
  std::vector<sKnownEnemy> known;
  u32 now = 0;  // world time of the last Update
};
