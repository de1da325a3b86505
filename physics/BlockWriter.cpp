/*
 * Appends written bytes to a vector; a pointer from GetData may go stale at the next Write.
 */
#include "physics/BlockWriter.h"

int cBlockWriter::Write(const void* data, int n) {
  if (n <= 0) return 0;
  const u8* p = static_cast<const u8*>(data);
  bytes.insert(bytes.end(), p, p + n);
  return n;
}

int cBlockWriter::GetData(void** out) {
  if (out) *out = bytes.data();
  return GetSize();
}
