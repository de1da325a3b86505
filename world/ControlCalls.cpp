/*
 * Chooses the call by the control's run-time type. A null control fails the cast as well, so the
 * reloads do nothing and SteeringOf returns the fallback.
 */
#include "world/ControlCalls.h"

#include "physics/CarControl.h"
#include "physics/HumanControl.h"

void ReloadPrimaryOf(cObjectControl* control) {
  if (auto* human = dynamic_cast<cHumanControl*>(control)) {
    human->ReloadPrimary(0);
  } else if (control) {
    control->ReloadPrimary(0);
  }
}

void ReloadSecondaryOf(cObjectControl* control) {
  if (auto* human = dynamic_cast<cHumanControl*>(control)) {
    human->ReloadSecondary(0);
  } else if (control) {
    control->ReloadSecondary(0);
  }
}

float SteeringOf(const cObjectControl* control, float fallback) {
  const auto* car = dynamic_cast<const cCarControl*>(control);
  return car ? car->steering : fallback;
}
