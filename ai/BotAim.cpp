#include "ai/BotAim.h"

const sBotSkill& BotSkillOf(int) {
  static const sBotSkill skill{3, 350, 180};
  return skill;
}
bool cBotAim::Update(sBotWorld&, sSoldierRecord&, const cVector*, float) { return false; }
void cBotAim::ManageWeapons(sBotWorld&, sPlayerSlot&, float) {}
void cBotAim::Reset(sSoldierRecord*) {}
