// The owned texts of the game records: copies made with new[] and freed with delete[].
#pragma once
#include <cstring>

inline char* CopyOwnedText(const char* text) {
  if (!text) text = "";
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

inline void FreeOwnedText(char*& text) {
  delete[] text;
  text = nullptr;
}
