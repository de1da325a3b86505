// RIFF AVI files with one video stream of uncompressed 24-bit frames: the reader behind the logo video and the
// video textures, and the writer the build and the tests make such files with. A file is outside input: every
// chunk is bounded by its parent and the file, and a file the reader does not take is refused as a whole.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class cMappedFile;

constexpr int AVI_MAX_SIDE = 4096;
constexpr uint32_t AVI_MAX_FILE = 512u * 1024u * 1024u;

struct sAviInfo {
  int width = 0;
  int height = 0;
  uint32_t frames = 0;
  uint32_t microSecPerFrame = 0;
  // The video stream header's timing: frames per second are rate / scale, frames run from start to start + length.
  uint32_t scale = 0, rate = 0, start = 0, length = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
};

// What the writer puts into the stream header and the frame format; frames of other than 24 bits are written as
// zeroed chunks of their size.
struct sAviStream {
  uint32_t scale = 0;  // 0: the microseconds per frame, over a rate of 1000000
  uint32_t rate = 1000000;
  uint32_t start = 0;
  uint32_t length = UINT32_MAX;  // the stream header's frame count; UINT32_MAX: the frames written
  uint16_t bitCount = 24;
};

class cAviReader {
 public:
  cAviReader();
  ~cAviReader();
  cAviReader(const cAviReader&) = delete;  // `data` points into the reader's own bytes
  cAviReader& operator=(const cAviReader&) = delete;
  // False (with the reason in Error) for a missing file or one that is not such an AVI.
  bool Open(const std::string& path);
  // With `anyFormat` a stream whose frames are not uncompressed 24-bit is opened for its headers only: it has no
  // frames to read.
  bool OpenMemory(std::string bytes, bool anyFormat = false);
  void Close();
  const sAviInfo& Info() const { return info; }
  const std::string& Error() const { return error; }
  // Frame `index` as rows from the top, 3 bytes a pixel in blue, green, red order, no row padding.
  bool ReadFrame(uint32_t index, std::vector<uint8_t>& pixels) const;
  // Frame `index` as a device-independent bitmap: the 40-byte header, then bottom-up rows padded to 4 bytes.
  bool ReadFrameDib(uint32_t index, std::vector<uint8_t>& dib) const;

 private:
  bool Fail(const char* reason);
  bool Parse(bool anyFormat);
  void Release();

  std::string_view data;  // the mapped file's bytes, or `owned`
  std::string owned;
  std::unique_ptr<cMappedFile> mapped;
  sAviInfo info;
  bool bottomUp = true;
  std::vector<uint32_t> frameOffsets;  // where each frame's pixels start in `data`
  std::string error;
};

// An AVI of `frames` (each width * height * 3 bytes, rows from the top, blue-green-red).
std::string WriteAvi(int width, int height, uint32_t microSecPerFrame, const std::vector<std::vector<uint8_t>>& frames);
std::string WriteAvi(int width, int height, uint32_t microSecPerFrame, const sAviStream& stream,
                     const std::vector<std::vector<uint8_t>>& frames);

}  // namespace platform
