// BMP files through SDL's reader (every bit depth, bit-field masks, run-length packing), converted to A8R8G8B8.
// The image reader has already checked that an uncompressed file holds all the pixels its header claims; the size is
// checked here before SDL sets any memory aside for it.
#include <SDL.h>

#include <cstring>

#include "platform/d3d8/ImageReader.h"

namespace platform::d3d8 {
namespace {

int32_t Int32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// The header's extent, made positive; false for a header too short to hold one.
bool HeaderExtent(const uint8_t* data, size_t size, int64_t* width, int64_t* height) {
  if (size < 26) return false;
  const int32_t header = Int32(data + 14);
  if (header == 12) {
    *width = int64_t(data[18] | data[19] << 8);
    *height = int64_t(data[20] | data[21] << 8);
    return true;
  }
  *width = int64_t(Int32(data + 18));
  *height = int64_t(Int32(data + 22));
  if (*width < 0) *width = -*width;
  if (*height < 0) *height = -*height;
  return true;
}

}  // namespace

bool ReadBmp(const uint8_t* data, size_t size, bool headerOnly, sImageData* out) {
  int64_t width = 0, height = 0;
  if (!HeaderExtent(data, size, &width, &height) || width <= 0 || height <= 0 || width > D3DX_MAX_IMAGE_EXTENT ||
      height > D3DX_MAX_IMAGE_EXTENT || size > size_t(INT32_MAX)) {
    d3dxLog("BMP: no image size in range");
    return false;
  }
  SDL_Surface* file = SDL_LoadBMP_RW(SDL_RWFromConstMem(data, int(size)), 1);
  if (!file) {
    d3dxLog("BMP: %s", SDL_GetError());
    return false;
  }
  const bool alpha = file->format->Amask != 0;
  SDL_Surface* argb = file->w == width && file->h == height
                          ? SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_ARGB8888, 0)  // B, G, R, A in memory
                          : nullptr;
  SDL_FreeSurface(file);
  if (!argb) {
    d3dxLog("BMP: the pixels cannot be read");
    return false;
  }
  sImageData image;
  image.info = D3DXIMAGE_INFO{UINT(width),      UINT(height), 1, 1, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                              D3DRTYPE_TEXTURE, D3DXIFF_BMP};
  if (!headerOnly) {
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t>& pixels = image.level.emplace_back(row * size_t(height));
    for (int64_t y = 0; y < height; ++y)
      std::memcpy(pixels.data() + row * size_t(y), static_cast<const uint8_t*>(argb->pixels) + argb->pitch * y, row);
    if (!alpha)
      for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  }
  SDL_FreeSurface(argb);
  *out = std::move(image);
  return true;
}

}  // namespace platform::d3d8
