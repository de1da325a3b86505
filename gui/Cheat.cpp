#include "gui/Cheat.h"

#include <cstring>

#include "kernel/Input.h"
#include "kernel/TextField.h"
#include "platform/input/DirectInput.h"

void cCheat::Init(const char* elementName, const char* cheat) {
  SetName(elementName);
  CopyTextField(cheatString, cheat ? cheat : "");
  typed[0] = 0;
  SetEnabled(false);
}

void cCheat::OnKey(int key, int state, int shift) {
  // A poll of the key table misses presses between two reads and orders the rest by scan code.
  if (state != 1 || cInput::OrderedTyping) return;
  Press(key, shift);
}

void cCheat::TakeTypedKeys(int shift) {
  cInput::NextTypedBatch();
  if (typedSerial == cInput::TypedSerial) return;
  typedSerial = cInput::TypedSerial;
  for (int i = 0; i < cInput::TypedCount && i < cInput::TYPED_QUEUE_MAX; ++i)
    if (cInput::Typed[i].dik > 0) Press(cInput::Typed[i].dik, shift);
}

void cCheat::Press(int key, int shift) {
  if (!cheatString[0]) return;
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
