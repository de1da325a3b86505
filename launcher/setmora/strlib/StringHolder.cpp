#include "launcher/setmora/strlib/StringHolder.h"

#include <new>

tStringHolder* tStringHolder::creator() {
  // A loop where the list was walked by recursion: a long list must not use up the stack.
  tStringHolder* holder = this;
  while (holder->text.GetText()) {
    if (!holder->next) {
      holder->next = new (std::nothrow) tStringHolder;
      if (!holder->next) return nullptr;
    }
    holder = holder->next;
  }
  return holder;
}

tStatus tStringHolder::SetText(const char* source) {
  text = source;
  return tStatus();
}

tStatus tStringHolder::SetText(const tString& source) {
  text = source;
  return tStatus();
}
