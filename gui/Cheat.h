// An invisible element that watches the typed keys for its cheat string and raises MENU_EVENT_CHEAT on a match.
#pragma once
#include "gui/MenuObject.h"

constexpr int CHEAT_MAX_LENGTH = 254;

class cCheat : public cMenuObject {
 public:
  // The string is cut to 254 characters; an empty one never matches.
  void Init(const char* elementName, const char* cheat);
  // Reaches the element on every key press, although it is disabled.
  void OnKey(int key, int state, int shift);
  // With the keyboard's ordered stream the presses come from here, each once, in the order they came.
  void TakeTypedKeys(int shift);
  const char* GetTyped() const { return typed; }

 private:
  char cheatString[CHEAT_MAX_LENGTH + 1] = {};
  char typed[CHEAT_MAX_LENGTH + 2] = {};
  u32 typedSerial = 0;
  void Press(int key, int shift);
};
