// Writers of the image files the helper library reads: DDS headers (uncompressed or compressed formats, mip
// chains, cube faces) and 32-bit TGA. The content tools make the game's textures with them and the tests their
// fixtures.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

namespace platform::image {

using tBytes = std::vector<uint8_t>;

// Appends `bytes` bytes of `value`, lowest first.
void Put(tBytes& out, uint32_t value, int bytes);

constexpr DWORD DdsFourCC = 0x4, DdsRgb = 0x40, DdsAlphaPixels = 0x1, DdsLuminance = 0x20000;
struct sDdsFormat {
  DWORD flags, fourCC, bits, r, g, b, a;
};
constexpr sDdsFormat DdsArgb{DdsRgb | DdsAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr sDdsFormat DdsXrgb{DdsRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
constexpr sDdsFormat DdsRgb24{DdsRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
constexpr sDdsFormat DdsR5G6B5{DdsRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
constexpr sDdsFormat DdsA1R5G5B5{DdsRgb | DdsAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
constexpr sDdsFormat DdsA4R4G4B4{DdsRgb | DdsAlphaPixels, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr sDdsFormat DdsL8{DdsLuminance, 0, 8, 0xFF, 0, 0, 0};
constexpr sDdsFormat Dxt(D3DFORMAT f) { return {DdsFourCC, DWORD(f), 0, 0, 0, 0, 0}; }

// The 128-byte header; the levels (and for a cube the six faces, each with its levels) follow it.
tBytes DdsHeader(UINT width, UINT height, UINT mips, bool cube, const sDdsFormat& f);

// A whole A8R8G8B8 DDS file: `mips` levels (each halving, at least 1 x 1) of `faces` faces (1, or 6 for a cube),
// every texel of a level made by `texel(face, level, x, y)`.
using tTexel = uint32_t (*)(int face, int level, UINT x, UINT y);
tBytes WriteDdsArgb(UINT width, UINT height, UINT mips, bool cube, tTexel texel);

// A 32-bit TGA with the top row first; `argb` holds width x height texels.
tBytes Tga32(UINT width, UINT height, const std::vector<uint32_t>& argb);

}  // namespace platform::image
