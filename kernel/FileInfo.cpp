/*
 * Both routines move data in whichever direction IsWriting reports, so callers describe a format
 * once.
 */
#include "kernel/FileInfo.h"

#include <cstring>

bool SerializeBytes(cFileInfo* stream, void* bytes, int n) {
  if (!stream || !bytes || n < 0) return false;
  if (stream->IsWriting()) return stream->Write(bytes, n) == n;
  const int got = stream->Read(bytes, n);
  const int kept = got < 0 ? 0 : (got > n ? n : got);
  if (kept < n) std::memset(static_cast<char*>(bytes) + kept, 0, n - kept);
  return kept == n;
}

bool SerializeText(cFileInfo* stream, char* text, int capacity) {
  if (!stream || !text || capacity <= 0) return false;
  if (stream->IsWriting()) {
    // A text with no zero in its first capacity - 1 bytes is cut there and still gets its closing
    // zero.
    const int n = static_cast<int>(strnlen(text, capacity - 1)) + 1;
    const char zero = 0;
    return stream->Write(text, n - 1) == n - 1 && stream->Write(&zero, 1) == 1;
  }
  for (int i = 0;; ++i) {
    char c = 0;
    if (stream->Read(&c, 1) != 1) {
      text[i < capacity ? i : capacity - 1] = 0;
      return false;
    }
    if (i < capacity - 1) {
      text[i] = c;
    } else {
      text[capacity - 1] = 0;
      // With capacity 4, "abc" has its zero at i = 3 and fits; "abcd" ends at i = 4 and reports
      // false.
      if (c == 0) return i == capacity - 1;
      continue;  // too long: the rest of the text is read and dropped
    }
    if (c == 0) return true;
  }
}
