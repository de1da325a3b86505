/*
 * Copies bytes out of a caller's block without running past its end; short reads and seeks set the
 * overflowed flag, and SetBuffer clears it.
 */
#include "kernel/MemoryReader.h"

#include <cstring>

void cMemoryReader::SetBuffer(const void* block, int size) {
  start = static_cast<const u8*>(block);
  position = start;
  end = start && size > 0 ? start + size : start;
  overflowed = false;
}

int cMemoryReader::Read(void* buffer, int n) {
  if (!buffer || n <= 0) return 0;
  const int left = Remaining();
  const int count = n < left ? n : left;
  if (count > 0) std::memcpy(buffer, position, static_cast<size_t>(count));
  // A short read zero-fills the rest: asking for 8 with 3 left copies 3, clears 5 and returns 3.
  if (count < n) {
    std::memset(static_cast<u8*>(buffer) + count, 0, static_cast<size_t>(n - count));
    overflowed = true;
  }
  position += count;
  return count;
}

void cMemoryReader::Seek(int n) {
  if (n <= 0) return;
  if (n > Remaining()) {
    overflowed = true;
    n = Remaining();
  }
  position += n;
}
