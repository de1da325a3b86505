// A node of the library's singly linked string list. A holder without a text is free and takes the next string.
#pragma once
#include "launcher/setmora/strlib/Status.h"

class tStringHolder {
 public:
  tStringHolder() = default;
  tStringHolder(const tStringHolder&) = delete;
  tStringHolder& operator=(const tStringHolder&) = delete;
  ~tStringHolder() = default;  // frees the text, never the rest of the list

  // This holder when free, else the first free one behind it, appended at the end when none is; null without memory.
  tStringHolder* creator();
  tString GetText() const { return text; }
  tStatus SetText(const char* source);
  tStatus SetText(const tString& source);

  tStringHolder* next = nullptr;
  tString text;
};
