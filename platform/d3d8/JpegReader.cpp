// JPEG files through libjpeg-turbo. Its error handler jumps back here, so a damaged file is refused instead of ending
// the program, and data that stops early is refused rather than padded with grey.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/d3d8/ImageReader.h"

namespace platform::d3d8 {
namespace {

// The decoder's own working memory (progressive coefficient buffers and the like) beyond the pixels we keep.
constexpr long MaxDecoderBytes = 512L << 20;

struct sJpegRead {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  jmp_buf jump;
  sImageData image;
};

[[noreturn]] void Fail(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  d3dxLog("JPG: %s", text);
  std::longjmp(static_cast<sJpegRead*>(info->client_data)->jump, 1);
}

// Warnings are notes about odd but readable files, except the one for data that ends before the image does.
void Note(j_common_ptr info, int level) {
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) Fail(info);
}

// Runs under the jump: holds nothing a jump out of it would fail to free (the pixels live in `read`).
bool Decode(sJpegRead& read, const uint8_t* data, size_t size, bool headerOnly) {
  jpeg_decompress_struct& info = read.info;
  info.mem->max_memory_to_use = MaxDecoderBytes;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > D3DX_MAX_IMAGE_EXTENT ||
      info.image_height > D3DX_MAX_IMAGE_EXTENT) {
    d3dxLog("JPG: image size %ux%u out of range", info.image_width, info.image_height);
    return false;
  }
  read.image.info = D3DXIMAGE_INFO{info.image_width, info.image_height, 1, 1, D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE,
                                   D3DXIFF_JPG};
  if (headerOnly) return true;
  info.out_color_space = JCS_EXT_BGRX;  // A8R8G8B8 byte order
  jpeg_start_decompress(&info);
  const size_t pitch = size_t(info.output_width) * 4;
  std::vector<uint8_t>& pixels = read.image.level.emplace_back(pitch * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + pitch * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  return true;
}

}  // namespace

bool ReadJpeg(const uint8_t* data, size_t size, bool headerOnly, sImageData* out) {
  sJpegRead read;
  read.info.err = jpeg_std_error(&read.error);
  read.error.error_exit = Fail;
  read.error.emit_message = Note;
  read.info.client_data = &read;
  if (setjmp(read.jump)) {
    jpeg_destroy_decompress(&read.info);  // safe on a half-made decoder: it frees only what exists
    return false;
  }
  jpeg_create_decompress(&read.info);
  const bool ok = Decode(read, data, size, headerOnly);
  jpeg_destroy_decompress(&read.info);
  if (ok) *out = std::move(read.image);
  return ok;
}

}  // namespace platform::d3d8
