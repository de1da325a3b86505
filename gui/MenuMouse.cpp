#include "gui/MenuMouse.h"

float MouseWheel = 0;
int MouseButtonState = 0;
int MouseButtonIndex = 0;
