#include "ai/BotBody.h"

cHumanControl* BotControl(const sSoldierRecord*) { return nullptr; }
bool BotPosition(const sSoldierRecord*, cVector&) { return false; }
cVector BotEye(const sSoldierRecord&, const cVector& at) { return at; }
cVector BotFacing(const sSoldierRecord&) { return cVector(0, 0, 1); }
float HeadingOf(const cVector&) { return 0; }
float TurnNeeded(const sSoldierRecord&, const cVector&) { return 0; }
float TurnToward(sSoldierRecord&, const cVector&, float) { return 0; }
bool BodyAimPoint(const sSoldierRecord*, cVector&) { return false; }
