// PNG files through libpng, read from memory. Errors jump back here and refuse the file; the image size is checked
// against what the file can hold before the pixels are allocated.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/d3d8/ImageReader.h"

namespace platform::d3d8 {
namespace {

// deflate expands at most about 1032:1, so a file cannot hold more filtered image bytes than this many per byte.
constexpr uint64_t MaxInflateRatio = 1032;

struct sPngRead {
  const uint8_t* data = nullptr;
  size_t size = 0, offset = 0;
  sImageData image;
  std::vector<png_bytep> rows;
};

[[noreturn]] void Fail(png_structp png, png_const_charp text) {
  d3dxLog("PNG: %s", text);
  png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

void Read(png_structp png, png_bytep to, size_t bytes) {
  auto* read = static_cast<sPngRead*>(png_get_io_ptr(png));
  if (bytes > read->size - read->offset) png_error(png, "the file ends early");
  std::memcpy(to, read->data + read->offset, bytes);
  read->offset += bytes;
}

// Runs under the jump: holds nothing a jump out of it would fail to free (the pixels live in `read`).
bool Decode(png_structp png, png_infop info, sPngRead& read, bool headerOnly) {
  png_set_read_fn(png, &read, Read);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  read.image.info = D3DXIMAGE_INFO{width, height, 1, 1, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE,
                                   D3DXIFF_PNG};
  if (headerOnly) return true;
  const uint64_t filtered = (uint64_t(png_get_rowbytes(png, info)) + 1) * height;
  if (filtered > uint64_t(read.size) * MaxInflateRatio) {
    d3dxLog("PNG: %ux%u pixels cannot come from %zu bytes", width, height, read.size);
    return false;
  }
  png_set_expand(png);  // palette and small grey to 8 bits, transparency to an alpha channel
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);  // A8R8G8B8 byte order
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t pitch = size_t(width) * 4;
  if (png_get_rowbytes(png, info) != pitch) png_error(png, "unexpected row size");
  std::vector<uint8_t>& pixels = read.image.level.emplace_back(pitch * height);
  std::vector<png_bytep>& rows = read.rows;
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + pitch * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool ReadPng(const uint8_t* data, size_t size, bool headerOnly, sImageData* out) {
  sPngRead read;
  read.data = data;
  read.size = size;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    d3dxLog("PNG: no memory for the reader");
    return false;
  }
  png_set_user_limits(png, D3DX_MAX_IMAGE_EXTENT, D3DX_MAX_IMAGE_EXTENT);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const bool ok = Decode(png, info, read, headerOnly);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) *out = std::move(read.image);
  return ok;
}

}  // namespace platform::d3d8
