#include "ai/BotPerception.h"

void cBotPerception::Update(const sBotWorld&, const sPlayerSlot&) {}
void cBotPerception::OnHit(const sBotWorld&, const sPlayerSlot&, const cCollision&) {}
void cBotPerception::OnShotHeard(const sBotWorld&, const sPlayerSlot&, const cCollision&) {}
const sKnownEnemy* cBotPerception::Target(const cVector&) const { return nullptr; }
const sKnownEnemy* cBotPerception::Nearest(const cVector&) const { return nullptr; }
