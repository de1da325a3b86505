#include "game/ModeRules.h"

void MissionServerRules() {}
