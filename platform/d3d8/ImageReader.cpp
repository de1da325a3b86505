// The reader behind the helper library's image loaders: it picks the reader by signature. stb_image, kept for TGA
// behind the size checks below, has its implementation here and only here.
#include "platform/d3d8/ImageReader.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS D3DX_MAX_IMAGE_EXTENT
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace platform::d3d8 {
namespace {

D3DXIMAGE_FILEFORMAT FileFormatOf(const uint8_t* data, size_t size) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, png, 8) == 0) return D3DXIFF_PNG;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return D3DXIFF_BMP;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return D3DXIFF_JPG;
  return D3DXIFF_TGA;  // no signature of its own
}

uint64_t Little(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// stb_image stops at the end of its data but fills what is missing with zeros; BMP and TGA files that end before
// their header or their pixels do are refused here instead. A run-length TGA packet gives at most 128 pixels, so a
// tiny file cannot claim a huge image either.
bool PixelDataComplete(D3DXIMAGE_FILEFORMAT format, const uint8_t* data, size_t size) {
  uint64_t needed = 0;
  if ((format == D3DXIFF_BMP && size < 30) || (format == D3DXIFF_TGA && size < 18)) return false;
  if (format == D3DXIFF_BMP) {
    const uint64_t offset = Little(data + 10, 4), header = Little(data + 14, 4);
    uint64_t width, height, bits, compression = 0;
    if (header == 12) {
      width = Little(data + 18, 2);
      height = Little(data + 20, 2);
      bits = Little(data + 24, 2);
    } else {
      if (size < 34) return false;
      width = uint64_t(std::abs(int64_t(int32_t(Little(data + 18, 4)))));
      height = uint64_t(std::abs(int64_t(int32_t(Little(data + 22, 4)))));
      bits = Little(data + 28, 2);
      compression = Little(data + 30, 4);
    }
    if (compression == 0 || compression == 3) needed = offset + (width * bits + 31) / 32 * 4 * height;
  } else if (format == D3DXIFF_TGA) {
    const uint64_t type = data[2];
    const uint64_t palette = data[1] ? Little(data + 5, 2) * ((data[7] + 7u) / 8u) : 0;
    const uint64_t pixels = Little(data + 12, 2) * Little(data + 14, 2), bytes = (data[16] + 7u) / 8u;
    if (type >= 1 && type <= 3) needed = 18 + data[0] + palette + pixels * bytes;
    if (type >= 9 && type <= 11) needed = 18 + data[0] + palette + (pixels + 127) / 128 * (1 + bytes);
  }
  return needed <= size;
}

}  // namespace

void d3dxLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("d3dx: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

bool ReadImage(const void* data, size_t size, bool headerOnly, sImageData* out) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size == 0) {
    d3dxLog("image: no data");
    return false;
  }
  if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0) return ReadDds(bytes, size, headerOnly, out);
  const D3DXIMAGE_FILEFORMAT fileFormat = FileFormatOf(bytes, size);
  if (fileFormat == D3DXIFF_PNG) return ReadPng(bytes, size, headerOnly, out);
  if (fileFormat == D3DXIFF_JPG) return ReadJpeg(bytes, size, headerOnly, out);
  if (fileFormat == D3DXIFF_BMP) {
    if (PixelDataComplete(fileFormat, bytes, size)) return ReadBmp(bytes, size, headerOnly, out);
    d3dxLog("image: the file ends before its pixels do");
    return false;
  }
  if (size > size_t(INT_MAX)) {
    d3dxLog("image: %zu bytes is too large", size);
    return false;
  }
  int width = 0, height = 0, components = 0;
  if (!stbi_info_from_memory(bytes, int(size), &width, &height, &components) || width <= 0 || height <= 0 ||
      UINT(width) > D3DX_MAX_IMAGE_EXTENT || UINT(height) > D3DX_MAX_IMAGE_EXTENT) {
    d3dxLog("image: not a readable image (%s)", stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  sImageData image;
  if (!PixelDataComplete(fileFormat, bytes, size)) {
    d3dxLog("image: the file ends before its pixels do");
    return false;
  }
  const bool alpha = components == 2 || components == 4;
  image.info = D3DXIMAGE_INFO{UINT(width),      UINT(height), 1, 1, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                              D3DRTYPE_TEXTURE, fileFormat};
  if (!headerOnly) {
    int w = 0, h = 0, n = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!rgba || w != width || h != height) {
      d3dxLog("image: damaged image data (%s)", stbi_failure_reason() ? stbi_failure_reason() : "unknown");
      stbi_image_free(rgba);
      return false;
    }
    // R, G, B, A bytes to A8R8G8B8 (B, G, R, A in memory).
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
      pixels[4 * i] = rgba[4 * i + 2];
      pixels[4 * i + 1] = rgba[4 * i + 1];
      pixels[4 * i + 2] = rgba[4 * i];
      pixels[4 * i + 3] = rgba[4 * i + 3];
    }
    stbi_image_free(rgba);
    image.level.push_back(std::move(pixels));
  }
  *out = std::move(image);
  return true;
}

}  // namespace platform::d3d8
