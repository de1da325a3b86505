/*
 * Finds a soldier's world position through a checked downcast, so a null control also gives false.
 */
#include "sound/SoldierPosition.h"

#include "physics/HumanControl.h"

bool SoldierWorldPosition(const cObjectControl* control, cVector& out) {
  const auto* human = dynamic_cast<const cHumanControl*>(control);
  if (!human) return false;
  cMatrix matrix;
  human->GetMatrix(matrix);
  out = matrix.GetTranslate();
  return true;
}
