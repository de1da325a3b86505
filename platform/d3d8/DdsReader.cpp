// DDS files: 2-D and cube images, DXT1-5 kept as blocks, uncompressed pixels (any channel masks of 8 to 32 bits)
// decoded to A8R8G8B8. Every count and size is checked against the file before a byte is read.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/ImageReader.h"
#include "platform/d3d8/PixelCodec.h"

namespace platform::d3d8 {
namespace {

constexpr size_t HeaderBytes = 128;  // magic and header
constexpr DWORD FlagMipCount = 0x20000;
constexpr DWORD PixelAlphaPixels = 0x1, PixelAlpha = 0x2, PixelFourCC = 0x4, PixelRgb = 0x40, PixelLuminance = 0x20000;
constexpr DWORD Caps2Cube = 0x200, Caps2AllFaces = 0xFC00, Caps2Volume = 0x200000;

DWORD Dword(const uint8_t* data, size_t offset) { return ReadPixelValue(data + offset, 4); }

bool Refuse(const char* why) {
  d3dxLog("DDS: %s", why);
  return false;
}

}  // namespace

// `out` is written on success only. With `headerOnly` the function returns before it looks at the
// pixel data, so success there does not mean that the file holds all its levels.
bool ReadDds(const uint8_t* data, size_t size, bool headerOnly, sImageData* out) {
  // This test covers the fixed header reads below; the furthest one starts at offset 112 and ends
  // before byte 116.
  if (size < HeaderBytes || std::memcmp(data, "DDS ", 4) != 0) return Refuse("short header");
  if (Dword(data, 4) != 124 || Dword(data, 76) != 32) return Refuse("unknown header size");
  const DWORD flags = Dword(data, 8), height = Dword(data, 12), width = Dword(data, 16);
  const DWORD pixelFlags = Dword(data, 80), fourCC = Dword(data, 84), bits = Dword(data, 88);
  const DWORD caps2 = Dword(data, 112);
  if (width == 0 || height == 0 || width > D3DX_MAX_IMAGE_EXTENT || height > D3DX_MAX_IMAGE_EXTENT)
    return Refuse("image size out of range");
  if (caps2 & Caps2Volume) return Refuse("volume images are not offered");
  const bool cube = (caps2 & Caps2Cube) != 0;
  if (cube && ((caps2 & Caps2AllFaces) != Caps2AllFaces || width != height))
    return Refuse("a cube image needs six square faces");

  sImageData image;
  sPixelMasks masks{};
  D3DFORMAT fileFormat;
  if (pixelFlags & PixelFourCC) {
    fileFormat = D3DFORMAT(fourCC);
    // Only these five codes pass, so A8R8G8B8 in image.format later means uncompressed pixels and
    // nothing else.
    if (fileFormat != D3DFMT_DXT1 && fileFormat != D3DFMT_DXT2 && fileFormat != D3DFMT_DXT3 &&
        fileFormat != D3DFMT_DXT4 && fileFormat != D3DFMT_DXT5)
      return Refuse("unknown compressed format");
    image.format = fileFormat;
  } else {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Refuse("unknown pixel size");
    const bool luminance = (pixelFlags & PixelLuminance) != 0;
    if (!(pixelFlags & (PixelRgb | PixelLuminance | PixelAlpha))) return Refuse("unknown pixel format");
    // The alpha mask counts only if the flags announce alpha, and a luminance image uses just the
    // first colour mask. The pixel size becomes bytes: 24 bits give 3.
    masks = sPixelMasks{bits / 8,
                        (pixelFlags & (PixelAlphaPixels | PixelAlpha)) ? Dword(data, 104) : 0,
                        Dword(data, 92),
                        luminance ? 0 : Dword(data, 96),
                        luminance ? 0 : Dword(data, 100),
                        luminance};
    fileFormat = FormatOfMasks(masks);
    // This format is only reported in the image info; uncompressed pixels are decoded to A8R8G8B8
    // whatever it says.
    if (fileFormat == D3DFMT_UNKNOWN) fileFormat = masks.a ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    image.format = D3DFMT_A8R8G8B8;
  }

  // Without the flag there is one level. A count of 0 becomes 1, and a count beyond the full chain
  // is cut to it.
  const UINT mips = (flags & FlagMipCount) ? std::clamp<UINT>(Dword(data, 28), 1, FullMipCount(width, height)) : 1;
  image.faces = cube ? 6 : 1;
  image.levels = mips;
  image.info =
      D3DXIMAGE_INFO{width, height, 1, mips, fileFormat, cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  if (headerOnly) {
    *out = std::move(image);
    return true;
  }

  size_t at = HeaderBytes;
  // The file stores each face with its whole chain, and image.level keeps that order: with 4
  // levels, level 1 of face 2 is entry 2 * 4 + 1 = 9.
  for (UINT face = 0; face < image.faces; ++face)
    for (UINT level = 0; level < mips; ++level) {
      const UINT w = LevelExtent(width, level), h = LevelExtent(height, level);
      // Sizes stay far below 2^40 with sides of at most 8192 pixels: no overflow in size_t.
      const size_t bytes =
          image.format == D3DFMT_A8R8G8B8 ? size_t(w) * h * masks.bytes : size_t(FormatLevelSize(image.format, w, h));
      // `at` starts at 128, which the first check covers, and grows only by sizes that passed this
      // test. It never exceeds `size`, so the subtraction cannot wrap.
      if (bytes > size - at) return Refuse("file ends inside its image data");
      if (image.format == D3DFMT_A8R8G8B8) {
        // Rows are read as packed, without padding: a 4x4 level of 24-bit pixels takes 48 bytes in
        // the file and 64 here.
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        for (size_t i = 0; i < size_t(w) * h; ++i) {
          const uint32_t p = DecodeMasked(masks, ReadPixelValue(data + at + i * masks.bytes, masks.bytes));
          std::memcpy(pixels.data() + 4 * i, &p, 4);
        }
        image.level.push_back(std::move(pixels));
      } else {
        image.level.emplace_back(data + at, data + at + bytes);
      }
      at += bytes;
    }
  *out = std::move(image);
  return true;
}

}  // namespace platform::d3d8
