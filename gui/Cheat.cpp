#include "gui/Cheat.h"

#include <cstring>

#include "kernel/TextField.h"
#include "platform/input/DirectInput.h"

void cCheat::Init(const char* elementName, const char* cheat) {
  SetName(elementName);
  CopyTextField(cheatString, cheat ? cheat : "");
  typed[0] = 0;
  SetEnabled(false);
}

void cCheat::OnKey(int key, int state, int shift) {
  if (state != 1 || !cheatString[0]) return;
  // The character of a US keyboard, whatever the layout: cheat strings are typed by position.
  const int c = platform::UsLayoutCharacter(key, shift != 0);
  size_t n = std::strlen(typed);
  if (c != 0 && n < sizeof typed - 1) {
    typed[n++] = static_cast<char>(c);
    typed[n] = 0;
  }
  if (std::strncmp(cheatString, typed, n) != 0) typed[0] = 0;
  if (std::strcmp(cheatString, typed) == 0) SetEvent(MENU_EVENT_CHEAT);
}
