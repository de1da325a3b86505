#include "gui/MenuFlags.h"

int MenuEditorMode = 0;
u8 SwallowNextKeyUp = 0;
