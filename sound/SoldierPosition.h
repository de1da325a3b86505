// Where a soldier's control stands in the world: the translation of its soldier control's matrix.
#pragma once
#include "kernel/Vector.h"

class cObjectControl;

// False (and `out` untouched) when the control is not a soldier's.
bool SoldierWorldPosition(const cObjectControl* control, cVector& out);
