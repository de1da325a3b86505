// The game records' lists are singly linked through their `next` field.
#pragma once
#include <cstdint>

template <typename T>
int CountList(const T* head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

// Removes a record from its list; false when it is not there.
template <typename T>
bool UnlinkFromList(T*& head, const T* record) {
  for (T** link = &head; *link; link = &(*link)->next)
    if (*link == record) {
      *link = record->next;
      return true;
    }
  return false;
}

// The low half of an address, as the log lines show record addresses.
inline unsigned Low32(const void* address) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(address)); }
