// Bit strings of the network's streams for golden tests: '0' and '1' in stream order, least significant bit first.
#pragma once
#include <bit>
#include <string>

#include "kernel/Vector.h"
#include "network/NetBuffer.h"

namespace test {

// n bits of v, least significant first, as the stream carries them.
inline std::string Bits(u32 v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}
inline std::string Raw(float f) { return Bits(std::bit_cast<u32>(f), 32); }
inline std::string RawVector(const cVector& v) { return Raw(v.x) + Raw(v.y) + Raw(v.z); }

// The buffer's bits from its start to its size.
inline std::string Stream(const cNetBuffer& b) {
  cNetBuffer copy(b);
  copy.BeginRead();
  std::string s;
  for (int i = 0; i < b.GetSizeBits(); ++i) s += copy.ReadBit() ? '1' : '0';
  return s;
}

}  // namespace test
