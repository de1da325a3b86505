#include "kernel/Crc32.h"

#include <zlib.h>

u32 NameHash(const char* text) {
  if (!text) return 0;
  // zlib's table is the standard one; only the start value and the final inversion differ from its crc32().
  const z_crc_t* table = get_crc_table();
  u32 hash = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    hash = (hash >> 8) ^ static_cast<u32>(table[(hash ^ c) & 0xFF]);
  }
  return hash;
}

u32 Crc32(const void* bytes, size_t n) {
  if (!bytes) return 0;
  return static_cast<u32>(crc32_z(0, static_cast<const Bytef*>(bytes), n));
}
