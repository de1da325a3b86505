// Format conversions by channel masks (one table row per format) and DXT block coding. Encoding to DXT goes through
// stb_dxt; decoding is ours, so images also load where GL has no S3TC.
#include "platform/d3d8/PixelCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace platform::d3d8 {
namespace {

// The masks stand in the order bytes per pixel, alpha, red, green, blue, luminance flag. A
// luminance format keeps its value in the red mask.
struct sMaskedFormat {
  D3DFORMAT format;
  sPixelMasks masks;
};
// No two rows have the same masks, so FormatOfMasks can give only one answer. No mask is wider
// than 8 bits, which Pack relies on.
constexpr sMaskedFormat maskedFormats[] = {
    {D3DFMT_A8R8G8B8, {4, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, false}},
    {D3DFMT_X8R8G8B8, {4, 0, 0x00FF0000, 0x0000FF00, 0x000000FF, false}},
    {D3DFMT_R8G8B8, {3, 0, 0xFF0000, 0x00FF00, 0x0000FF, false}},
    {D3DFMT_R5G6B5, {2, 0, 0xF800, 0x07E0, 0x001F, false}},
    {D3DFMT_X1R5G5B5, {2, 0, 0x7C00, 0x03E0, 0x001F, false}},
    {D3DFMT_A1R5G5B5, {2, 0x8000, 0x7C00, 0x03E0, 0x001F, false}},
    {D3DFMT_A4R4G4B4, {2, 0xF000, 0x0F00, 0x00F0, 0x000F, false}},
    {D3DFMT_X4R4G4B4, {2, 0, 0x0F00, 0x00F0, 0x000F, false}},
    {D3DFMT_R3G3B2, {1, 0, 0xE0, 0x1C, 0x03, false}},
    {D3DFMT_A8R3G3B2, {2, 0xFF00, 0x00E0, 0x001C, 0x0003, false}},
    {D3DFMT_A8, {1, 0xFF, 0, 0, 0, false}},
    {D3DFMT_L8, {1, 0, 0xFF, 0, 0, true}},
    {D3DFMT_A8L8, {2, 0xFF00, 0x00FF, 0, 0, true}},
    {D3DFMT_A4L4, {1, 0xF0, 0x0F, 0, 0, true}},
};

// Null for a format without a row, DXT included, so callers test IsDxt first or handle null.
const sPixelMasks* MasksOf(D3DFORMAT format) {
  for (const sMaskedFormat& entry : maskedFormats)
    if (entry.format == format) return &entry.masks;
  return nullptr;
}

bool IsDxt(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// The lowest set bit of a non-zero mask (0 for none).
unsigned Shift(uint32_t mask) { return mask ? unsigned(std::countr_zero(mask)) : 0u; }

// A channel of `value` scaled to 8 bits; `missing` when the mask is empty. Masks may come from a file: any value.
// Every texel of every image loaded passes here: an 8-bit channel is taken as it is, without the division.
uint32_t Channel(uint32_t value, uint32_t mask, uint32_t missing) {
  if (!mask) return missing;
  const unsigned shift = Shift(mask);
  // 64 bits because a mask from a file may be up to 32 bits wide, and raw * 255 would then
  // overflow. With a 5-bit mask, 16 becomes 16 * 255 / 31 = 131.
  const uint64_t max = mask >> shift;
  const uint32_t raw = (value & mask) >> shift;
  return max == 255u ? raw : uint32_t(uint64_t(raw) * 255u / max);
}

// The reverse of Channel, rounded to nearest so that values survive a round trip: 131 in 5 bits is
// (131 * 31 + 127) / 255 = 16, which Channel reads as 131 again.
uint32_t Pack(uint32_t byte, uint32_t mask) {
  if (!mask) return 0;
  const uint32_t max = mask >> Shift(mask);
  return ((byte * max + 127u) / 255u) << Shift(mask);
}

// DXT colour block: two 5:6:5 end points and sixteen 2-bit indices. `fourColour`: DXT2-5 always use four colours.
void DecodeColourBlock(const uint8_t* block, bool fourColour, uint32_t out[16]) {
  const uint32_t c0 = uint32_t(block[0]) | (uint32_t(block[1]) << 8),
                 c1 = uint32_t(block[2]) | (uint32_t(block[3]) << 8);
  auto expand = [](uint32_t c, int rgb[3]) {
    rgb[0] = int(((c >> 11) & 31) * 255 / 31);
    rgb[1] = int(((c >> 5) & 63) * 255 / 63);
    rgb[2] = int((c & 31) * 255 / 31);
  };
  int p[4][4];  // r, g, b, a
  expand(c0, p[0]);
  expand(c1, p[1]);
  p[0][3] = p[1][3] = p[2][3] = p[3][3] = 255;
  for (int k = 0; k < 3; ++k) {
    // In DXT1 the order of the end points selects the mode. Red 0xF800 before blue 0x001F gives
    // the mixes (170, 0, 85) and (85, 0, 170); blue before red gives the single mix (127, 0, 127),
    // and index 3 becomes transparent black.
    if (fourColour || c0 > c1) {
      p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
      p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
    } else {
      p[2][k] = (p[0][k] + p[1][k]) / 2;
      p[3][k] = 0;
    }
  }
  if (!fourColour && c0 <= c1) p[3][3] = 0;
  const uint32_t indices =
      uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) | (uint32_t(block[7]) << 24);
  // Texels run row by row from the top left, the first in the lowest two bits.
  for (int i = 0; i < 16; ++i) {
    const int* c = p[(indices >> (2 * i)) & 3];
    out[i] = (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
  }
}

// Replaces only the alpha of texels whose colour is already decoded. The even texel is in the low
// nibble, and times 17 spreads 0 to 15 over 0 to 255: 8 becomes 136.
void DecodeExplicitAlpha(const uint8_t* block, uint32_t pixels[16]) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
    pixels[i] = (pixels[i] & 0x00FFFFFF) | ((nibble * 17u) << 24);
  }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t pixels[16]) {
  const int a0 = block[0], a1 = block[1];
  int table[8] = {a0, a1};
  // The order of the end points selects the table. 210 and 0 give six steps between them: 180,
  // 150, 120, 90, 60, 30. 0 and 250 give four, 50, 100, 150, 200, and then the fixed values 0 and
  // 255.
  for (int k = 2; k < 8; ++k)
    table[k] = a0 > a1  ? ((8 - k) * a0 + (k - 1) * a1) / 7
               : k < 6  ? ((6 - k) * a0 + (k - 1) * a1) / 5
               : k == 6 ? 0
                        : 255;
  // Sixteen 3-bit indices fill 48 bits and cross byte borders, so they are gathered in one 64-bit
  // value first.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) pixels[i] = (pixels[i] & 0x00FFFFFF) | (uint32_t(table[(bits >> (3 * i)) & 7]) << 24);
}

