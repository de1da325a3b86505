/*
 * Serves AVI calls through plain handles layered on one another: a file owns the reader, a stream
 * refers to its file, and a frame getter refers to its stream and owns the bitmap it hands out.
 * Opening loads the whole file through the hook or from disk, then parses it, and later calls
 * answer from the reader's memory. Streams count as references to the file, so file and stream may
 * be released in either order, but a getter holds no reference and must not be used after its
 * stream is released.
 */
#include "platform/video/AviFile.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/video/Avi.h"

struct sAviFileObject {
  platform::cAviReader reader;
  // Starts at 1 for the caller of AVIFileOpen; each stream handed out adds one.
  DWORD references = 1;
};
struct sAviStreamObject {
  PAVIFILE file;
};
struct sAviGetFrameObject {
  PAVISTREAM stream;
  std::vector<uint8_t> bitmap;
};

namespace {

// Shared by every open in the process. While it is empty, names are read as disk paths.
platform::AviFileSource Source;

bool ReadDisk(const char* name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff length = in.tellg();
  if (length < 0 || uint64_t(length) > platform::AVI_MAX_FILE) return false;
  bytes.assign(size_t(length), '\0');
  in.seekg(0);
  return bool(in.read(bytes.data(), length));
}

// The same condition under which the reader collects frames, so a false result means there are
// none to ask for.
bool Is24Bit(const platform::sAviInfo& info) { return info.bitCount == 24 && info.compression == 0; }

}  // namespace

namespace platform {
void SetAviFileSource(AviFileSource source) { Source = std::move(source); }
}  // namespace platform

void AVIFileInit() {}
void AVIFileExit() {}

LONG AVIFileOpen(PAVIFILE* file, const char* name, UINT mode, void*) {
  if (!file) return AVIERR_BADPARAM;
  *file = nullptr;
  if (!name || mode != OF_READ) return AVIERR_BADPARAM;
  std::string bytes;
  // A hook that is set replaces the disk entirely: a name it does not find is not tried as a path.
  if (!(Source ? Source(name, bytes) : ReadDisk(name, bytes))) return AVIERR_FILEOPEN;
  auto* opened = new sAviFileObject;
  // Other frame formats are let through so that the caller can still read the header and decide
  // what to do.
  if (!opened->reader.OpenMemory(std::move(bytes), true)) {
    delete opened;
    return AVIERR_BADFORMAT;
  }
  *file = opened;
  return AVIERR_OK;
}

DWORD AVIFileRelease(PAVIFILE file) {
  if (!file) return 0;
  // The reader and its bytes go only with the last reference, which may belong to a stream.
  if (--file->references) return file->references;
  delete file;
  return 0;
}

LONG AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, DWORD type, LONG param) {
  if (!stream) return AVIERR_BADPARAM;
  *stream = nullptr;
  // The reader keeps the first video stream only.
  if (!file || type != streamtypeVIDEO || param != 0) return AVIERR_NODATA;
  // Paired with the AVIFileRelease in AVIStreamRelease.
  ++file->references;
  *stream = new sAviStreamObject{file};
  return AVIERR_OK;
}

DWORD AVIStreamRelease(PAVISTREAM stream) {
  if (!stream) return 0;
  // Reads `stream->file`, so it has to come before the delete. It may free the file too, if the
  // caller has already released its own handle.
  AVIFileRelease(stream->file);
  delete stream;
  return 0;
}

LONG AVIStreamReadFormat(PAVISTREAM stream, LONG, void* format, LONG* size) {
  if (!stream || !size) return AVIERR_BADPARAM;
  const platform::sAviInfo& info = stream->file->reader.Info();
  const BITMAPINFOHEADER header{40,   info.width, info.height, 1, info.bitCount, info.compression, 0, 0, 0, 0, 0};
  if (format) {
    // `*size` is the buffer's capacity on entry and the header's size on return; it is checked
    // only when there is a buffer to fill.
    if (*size < LONG(sizeof header)) return AVIERR_BADPARAM;
    std::memcpy(format, &header, sizeof header);
  }
  *size = LONG(sizeof header);
  return AVIERR_OK;
}

LONG AVIStreamInfo(PAVISTREAM stream, AVISTREAMINFO* out, LONG size) {
  if (!stream || !out || size < LONG(sizeof *out)) return AVIERR_BADPARAM;
  const platform::sAviInfo& info = stream->file->reader.Info();
  *out = AVISTREAMINFO{};
  out->fccType = streamtypeVIDEO;
  out->dwScale = info.scale;
  out->dwRate = info.rate;
  out->dwStart = info.start;
  out->dwLength = info.length;
  out->rcFrame = RECT{0, 0, info.width, info.height};
  return AVIERR_OK;
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted) {
  if (!stream || wanted) return nullptr;
  return new sAviGetFrameObject{stream, {}};
}

void* AVIStreamGetFrame(PGETFRAME frame, LONG position) {
  if (!frame) return nullptr;
  const platform::cAviReader& reader = frame->stream->file->reader;
  const platform::sAviInfo& info = reader.Info();
  if (!Is24Bit(info)) {
    // No decompressor for this format: the caller sees the header and no pixels.
    frame->bitmap.assign(sizeof(BITMAPINFOHEADER), 0);
    const BITMAPINFOHEADER header{40, info.width, info.height, 1, info.bitCount, info.compression, 0, 0, 0, 0, 0};
    std::memcpy(frame->bitmap.data(), &header, sizeof header);
    return frame->bitmap.data();
  }
  // Positions count from the stream's start: with a start of 10, position 12 is frame 2. Both are
  // widened to 64 bits because the start is unsigned and may exceed a LONG.
  const int64_t index = int64_t(position) - int64_t(info.start);
  // Checked against the frames found in the file, not against the length the stream header claims.
  if (position < 0 || index < 0 || index >= int64_t(info.frames)) return nullptr;
  if (!reader.ReadFrameDib(uint32_t(index), frame->bitmap)) return nullptr;
  return frame->bitmap.data();
}

LONG AVIStreamGetFrameClose(PGETFRAME frame) {
  // Frees the bitmap as well, so pointers from AVIStreamGetFrame end here. A null handle is
  // harmless to delete.
  delete frame;
  return AVIERR_OK;
}
