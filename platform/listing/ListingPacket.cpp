/*
 * Builds and parses the kit's datagrams with bounded cursors. The wider fields and texts are
 * composed from U8, whose bounds check therefore covers every byte of them, high byte first.
 * Fields must be read in the order they were written, and a caller may read several before testing
 * Ok once.
 */
#include "platform/listing/ListingPacket.h"

#include <cstring>
#include <random>

namespace listing {

bool HasPrefix(const u8* data, int length, const u8 (&prefix)[6]) {
  return data && length >= HEADER_BYTES && std::memcmp(data, prefix, sizeof(prefix)) == 0;
}

bool IsListingPacket(const u8* data, int length) { return HasPrefix(data, length, PACKET_PREFIX); }

u32 RandomU32() {
  // The system's entropy source on every call, not a generator whose state its outputs give away.
  thread_local std::random_device source;
  return u32(source());
}

cPacketWriter::cPacketWriter(const u8 (&prefix)[6], u8 type) : length(HEADER_BYTES) {
  std::memcpy(data, prefix, sizeof(prefix));
  data[6] = type;
}

void cPacketWriter::U8(u32 v) {
  if (length < MAX_PACKET_BYTES) data[length++] = u8(v);
}
void cPacketWriter::U16(u32 v) {
  U8(v >> 8);
  U8(v);
}
void cPacketWriter::U32(u32 v) {
  U16(v >> 16);
  U16(v);
}
void cPacketWriter::Text(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > size_t(MAX_TEXT)) n = MAX_TEXT;
  U8(u32(n));
  for (size_t i = 0; i < n; ++i) U8(u8(text[i]));
}

void cPacketWriter::PadTo(int target) {
  while (length < target && length < MAX_PACKET_BYTES) data[length++] = 0;
}

// Members are initialised in declaration order, ok before type, so d[6] is read only after
// HasPrefix has found at least 7 bytes.
cPacketReader::cPacketReader(const u8* d, int n, const u8 (&prefix)[6])
    : data(d), length(n), at(HEADER_BYTES), ok(HasPrefix(d, n, prefix)), type(ePacketType(ok ? d[6] : 0)) {}

bool cPacketReader::Take(int n) {
  if (!ok || length - at < n) {
    ok = false;
    return false;
  }
  return true;
}

u32 cPacketReader::U8() { return Take(1) ? data[at++] : 0; }
u32 cPacketReader::U16() {
  // The high byte needs its own statement, since C++ leaves the operand order of | open: 0x12,
  // 0x34 must give 0x1234.
  const u32 high = U8();
  return (high << 8) | U8();
}
u32 cPacketReader::U32() {
  const u32 high = U16();
  return (high << 16) | U16();
}
void cPacketReader::Text(char* dst, int capacity) {
  const int n = int(U8());
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const u32 c = U8();
    // Bytes that don't fit are still consumed, so the next field starts in the right place.
    if (kept + 1 < capacity) dst[kept++] = char(c);
  }
  if (capacity > 0) dst[kept] = 0;
}

}  // namespace listing
