// Walks a string list it does not own.
#pragma once
#include "launcher/setmora/strlib/StringHolder.h"

class tStringIterator {
 public:
  void Attach(tStringHolder* holder) { first = current = holder; }
  bool IsAtEnd() const { return current == nullptr; }
  void Rewind();
  tStringHolder* Next();
  tStringHolder* GetCurrent() const { return current; }
  int GetCount() const;
  // Deletes `holder`, found as the `next` of another holder (so never the first one). With `relink` the list closes
  // over the gap; without it the list ends before the gap and the holders after it are cut off, not freed.
  bool Remove(tStringHolder* holder, bool relink);

  tStringHolder* first = nullptr;
  tStringHolder* current = nullptr;
};
