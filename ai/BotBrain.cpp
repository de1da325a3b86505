#include "ai/BotBrain.h"

void cBotBrain::OnRespawnWave(sBotWorld&) {}
void cBotBrain::Tick(sBotWorld&, cWaypointGraph&, float) {}
void cBotBrain::Draw(tAiDebugLine, const cWaypointGraph&) const {}
