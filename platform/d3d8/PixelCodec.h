// Pixels of the surface formats to and from 32-bit A8R8G8B8, and DXT blocks to and from it: the one conversion path
// the image loaders, the surface copy and the BMP writer share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

namespace platform::d3d8 {

// Where the channels of a pixel sit: `bytes` 1-4, little-endian; luminance formats keep their value in `r`.
struct sPixelMasks {
  unsigned bytes;
  uint32_t a, r, g, b;
  bool luminance;
};
uint32_t DecodeMasked(const sPixelMasks& masks, uint32_t value);  // to A8R8G8B8; no alpha mask reads opaque
uint32_t ReadPixelValue(const uint8_t* p, unsigned bytes);
D3DFORMAT FormatOfMasks(const sPixelMasks& masks);  // D3DFMT_UNKNOWN when no format has these masks

// True for a format the codec reads and writes: the 8/16/24/32-bit colour, luminance and alpha formats and DXT1-5.
bool CodecKnows(D3DFORMAT format);

// Rows of `width` pixels: `source` holds `height` rows `pitch` bytes apart (block rows for DXT). A DXT image is
// decoded whole; its width and height need not be multiples of 4.
void DecodeRows(D3DFORMAT format, const uint8_t* source, size_t pitch, unsigned width, unsigned height, uint32_t* out);
void EncodeRows(D3DFORMAT format, const uint32_t* pixels, unsigned width, unsigned height, uint8_t* out, size_t pitch);

// An A8R8G8B8 image scaled to a new size (box-filtered down, interpolated up).
std::vector<uint32_t> ResizePixels(const std::vector<uint32_t>& pixels, unsigned width, unsigned height,
                                   unsigned newWidth, unsigned newHeight);

}  // namespace platform::d3d8
