// Golden bit strings of replication records: bits in the order they were written, '0' and '1'.
#pragma once
#include <bit>
#include <string>

#include "network/NetBuffer.h"

namespace test {

// The first GetSizeBits() bits of the buffer.
inline std::string Bits(const cNetBuffer& b) {
  std::string s;
  for (int i = 0; i < b.GetSizeBits(); ++i) s += ((b.GetBuffer()[i / 8] >> (i % 8)) & 1) ? '1' : '0';
  return s;
}
// The n low bits of v, lowest first.
inline std::string Word(u32 v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}
inline std::string Raw(float f) { return Word(std::bit_cast<u32>(f), 32); }

}  // namespace test
