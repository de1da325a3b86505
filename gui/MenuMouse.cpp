#include "gui/MenuMouse.h"

float MenuMouseX = 0;
float MenuMouseY = 0;
float MouseWheel = 0;
int MouseButtonState = 0;
int MouseButtonIndex = 0;
