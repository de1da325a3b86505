#include "game/ModeRules.h"

void DominationServerRules() {}
