/*
 * Moves bytes between callers and memory blocks, with TransferBytes letting one routine serve both
 * directions.
 */
#include "physics/BlockStream.h"

#include <cstring>

int cBlockReader::Read(void* buffer, int n) {
  if (n <= 0) return 0;
  const int have = Remaining() < n ? Remaining() : n;
  if (have > 0) std::memcpy(buffer, position, have);
  // Asked for 8 bytes with 5 left, it copies 5, zeroes 3 and returns 5, so TransferBytes reports
  // false.
  if (have < n) {
    std::memset(static_cast<u8*>(buffer) + have, 0, n - have);
    overflowed = true;
  }
  position += have;
  return have;
}

int cBlockWriter::Write(const void* data, int n) {
  if (n <= 0) return 0;
  const u8* p = static_cast<const u8*>(data);
  bytes.insert(bytes.end(), p, p + n);
  return n;
}

bool TransferBytes(cBlockStream* stream, void* bytes, int n) {
  if (stream->IsWriting()) return stream->Write(bytes, n) == n;
  return stream->Read(bytes, n) == n;
}
