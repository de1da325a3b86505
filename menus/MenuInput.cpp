/*
 * Polls the keyboard and then the mouse, raising key events and updating the shared pointer and
 * button globals.
 */
#include "menus/MenuInput.h"

#include <cstdint>

#include "gui/MenuMouse.h"
#include "gui/MenuUtils.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"

namespace {
float Clamp(float v, float limit) { return v < -limit ? -limit : v > limit ? limit : v; }
}  // namespace

void ReadMenuInput() {
  if (cInput::GetKeysTable()) {
    for (int key = 1; key < 256; ++key) {
      const int state = cInput::GetKeyState(key);
      // The key code itself travels in the pointer argument, so a receiver must never dereference
      // it.
      if (state == 1) cGameEngine::AddEvent(EV_INPUT_KEY_DOWN, reinterpret_cast<void*>(intptr_t(key)));
      if (state == 2) cGameEngine::AddEvent(EV_INPUT_KEY_UP, reinterpret_cast<void*>(intptr_t(key)));
    }
  }
  // The mouse is read once per frame: a second read would find the movement taken and every button held.
  float dx = 0, dy = 0, dz = 0;
  if (!cInput::GetMouseDXYZ(&dx, &dy, &dz)) return;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // At scale 1, x stays within -400 to 400 and y within -300 to 300.
  MenuMouseX = Clamp(MenuMouseX + dx * 1000 * sx, 400 * sx);
  MenuMouseY = Clamp(MenuMouseY - dy * 1000 * sy, 300 * sy);
  // The lowest-numbered button with a nonzero state wins; with none, MouseButtonIndex keeps its
  // old value.
  MouseButtonState = 0;
  for (int button = 0; button < 3; ++button) {
    const int state = cInput::GetMBState(button);
    if (state == 0) continue;
    MouseButtonState = state;
    MouseButtonIndex = button;
    break;
  }
}
