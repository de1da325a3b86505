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

class cBotAim {
 public:
  // One tick against a target point (null: none). Turns the soldier, sets or clears its primary fire flag; true
  // while on target (within the skill's error) and the reaction delay since the target appeared has passed.
  bool Update(sBotWorld& w, sSoldierRecord& s, const cVector* target, float seconds);
  // Reload when the held weapon's magazine is empty; pick the weapon for the range when the soldier carries more
  // than one. Calls the callbacks for the slot.
  void ManageWeapons(sBotWorld& w, sPlayerSlot& slot, float targetRange);
  // Lets go of the trigger and forgets the target (death, target lost).
  void Reset(sSoldierRecord* s);

 private:
  u32 targetSince = 0;
  bool hadTarget = false;
  cVector error{0, 0, 0};  // the aim error offset, redrawn now and then
  u32 errorDrawnAt = 0;
  u32 lastWeaponRequest = 0;
};
