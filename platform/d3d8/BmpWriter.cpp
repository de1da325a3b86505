// The two BMP headers (file header and 40-byte info header) followed by rows of B, G, R padded to 4 bytes, the
// bottom row first.
#include "platform/d3d8/BmpWriter.h"

namespace platform::d3d8 {
namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, unsigned width, unsigned height) {
  const uint32_t rowBytes = (width * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * height;
  std::vector<uint8_t> out;
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put(out, 54 + imageBytes, 4);
  Put(out, 0, 4);   // reserved
  Put(out, 54, 4);  // offset of the pixels
  Put(out, 40, 4);
  Put(out, width, 4);
  Put(out, height, 4);  // positive: bottom-up
  Put(out, 1, 2);       // planes
  Put(out, 24, 2);      // bits per pixel
  Put(out, 0, 4);       // no compression
  Put(out, imageBytes, 4);
  Put(out, 2835, 4);  // 72 dots per inch
  Put(out, 2835, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  for (unsigned row = height; row-- > 0;) {
    const uint32_t* p = pixels + size_t(row) * width;
    for (unsigned x = 0; x < width; ++x) {
      out.push_back(uint8_t(p[x]));
      out.push_back(uint8_t(p[x] >> 8));
      out.push_back(uint8_t(p[x] >> 16));
    }
    for (uint32_t pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace platform::d3d8
