// Writes locked surface bytes as an uncompressed 24-bit BMP file (bottom-up rows padded to 4 bytes).
#pragma once
#include "kernel/Types.h"
#include "platform/d3d8/D3D8Types.h"

constexpr int BMP_MAX_SIDE = 16384;

// `bits` holds `height` rows `pitch` bytes apart in one of the 32- or 16-bit colour formats; false when the format
// or the sizes are not such, or the file cannot be written whole.
bool WriteBmp(const char* path, const u8* bits, int width, int height, int pitch, D3DFORMAT format);
