// The game records' lists are singly linked through their `next` field.
#pragma once

template <typename T>
int CountList(const T* head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}
