// Aim and fire by bot skill: the bot turns toward its target's body at a turn rate, with an aim error and a
// reaction delay that the skill sets; it holds the primary fire flag while on target and in range; it reloads an
// empty magazine and picks a weapon by range through the game's callbacks.
#pragma once
#include "ai/BotWorld.h"

struct sBotSkill {
  float aimErrorDegrees;
  u32 reactionMs;
  float turnDegreesPerSecond;
};
// The skill table: 0, 1, 2 (a skill outside is held to that range).
const sBotSkill& BotSkillOf(int skill);

constexpr float AIM_MARGIN_DEGREES = 1.0f;  // on target: within the skill's error and this much
constexpr u32 AIM_ERROR_MS = 500;           // the aim error is drawn again this often
constexpr float GUN_RANGE = 80.0f;          // metres: automatic and half-automatic weapons fire closer than this
constexpr float GRENADE_RANGE = 30.0f;      // and grenades
constexpr float GRENADE_NEAREST = 10.0f;    // a grenade is taken for targets between these
constexpr u32 WEAPON_REQUEST_MS = 1000;     // at most one reload and one weapon request a second
constexpr u32 GRENADE_HOLD_MS = 3000;       // a grenade taken stays in hand this long to be thrown
constexpr u32 GRENADE_PAUSE_MS = 10000;     // between grenades (and after the game refused one: none left)

// The weapon the soldier holds (its current entry), or null.
const sWeaponRecord* HeldWeapon(const sSoldierRecord& s);
// How far the held weapon is worth firing.
float WeaponRange(const sSoldierRecord& s);

class cBotAim {
 public:
  // One tick against a target point (null: none), with the world's skill. Turns the soldier toward the point with
  // the aim error at the skill's turn rate, sets or clears its primary fire flag; true while on target (view within
  // the skill's error and AIM_MARGIN_DEGREES of the point, yaw and pitch), in the held weapon's range, and the
  // reaction delay since the target appeared has passed. A target is new when there was none, when `targetId`
  // (the enemy's slot, -1 unknown) changes, or when the point jumps more than 5 m in a tick.
  bool Update(sBotWorld& w, sSoldierRecord& s, const cVector* target, float seconds, int targetId = -1);
  // Reload when the held weapon's magazine is empty and spare rounds are left; pick the weapon for the range when
  // the soldier carries more than one (targetRange < 0: no target, the first automatic weapon). Calls the
  // callbacks for the slot, each at most once per WEAPON_REQUEST_MS, and no choice while one is pending. A grenade
  // is taken only where `grenadeFits` (a group at the target, no team mate near it), by an unhurt soldier, 15 m off
  // or more.
  void ManageWeapons(sBotWorld& w, sPlayerSlot& slot, float targetRange, bool grenadeFits = true);
  // Lets go of the trigger and forgets the target (death, target lost).
  void Reset(sSoldierRecord* s);

 private:
  u32 targetSince = 0;
  bool hadTarget = false;
  int lastTargetId = -1;
  cVector lastTarget{0, 0, 0};
  cVector error{0, 0, 0};  // the aim error: x the yaw, y the pitch offset (radians)
  u32 errorDrawnAt = 0;
  bool errorDrawn = false;
  u32 lastWeaponRequest = 0;
  bool weaponRequested = false;
  u32 lastReload = 0;
  bool reloadRequested = false;
  u32 grenadeTakenAt = 0;
  bool grenadeTaken = false;
};
