/*
 * Holds the pointer state the menus read and turns a click shorter than a frame into a press and a
 * release.
 */
#include "gui/MenuMouse.h"

#include "kernel/Input.h"

float MousePointerX = 0.5f;
float MousePointerY = 0.5f;
float MenuMouseX = 0;
float MenuMouseY = 0;
float MouseWheel = 0;
int MouseButtonState = 0;
int MouseButtonIndex = 0;
unsigned MousePressSerial = 0;

int FrameButtonStates(unsigned* seen, int states[2]) {
  // Tested for inequality, so a wrap of the unsigned serial still counts as a change.
  const bool pressedSince = *seen != MousePressSerial;
  *seen = MousePressSerial;
  if (pressedSince && (MouseButtonState == KEY_STATE_UP || MouseButtonState == KEY_STATE_RELEASED)) {
    states[0] = KEY_STATE_PRESSED;
    states[1] = KEY_STATE_RELEASED;
    return 2;
  }
  states[0] = MouseButtonState;
  return 1;
}
