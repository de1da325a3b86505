#include "gui/MenuMouse.h"

float MousePointerX = 0.5f;
float MousePointerY = 0.5f;
float MenuMouseX = 0;
float MenuMouseY = 0;
float MouseWheel = 0;
int MouseButtonState = 0;
int MouseButtonIndex = 0;
