#include "game/ModeRules.h"

void TdmServerRules() {}
