// The program's fixed-size text fields (command-line options, file names, fragments, tokens) are filled through
// this one rule: the text is cut to the field, never written past it, and the caller learns whether it fitted.
#pragma once
#include <cstddef>
#include <cstring>

// Copies src into dst[capacity] with a terminating zero; returns false when src had to be cut.
inline bool CopyTextField(char* dst, size_t capacity, const char* src) {
  if (!dst || capacity == 0) return false;
  if (!src) src = "";
  const size_t len = std::strlen(src);
  const size_t n = len < capacity ? len : capacity - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
  return n == len;
}

template <size_t N>
inline bool CopyTextField(char (&dst)[N], const char* src) {
  return CopyTextField(dst, N, src);
}
