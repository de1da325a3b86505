/*
 * Builds DDS and TGA files in memory. Each field is appended through Put, so the order of the
 * calls is the file layout and no call can be moved. WriteDdsArgb starts from DdsHeader and adds
 * the texels face by face, each face with all its levels, largest first.
 */
#include "platform/d3d8/ImageWriter.h"

#include <algorithm>

namespace platform::image {

void Put(tBytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

tBytes DdsHeader(UINT width, UINT height, UINT mips, bool cube, const sDdsFormat& f) {
  tBytes out = {'D', 'D', 'S', ' '};
  // The header's size without the four signature bytes: 4 + 124 = 128.
  Put(out, 124, 4);
  Put(out, 0x1007 | (mips > 1 ? 0x20000 : 0), 4);  // caps, height, width, pixel format (+ mip count)
  Put(out, height, 4);
  Put(out, width, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, mips, 4);
  for (int i = 0; i < 11; ++i) Put(out, 0, 4);
  Put(out, 32, 4);
  Put(out, f.flags, 4);
  Put(out, f.fourCC, 4);
  Put(out, f.bits, 4);
  Put(out, f.r, 4);
  Put(out, f.g, 4);
  Put(out, f.b, 4);
  Put(out, f.a, 4);
  Put(out, 0x1000 | (mips > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0), 4);
  Put(out, cube ? 0xFE00 : 0, 4);
  for (int i = 0; i < 3; ++i) Put(out, 0, 4);
  return out;
}

tBytes WriteDdsArgb(UINT width, UINT height, UINT mips, bool cube, tTexel texel) {
  tBytes out = DdsHeader(width, height, mips, cube, DdsArgb);
  for (int face = 0; face < (cube ? 6 : 1); ++face)
    for (UINT level = 0; level < mips; ++level) {
      // The sides halve separately and stop at 1: 8 x 2 gives 4 x 1, 2 x 1, 1 x 1.
      const UINT w = std::max(1u, width >> level), h = std::max(1u, height >> level);
      for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) Put(out, texel(face, int(level), x, y), 4);
    }
  return out;
}

tBytes Tga32(UINT width, UINT height, const std::vector<uint32_t>& argb) {
  // Twelve bytes here and six below make the 18-byte header; type 2 is uncompressed true colour.
  tBytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put(out, width, 2);
  Put(out, height, 2);
  out.push_back(32);
  out.push_back(0x28);                     // top-left origin, 8 alpha bits
  for (uint32_t p : argb) Put(out, p, 4);  // B, G, R, A
  return out;
}

}  // namespace platform::image
