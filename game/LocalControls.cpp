#include "game/LocalControls.h"

#include "game/PendingRules.h"

void InitLocalControls() { ReportPendingRule("InitLocalControls"); }
void SetVehicleCamera(int on) { ReportPendingRule("SetVehicleCamera", on); }
