/*
 * Steps along a chain of holders, keeping its place in `current`; counting starts at `first` and
 * leaves that place alone.
 */
#include "launcher/setmora/strlib/StringIterator.h"

void tStringIterator::Rewind() {
  if (first) current = first;
}

tStringHolder* tStringIterator::Next() {
  if (first && current) current = current->next;
  return current;
}

int tStringIterator::GetCount() const {
  int count = 0;
  for (const tStringHolder* h = first; h; h = h->next) ++count;
  return count;
}

bool tStringIterator::Remove(tStringHolder* holder, bool relink) {
  tStringHolder* before = first;
  while (before && before->next != holder) before = before->next;
  // For a null `holder` the search stops at the last holder, whose `next` is null too, so it needs
  // its own test.
  if (!before || !holder) return false;
  before->next = relink ? holder->next : nullptr;
  if (current == holder) current = before;  // never left pointing at the freed holder
  delete holder;
  return true;
}
