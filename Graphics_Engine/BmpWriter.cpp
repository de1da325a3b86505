/*
 * Converts a locked surface to 24-bit pixels in memory, then writes headers and rows to disk in
 * one go. WriteBmp looks its format up in PixelFormats, and the shifts and widths found there let
 * Channel handle 32-bit and 16-bit pixels the same way. The file is opened only after the
 * arguments have passed and the image is complete, so a refused call leaves an existing file as it
 * was.
 */
#include "Graphics_Engine/BmpWriter.h"

#include <cstdio>
#include <vector>

namespace {

struct sPixelFormat {
  D3DFORMAT format;
  int bytes;
  int redShift, greenShift, blueShift;
  int redBits, greenBits, blueBits;
};
constexpr sPixelFormat PixelFormats[] = {
    {D3DFMT_A8R8G8B8, 4, 16, 8, 0, 8, 8, 8}, {D3DFMT_X8R8G8B8, 4, 16, 8, 0, 8, 8, 8},
    {D3DFMT_R5G6B5, 2, 11, 5, 0, 5, 6, 5},   {D3DFMT_X1R5G5B5, 2, 10, 5, 0, 5, 5, 5},
    {D3DFMT_A1R5G5B5, 2, 10, 5, 0, 5, 5, 5},
};

u8 Channel(u32 pixel, int shift, int bits) {
  const u32 max = (1u << bits) - 1;
  // Scales by the channel's own maximum, so full intensity stays full: five bits holding 31 give
  // 31 * 255 / 31 = 255, and 16 gives 131.
  return u8(((pixel >> shift) & max) * 255 / max);
}

void Put16(std::vector<u8>& out, u32 v) {
  out.push_back(u8(v));
  out.push_back(u8(v >> 8));
}
void Put32(std::vector<u8>& out, u32 v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool WriteBmp(const char* path, const u8* bits, int width, int height, int pitch, D3DFORMAT format) {
  const sPixelFormat* pf = nullptr;
  for (const auto& f : PixelFormats)
    if (f.format == format) pf = &f;
  if (!path || !bits || !pf || width < 1 || height < 1 || width > BMP_MAX_SIDE || height > BMP_MAX_SIDE ||
      pitch < width * pf->bytes)
    return false;
  // Rounds the row up to a multiple of four: a width of 5 has 15 colour bytes and takes 16. With
  // both sides at BMP_MAX_SIDE the image is about 805 million bytes, which still fits u32.
  const u32 rowBytes = (u32(width) * 3 + 3) & ~3u;
  const u32 imageBytes = rowBytes * u32(height);
  std::vector<u8> out;
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, u32(width));
  Put32(out, u32(height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // uncompressed
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = height - 1; y >= 0; --y) {
    const u8* row = bits + size_t(y) * size_t(pitch);
    for (int x = 0; x < width; ++x) {
      u32 pixel = 0;
      for (int b = 0; b < pf->bytes; ++b) pixel |= u32(row[x * pf->bytes + b]) << (8 * b);
      out.push_back(Channel(pixel, pf->blueShift, pf->blueBits));
      out.push_back(Channel(pixel, pf->greenShift, pf->greenBits));
      out.push_back(Channel(pixel, pf->redShift, pf->redBits));
    }
    for (u32 pad = u32(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose flushes the buffered bytes, so its result counts as part of the write.
  return std::fclose(f) == 0 && written;
}