size_t BlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t pixels[16]) {
  if (format == D3DFMT_DXT1) return DecodeColourBlock(block, false, pixels);
  // Colour must come first: it sets every alpha to 255, which would wipe out an alpha decoded
  // before it. DXT2 and DXT4 are read like DXT3 and DXT5, with their colours left as stored.
  DecodeColourBlock(block + 8, true, pixels);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3)
    DecodeExplicitAlpha(block, pixels);
  else
    DecodeInterpolatedAlpha(block, pixels);
}

void EncodeBlock(D3DFORMAT format, const uint32_t pixels[16], uint8_t* block) {
  // The encoder wants R, G, B, A bytes, whereas a decoded pixel has blue in its lowest byte.
  uint8_t rgba[64];
  for (int i = 0; i < 16; ++i) {
    rgba[4 * i] = uint8_t(pixels[i] >> 16);
    rgba[4 * i + 1] = uint8_t(pixels[i] >> 8);
    rgba[4 * i + 2] = uint8_t(pixels[i]);
    rgba[4 * i + 3] = uint8_t(pixels[i] >> 24);
  }
  // DXT1 gets the colour block alone; the pixels' alpha is not passed on.
  if (format == D3DFMT_DXT1) return stb_compress_dxt_block(block, rgba, 0, STB_DXT_NORMAL);
  if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) return stb_compress_dxt_block(block, rgba, 1, STB_DXT_NORMAL);
  // Explicit 4-bit alpha, then the colour block.
  for (int i = 0; i < 8; ++i) block[i] = uint8_t(((pixels[2 * i] >> 28) & 0xF) | ((pixels[2 * i + 1] >> 24) & 0xF0));
  stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_NORMAL);
}

}  // namespace

// A missing alpha reads as opaque and a missing colour as 0. The byte 0x40 becomes 0xFF404040 as
// L8 but 0x40000000 as A8.
uint32_t DecodeMasked(const sPixelMasks& masks, uint32_t value) {
  const uint32_t a = Channel(value, masks.a, 255);
  const uint32_t r = Channel(value, masks.r, 0);
  if (masks.luminance) return (a << 24) | (r << 16) | (r << 8) | r;
  return (a << 24) | (r << 16) | (Channel(value, masks.g, 0) << 8) | Channel(value, masks.b, 0);
}

