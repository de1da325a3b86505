// The AVI reader and the video-file calls over it take any bytes: they refuse or read frames, never past their
// data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/Avi.h"
#include "platform/video/AviFile.h"

// The bytes go first to cAviReader directly, then through the AVIFile calls, whose source is
// swapped for one that yields them under any name. Handles are let go in reverse order: frames,
// stream, file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::cAviReader avi;
  if (avi.OpenMemory(bytes)) {
    std::vector<uint8_t> pixels;
    // The frame count comes from the input, so the cap of four bounds the work one input can
    // cause.
    for (uint32_t f = 0; f < avi.Info().frames && f < 4; ++f) {
      avi.ReadFrame(f, pixels);
      avi.ReadFrameDib(f, pixels);
    }
  }
  platform::SetAviFileSource([&bytes](const char*, std::string& out) {
    out = bytes;
    return true;
  });
  PAVIFILE file = nullptr;
  if (AVIFileOpen(&file, "fuzz.avi", OF_READ, nullptr) == AVIERR_OK) {
    PAVISTREAM stream = nullptr;
    if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) == AVIERR_OK) {
      AVISTREAMINFO info{};
      AVIStreamInfo(stream, &info, LONG(sizeof info));
      LONG formatSize = 0;
      AVIStreamReadFormat(stream, 0, nullptr, &formatSize);
      if (PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr)) {
        // Beside the stream's start and the position after it, -1 and the largest LONG probe the
        // ends of the range.
        for (LONG position : {LONG(0), LONG(info.dwStart), LONG(info.dwStart + 1), LONG(-1), LONG(0x7FFFFFFF)})
          AVIStreamGetFrame(frames, position);
        AVIStreamGetFrameClose(frames);
      }
      AVIStreamRelease(stream);
    }
    AVIFileRelease(file);
  }
  // The source holds a reference to `bytes`, so it must go before that string dies on return.
  platform::SetAviFileSource(nullptr);
  return 0;
}
