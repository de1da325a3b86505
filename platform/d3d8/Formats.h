// Sizes of the pixel formats: one table serves pitches, level sizes and the format checks of both devices.
#pragma once
#include "platform/d3d8/D3D8Types.h"

namespace platform::d3d8 {

struct sFormatInfo {
  D3DFORMAT format;
  uint8_t bitsPerPixel;  // per pixel, or per texel of a 4x4 block
  bool block;            // 4x4 compressed blocks
  uint8_t depthBits;
  uint8_t stencilBits;
};

const sFormatInfo* FormatInfo(D3DFORMAT format);  // null for a format neither device knows
bool IsDepthFormat(D3DFORMAT format);
UINT LevelExtent(UINT size, UINT level);  // max(1, size >> level)
UINT FullMipCount(UINT width, UINT height);
UINT FormatPitch(D3DFORMAT format, UINT width);  // bytes of one row (of blocks for compressed formats)
UINT FormatRows(D3DFORMAT format, UINT height);  // rows (of blocks) in a level
UINT FormatLevelSize(D3DFORMAT format, UINT width, UINT height);

}  // namespace platform::d3d8