// Assembled byte by byte, lowest first, so 3-byte pixels and unaligned addresses work. `bytes`
// must be at most 4.
uint32_t ReadPixelValue(const uint8_t* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

// Every mask and the pixel size must match exactly; a layout that gives D3DFMT_UNKNOWN can still
// be read through DecodeMasked.
D3DFORMAT FormatOfMasks(const sPixelMasks& masks) {
  for (const sMaskedFormat& entry : maskedFormats) {
    const sPixelMasks& m = entry.masks;
    if (m.bytes == masks.bytes && m.a == masks.a && m.r == masks.r && m.g == masks.g && m.b == masks.b &&
        m.luminance == masks.luminance)
      return entry.format;
  }
  return D3DFMT_UNKNOWN;
}

// Worth asking before DecodeRows or EncodeRows, which return without writing anything for a format
// they do not know.
bool CodecKnows(D3DFORMAT format) { return MasksOf(format) || IsDxt(format); }

// `out` takes width x height pixels without gaps. `pitch` is the distance between source rows, and
// for DXT between rows of blocks.
void DecodeRows(D3DFORMAT format, const uint8_t* source, size_t pitch, unsigned width, unsigned height, uint32_t* out) {
  if (IsDxt(format)) {
    const size_t bytes = BlockBytes(format);
    for (unsigned by = 0; by < (height + 3) / 4; ++by)
      for (unsigned bx = 0; bx < (width + 3) / 4; ++bx) {
        uint32_t pixels[16];
        DecodeBlock(format, source + by * pitch + bx * bytes, pixels);
        // Whole blocks are decoded, but texels beyond the image are dropped: at width 5 the second
        // block gives only its first column.
        for (unsigned y = 0; y < 4 && by * 4 + y < height; ++y)
          for (unsigned x = 0; x < 4 && bx * 4 + x < width; ++x)
            out[size_t(by * 4 + y) * width + bx * 4 + x] = pixels[y * 4 + x];
      }
    return;
  }
  if (format == D3DFMT_A8R8G8B8) {
    // Already the decoded layout: rows are copied (a screenshot reads a whole frame this way).
    for (unsigned y = 0; y < height; ++y) std::memcpy(out + size_t(y) * width, source + y * pitch, size_t(width) * 4);
    return;
  }
  const sPixelMasks* masks = MasksOf(format);
  if (!masks) return;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      out[size_t(y) * width + x] =
          DecodeMasked(*masks, ReadPixelValue(source + y * pitch + x * masks->bytes, masks->bytes));
}

void EncodeRows(D3DFORMAT format, const uint32_t* pixels, unsigned width, unsigned height, uint8_t* out, size_t pitch) {
  if (IsDxt(format)) {
    const size_t bytes = BlockBytes(format);
    for (unsigned by = 0; by < (height + 3) / 4; ++by)
      for (unsigned bx = 0; bx < (width + 3) / 4; ++bx) {
        // Edge blocks repeat the last row and column.
        uint32_t block[16];
        // At width 5 the second block takes column 4 four times, so no stray colour pulls at its
        // end points.
        for (unsigned y = 0; y < 4; ++y)
          for (unsigned x = 0; x < 4; ++x)
            block[y * 4 + x] =
                pixels[size_t(std::min(by * 4 + y, height - 1)) * width + std::min(bx * 4 + x, width - 1)];
        EncodeBlock(format, block, out + by * pitch + bx * bytes);
      }
    return;
  }
  const sPixelMasks* masks = MasksOf(format);
  if (!masks) return;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * width + x];
      const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Luminance from the colour's weighted sum.
      const uint32_t l = (r * 77 + g * 150 + b * 29 + 128) >> 8;
      // The luminance weights add up to 256, so white stays 255. For R5G6B5, the colour 0xFF8040
      // packs to 31, 32 and 8, which is 0xFC08.
      const uint32_t v =
          Pack(a, masks->a) |
          (masks->luminance ? Pack(l, masks->r) : Pack(r, masks->r) | Pack(g, masks->g) | Pack(b, masks->b));
      uint8_t* at = out + y * pitch + x * masks->bytes;
      // Lowest byte first, as ReadPixelValue reads it; bits outside the masks are written as 0.
      for (unsigned i = 0; i < masks->bytes; ++i) at[i] = uint8_t(v >> (8 * i));
    }
}

// An unchanged size returns a plain copy, unfiltered. Otherwise a box filter averages the bytes as
// they are, without gamma, and weights colours by alpha so that transparent texels do not bleed
// into their neighbours.
std::vector<uint32_t> ResizePixels(const std::vector<uint32_t>& pixels, unsigned width, unsigned height,
                                   unsigned newWidth, unsigned newHeight) {
  if (width == newWidth && height == newHeight) return pixels;
  std::vector<uint32_t> out(size_t(newWidth) * newHeight);
  // The bytes are B, G, R, A in memory; alpha is the fourth channel.
  stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(pixels.data()), int(width), int(height), 0,
                             reinterpret_cast<unsigned char*>(out.data()), int(newWidth), int(newHeight), 0, 4, 3, 0,
                             STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
  return out;
}

}  // namespace platform::d3d8
