/*
 * Keeps strings in a chain of holders that starts at `first`. Add asks the holder at `last` for a
 * free one, fills it and moves `last` there, while lookups and counting walk from `first`. Strings
 * are handed out as copies, so changing one does not change the list.
 */
#include "launcher/setmora/strlib/StringArray.h"

#include <new>

#include "launcher/setmora/strlib/StringIterator.h"

namespace {
constexpr const char* ArrayEmpty = "KALDE ERROR: tStringArray::operator [] - The current string-array is empty.";
constexpr const char* IndexTooBig = "KALDE ERROR: tStringArray::operator [] - The index value is too big.";
constexpr const char* ListBroken = "KALDE ERROR: tStringArray::operator [] - Linked list inconsistency error.";
}  // namespace

tStringArray::~tStringArray() { Clear(); }

tStatus tStringArray::Add(const char* source) {
  tStatus status;
  if (!first) {
    first = last = new (std::nothrow) tStringHolder;
    if (!first) {
      status.Set("Unable to allocate the current tStringHolder structure. Not enough memory.", tStatus::NO_MEMORY, 0);
      return status;
    }
  }
  // A newly made first holder has no text and returns itself here. Later calls start at `last`,
  // which saves walking the list from its head.
  tStringHolder* target = last->creator();
  if (!target) {
    status.Set("tStringHolder::creator returned NULL. - Not enough memory.", tStatus::NO_MEMORY, 0);
    return status;
  }
  // A null source leaves the holder free, so the next Add takes it again.
  target->SetText(source);
  last = target;
  return status;
}

tStatus tStringArray::Add(const tString& source) { return Add(source.GetText()); }

tStatus tStringArray::Clear() {
  while (first) {
    // Read before the delete, which takes the link with it.
    tStringHolder* next = first->next;
    delete first;
    first = next;
  }
  last = nullptr;
  return tStatus();
}

int tStringArray::GetCount() const {
  tStringIterator walker;
  walker.Attach(first);
  return walker.GetCount();
}

tString tStringArray::operator[](int index) {
  if (!first) {
    error = ArrayEmpty;
    return error;
  }
  if (index >= GetCount()) {
    error = IndexTooBig;
    return error;
  }
  return GetAt(index);
}

tString tStringArray::GetAt(int index) {
  tStringHolder* h = first;
  // Stops when the chain runs out, so an index past the end leads to the error text and not to a
  // null read.
  for (int i = 0; i < index && h; ++i) h = h->next;
  if (!h) {
    error = ListBroken;
    return error;
  }
  return h->text;
}

tStatus tStringArray::Remove(const char* source) {
  tStringHolder* before = nullptr;
  for (tStringHolder* h = first; h; before = h, h = h->next) {
    // The match is case-sensitive, and false for a null source or a holder without a text. Only
    // the first match is removed.
    if (!(h->text == source)) continue;
    (before ? before->next : first) = h->next;
    delete h;
    // `last` may have been the deleted holder, so it is found again from the start. In a list now
    // empty it becomes null along with `first`.
    last = first;
    while (last && last->next) last = last->next;
    // Leaving here also skips the loop step, which would read the deleted holder.
    break;
  }
  return tStatus();
}

tStatus tStringArray::Remove(const tString& source) { return Remove(source.GetText()); }

int tStringArray::Find(const tString& source, bool caseSensitive) {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    // Walks from `first` for every index, so the time grows with the square of the count.
    const tString s = GetAt(i);
    if (caseSensitive ? s == source : s.EqualsNoCase(source)) return i;
  }
  return -1;
}

tStatus tStringArray::WriteToFile(FILE* file, bool binary) const {
  tStatus status;
  if (!first) {
    status.Set("Unable to write the array to a file because it is empty", tStatus::EMPTY, 0);
    return status;
  }
  // In binary mode "ab" goes out as a, b, 0, newline, 0, 0; in text mode only the newline follows
  // the text.
  static constexpr char BinaryLineEnd[3] = {'\n', '\0', '\0'};
  for (const tStringHolder* h = first; h; h = h->next) {
    const tString copy(h->text);
    copy.WriteToFile(file, binary);
    std::fwrite(BinaryLineEnd, 1, binary ? 3 : 1, file);
  }
  return status;
}
