#pragma once

#include "gui/ListBox.h"
#include "gui/MenuMouse.h"

namespace test {
// Puts the menu pointer over the list, wherever its page placed it; false when no point of the screen hits it.
inline bool PointOverList(const cListBox* list) {
  for (float y = 10; y > -10; y -= 0.25f)
    for (float x = -14; x < 14; x += 0.25f)
      if (list->HitTest(x, y)) {
        MenuMouseX = x;
        MenuMouseY = y;
        return true;
      }
  return false;
}
}  // namespace test
