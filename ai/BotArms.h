// What a bot does with the rest of its kit, beside the gun the aim handles: missiles at vehicles and HK machines,
// grenades at groups of enemies, medical and ammunition packs for its team mates, and the HK call of the class that
// may make it. It never fires with a team mate in the shot's way or within its blast, never fires a tool at an
// enemy, and chooses, selects and calls only through the game's callbacks.
#pragma once
#include "ai/BotPerception.h"
#include "ai/BotStats.h"
#include "ai/BotWorld.h"

class cWeapon;

// What a weapon entry is for.
enum eWeaponRole { ROLE_NONE = 0, ROLE_GUN, ROLE_BLAST, ROLE_MISSILE, ROLE_HEAL, ROLE_REARM, ROLE_EMP };
// By the weapon record: the packs, the EMP charge and the FK's rockets by name, the thrown weapons by type, the
// rest guns. ROLE_NONE for null.
eWeaponRole WeaponRole(const sWeaponRecord* w);

constexpr float BLAST_RADIUS = 8.0f;       // a grenade is chosen only with no team mate this near the target
// The shooter is in no friendly-fire check of its own: a missile goes only at what lies this far beyond the outer
// reach of its blast.
constexpr float OWN_BLAST_MARGIN = 4.0f;
constexpr float GRENADE_FUSE = 3.0f;       // seconds: a hand grenade's, for the check before one is taken
constexpr float GROUP_RADIUS = 8.0f;       // enemies this near the target's make a group worth a grenade
constexpr int GROUP_SIZE = 2;
constexpr float SUPPLY_RANGE = 25.0f;      // a supplier goes to team mates this near
constexpr float SUPPLY_READY = 10.0f;      // takes its pack in hand from this near
constexpr float SUPPLY_REACH = 3.5f;       // and throws it from this near
constexpr float HEAL_BELOW = 0.7f;         // of the team mate's health
// Of the team mate's held weapon's rounds: a pack brings a quarter of the weapon's maximum, so a team mate short of
// that much takes all of it. At half, a mate's lives (seconds, between respawns that fill every weapon) ended long
// before it ran that low, and no pack was ever thrown.
constexpr float REARM_BELOW = 0.75f;
constexpr u32 SUPPLY_PAUSE_MS = 8000;      // one team mate gets one pack in this time
constexpr u32 ARMS_REQUEST_MS = 1000;      // at most one weapon request a second
constexpr float THROW_CLEAR_REACH = 6.0f;  // a grenade's way is kept clear of bodies this far from the hand
constexpr int HK_CALLER_CLASS = 5;         // the one cast class whose calls the server takes
constexpr float HK_CALL_REACH = 120.0f;    // an HK machine this near (across) answers the call
constexpr u32 HK_CALL_PAUSE_MS = 20000;    // between two calls of one bot
// The call's point (where the caller's line meets the level) lies this near the enemy called on: a line through the
// enemy's body went on to a wall far behind, where the HK struck nobody and stood to be shot down.
constexpr float HK_CALL_ON_TARGET = 6.0f;
constexpr float FK_FIGHT_HEIGHT = 1.5f;    // the FK machine keeps this low over the ground to fight

// Enemies in sight within GROUP_RADIUS of `at`.
int EnemiesNear(const sBotWorld& w, const cBotPerception& p, const cVector& at);
// The least distance at which a missile is fired: beyond its blast's outer reach (bounded), with OWN_BLAST_MARGIN.
float MissileNearest(const cWeapon& weapon);

// The arms' choices of one tick, before the aim: where to aim (the fight's target, or a team mate to supply), where
// to go instead of the mode's goal, and whether the weapon choice is theirs.
struct sArmsPlan {
  bool aim = false;
  cVector aimAt{0, 0, 0};
  int aimId = -1;
  bool goTo = false;  // a team mate to supply
  cVector goAt{0, 0, 0};
  float goRadius = 0;
  bool ownsWeapons = false;  // the aim's own weapon choice stays out this tick
  bool grenadeFits = false;  // a group of enemies at the target, no team mate near it
  bool machineTarget = false;
  int supplyMate = -1;
  eWeaponRole supplyRole = ROLE_NONE;
  bool hkCall = false;  // an HK call is due: the aim goes to the ground at the enemy's feet (`hkAt`)
  cVector hkAt{0, 0, 0};
};

class cBotArms {
 public:
  // On foot, with the fight's target (null: none) of id `targetId` (a slot, or a vehicle's or HK's game id), and the
  // enemy when the target is a soldier.
  sArmsPlan Plan(sBotWorld& w, sPlayerSlot& slot, const cBotPerception& p, const cVector& at, const cVector* target,
                 int targetId, const sKnownEnemy* enemy, sBotStats& stats);
  // After the aim (`onTarget`: it pulled the trigger): turns the pull into a missile, holds fire that would hit a
  // team mate or waste a tool, calls the HK, and counts what left.
  void Act(sBotWorld& w, sPlayerSlot& slot, const sArmsPlan& plan, bool onTarget, const sKnownEnemy* enemy,
           sBotStats& stats);
  void Reset();

 private:
  bool Select(sBotWorld& w, sPlayerSlot& slot, int entry);
  bool FlyLowAndFire(sBotWorld& w, sPlayerSlot& slot, const sArmsPlan& plan, const cVector& at);
  void Count(const sSoldierRecord& s, const sArmsPlan& plan, u32 now, sBotStats& stats);

  int soldierId = -1;
  u32 lastRequest = 0;
  bool requested = false;
  u32 lastHkCall = 0;
  bool hkCalled = false;
  bool emptyRole[ROLE_EMP + 1] = {};  // tools found empty since the soldier came
  u32 suppliedAt[MAX_PLAYERS] = {};
  bool supplied[MAX_PLAYERS] = {};
  const cWeapon* watched[2] = {nullptr, nullptr};  // the held primary and secondary, and their rounds last tick
  int rounds[2] = {0, 0};
  int fkTarget = -1;  // the FK's target, and since when its heading has been on it
  u32 fkLinedSince = 0;
};
