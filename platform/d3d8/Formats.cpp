/*
 * Answers size questions about pixel formats from one constant table. Pitch and row count each
 * look the format up, and a level's size is their product, so compressed and plain formats share
 * one path. An unknown format gives a size of zero.
 */
#include "platform/d3d8/Formats.h"

namespace platform::d3d8 {
namespace {

// Compressed rows hold bits per texel, so DXT1 has 4, less than a byte.
constexpr sFormatInfo formats[] = {
    {D3DFMT_R8G8B8, 24, false, 0, 0},   {D3DFMT_A8R8G8B8, 32, false, 0, 0}, {D3DFMT_X8R8G8B8, 32, false, 0, 0},
    {D3DFMT_R5G6B5, 16, false, 0, 0},   {D3DFMT_X1R5G5B5, 16, false, 0, 0}, {D3DFMT_A1R5G5B5, 16, false, 0, 0},
    {D3DFMT_A4R4G4B4, 16, false, 0, 0}, {D3DFMT_R3G3B2, 8, false, 0, 0},    {D3DFMT_A8, 8, false, 0, 0},
    {D3DFMT_A8R3G3B2, 16, false, 0, 0}, {D3DFMT_X4R4G4B4, 16, false, 0, 0}, {D3DFMT_L8, 8, false, 0, 0},
    {D3DFMT_A8L8, 16, false, 0, 0},     {D3DFMT_A4L4, 8, false, 0, 0},      {D3DFMT_V8U8, 16, false, 0, 0},
    {D3DFMT_Q8W8V8U8, 32, false, 0, 0}, {D3DFMT_V16U16, 32, false, 0, 0},   {D3DFMT_D16_LOCKABLE, 16, false, 16, 0},
    {D3DFMT_D32, 32, false, 32, 0},     {D3DFMT_D15S1, 16, false, 15, 1},   {D3DFMT_D24S8, 32, false, 24, 8},
    {D3DFMT_D24X8, 32, false, 24, 0},   {D3DFMT_D24X4S4, 32, false, 24, 4}, {D3DFMT_D16, 16, false, 16, 0},
    {D3DFMT_DXT1, 4, true, 0, 0},       {D3DFMT_DXT2, 8, true, 0, 0},       {D3DFMT_DXT3, 8, true, 0, 0},
    {D3DFMT_DXT4, 8, true, 0, 0},       {D3DFMT_DXT5, 8, true, 0, 0},
};

}  // namespace

const sFormatInfo* FormatInfo(D3DFORMAT format) {
  for (const sFormatInfo& info : formats)
    if (info.format == format) return &info;
  return nullptr;
}

bool IsDepthFormat(D3DFORMAT format) {
  const sFormatInfo* info = FormatInfo(format);
  return info && info->depthBits > 0;
}

UINT LevelExtent(UINT size, UINT level) {
  // Shifting a 32-bit value by 32 or more is undefined in C++.
  if (level >= 32) return 1;
  const UINT extent = size >> level;
  return extent ? extent : 1;
}

// Halves the larger side down to 1: 256x64 gives 9 levels. A zero size still counts as one.
UINT FullMipCount(UINT width, UINT height) {
  UINT largest = width > height ? width : height;
  UINT count = 1;
  while (largest > 1) {
    largest >>= 1;
    ++count;
  }
  return count;
}

UINT FormatPitch(D3DFORMAT format, UINT width) {
  const sFormatInfo* info = FormatInfo(format);
  if (!info) return 0;
  // Sixteen texels of n bits take 2n bytes. DXT1 at width 5 rounds up to 2 blocks of 8 bytes, so
  // 16.
  if (info->block) return ((width + 3) / 4) * info->bitsPerPixel * 2;  // 16 texels a block
  // Rows are packed without padding: R8G8B8 at width 3 takes 9 bytes.
  return width * (info->bitsPerPixel / 8);
}

UINT FormatRows(D3DFORMAT format, UINT height) {
  const sFormatInfo* info = FormatInfo(format);
  if (info && info->block) return (height + 3) / 4;
  // Unknown formats also land here; FormatLevelSize still gives 0 because their pitch is 0.
  return height;
}

UINT FormatLevelSize(D3DFORMAT format, UINT width, UINT height) {
  return FormatPitch(format, width) * FormatRows(format, height);
}

}  // namespace platform::d3d8
