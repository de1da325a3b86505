#include "ai/BotDriving.h"

sVehicleRecord* cBotDriving::ChooseVehicle(const sBotWorld&, const sSoldierRecord&, const cVector&) const {
  return nullptr;
}
bool cBotDriving::Drive(sBotWorld&, sPlayerSlot&, const cVector&, const cVector*, float, sBotStats&) { return false; }
void cBotDriving::Reset() {}
