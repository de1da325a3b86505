// Image files in memory as levels of pixels: DDS through our own reader, PNG through libpng, JPG through
// libjpeg-turbo, BMP through SDL, TGA through stb_image.
// Every reader is bounded by the size it is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8/D3DX8Image.h"

namespace platform::d3d8 {

struct sImageData {
  D3DXIMAGE_INFO info{};               // as the file describes itself
  D3DFORMAT format = D3DFMT_A8R8G8B8;  // of the bytes kept: the file's DXT format, else decoded A8R8G8B8
  UINT faces = 1, levels = 1;
  std::vector<std::vector<uint8_t>> level;  // face * levels + level, rows packed (block rows for DXT)

  const std::vector<uint8_t>& Level(UINT face, UINT l) const { return level[size_t(face) * levels + l]; }
};

// False (logged, `out` unspecified) for a file no reader takes. `headerOnly` fills `info` alone.
bool ReadImage(const void* data, size_t size, bool headerOnly, sImageData* out);
bool ReadDds(const uint8_t* data, size_t size, bool headerOnly, sImageData* out);
bool ReadPng(const uint8_t* data, size_t size, bool headerOnly, sImageData* out);
bool ReadJpeg(const uint8_t* data, size_t size, bool headerOnly, sImageData* out);
bool ReadBmp(const uint8_t* data, size_t size, bool headerOnly, sImageData* out);

void d3dxLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::d3d8
