// Reads back the 24-bit BMP files the renderer writes.
#pragma once
#include <cstdint>
#include <string>

struct sBmp {
  int width = 0, height = 0, bits = 0;
  std::string data;
  // Red, green and blue of the pixel at (x, y), top row 0; -1 outside the image.
  uint32_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t at = U32(10) + size_t(height - 1 - y) * rowBytes + size_t(x) * 3;
    if (at + 3 > data.size()) return 0xFFFFFFFF;
    return uint32_t(uint8_t(data[at + 2])) << 16 | uint32_t(uint8_t(data[at + 1])) << 8 | uint8_t(data[at]);
  }
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(data[at + size_t(i)]);
    return v;
  }
};

inline sBmp ReadBmp(const std::string& bytes) {
  sBmp b;
  b.data = bytes;
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return b;
  b.width = int(b.U32(18));
  b.height = int(b.U32(22));
  b.bits = int(b.U32(28) & 0xFFFF);
  return b;
}
