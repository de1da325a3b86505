/*
 * Checks a control's weapons, then its vehicle; null gives false, and non-human controls skip the
 * vehicle test.
 */
#include "menus/HudSoldierControl.h"

#include "physics/HumanControl.h"

bool FiresSecondaryOnFoot(const cObjectControl* control) {
  if (!control || !control->GetSecondary() || control->GetDualFire()) return false;
  const auto* human = dynamic_cast<const cHumanControl*>(control);
  return !(human && human->GetVehicleControl());
}
