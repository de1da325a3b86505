/*
 * Parses an uncompressed AVI held in memory or mapped from disk, and builds such files as a
 * string. Opening fills one view of the bytes, which Parse walks list by list, collecting the
 * stream's size and timing first and the offset of each frame afterwards. The frame readers then
 * copy rows straight from that view, relying on Parse having checked each frame's size. Any
 * refusal goes through Fail, which drops the bytes and leaves only the reason. The writer nests
 * chunks by opening them with a zero size and patching it on closing.
 */
#include "platform/video/Avi.h"

#include <cstring>
#include <iterator>
#include <fstream>
#include <sstream>

#include "platform/win/MappedFile.h"

namespace platform {

namespace {

// The caller must have checked that four bytes exist at `at`. Each char goes through uint8_t
// first, since a signed char of 0x80 or more would otherwise smear its sign over the higher bytes.
uint32_t Le32(std::string_view d, size_t at) {
  return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
         uint32_t(uint8_t(d[at + 3])) << 24;
}
uint16_t Le16(std::string_view d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }
bool Is(std::string_view d, size_t at, const char* fourcc) { return d.compare(at, 4, fourcc, 4) == 0; }

// Bytes in a row rounded up to a multiple of 4: a width of 5 at 24 bits is 15 bytes, stored as 16.
size_t Stride(int width, int bits = 24) { return (size_t(width) * size_t(bits) / 8 + 3) & ~size_t(3); }

// One chunk inside [begin, end): id at `at`, payload after 8 bytes. Refuses a chunk that leaves its parent.
struct sChunk {
  // All offsets count from the start of the whole view, not from the parent chunk, so they can be
  // passed on to nested walks unchanged.
  size_t at, payload, size, next;
};
bool NextChunk(std::string_view d, size_t at, size_t end, sChunk& chunk) {
  // `next` of an odd-sized last chunk can lie one past `end`; testing `at > end` first ends the
  // walk there instead of letting the subtraction wrap.
  if (at > end || end - at < 8) return false;
  const uint32_t size = Le32(d, at + 4);
  if (size > end - at - 8) return false;
  chunk = {at, at + 8, size, at + 8 + size + (size & 1)};
  return true;
}

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
// Appends a chunk header now and patches its size when the chunk is complete.
size_t Begin(std::string& s, const char* id, const char* listType = nullptr) {
  const size_t at = s.size();
  s.append(id, 4);
  Put32(s, 0);
  if (listType) s.append(listType, 4);
  return at;
}
// `at` is the value Begin returned. The size covers everything appended since, so nested chunks
// must be ended innermost first, and a parent only after its last child.
void End(std::string& s, size_t at) {
  if ((s.size() - at) & 1) s += '\0';
  const uint32_t size = uint32_t(s.size() - at - 8);
  for (int i = 0; i < 4; ++i) s[at + 4 + i] = char((size >> (8 * i)) & 0xFF);
}

}  // namespace

cAviReader::cAviReader() = default;
cAviReader::~cAviReader() = default;

// Returns false so that callers can refuse in one statement. The reason survives because Release
// does not touch `error`; Close does clear it, so Close has to run before a failure, not after.
bool cAviReader::Fail(const char* reason) {
  error = reason;
  Release();
  frameOffsets.clear();
  info = {};
  return false;
}

bool cAviReader::Open(const std::string& path) {
  // A mapped file costs nothing until its frames are read: a logo skipped at once reads its headers only.
  auto view = std::make_unique<cMappedFile>();
  // A file that cannot be mapped is not refused yet: it falls through to a plain read into memory
  // below.
  if (view->Open(path.c_str()) == MAP_OK) {
    Close();
    if (view->Size() > AVI_MAX_FILE) return Fail("file too large");
    mapped = std::move(view);
    data = std::string_view(reinterpret_cast<const char*>(mapped->Data()), mapped->Size());
    return Parse(false);
  }
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return Fail("cannot open");
  // The stream was opened at its end, so the position is the file's length.
  const std::streamoff length = file.tellg();
  if (length < 0 || uint64_t(length) > AVI_MAX_FILE) return Fail("file too large");
  std::string bytes(size_t(length), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), length)) return Fail("cannot read");
  return OpenMemory(std::move(bytes));
}

bool cAviReader::OpenMemory(std::string bytes, bool anyFormat) {
  Close();
  if (bytes.size() > AVI_MAX_FILE) return Fail("file too large");
  owned = std::move(bytes);
  // The view is taken only after the move, because moving a string can change where its bytes
  // live.
  data = owned;
  return Parse(anyFormat);
}

void cAviReader::Release() {
  // The view goes before the storage it points into, so it never refers to freed bytes.
  data = {};
  owned.clear();
  mapped.reset();
}

void cAviReader::Close() {
  Release();
  frameOffsets.clear();
  info = {};
  error.clear();
}

bool cAviReader::Parse(bool anyFormat) {
  const std::string_view d = data;
  sChunk riff;
  // The order matters: NextChunk proves the 8-byte header and the declared size fit, and the size
  // test proves the form type at offset 8 is there before it is compared.
  if (!NextChunk(d, 0, d.size(), riff) || !Is(d, 0, "RIFF") || riff.size < 4 || !Is(d, 8, "AVI "))
    return Fail("not a RIFF AVI file");
  bool haveHeader = false, haveFormat = false, haveMovie = false;
  size_t movieBegin = 0, movieEnd = 0;
  const size_t end = riff.payload + riff.size;
  // Top-level chunks, then the header list's chunks and its stream list's chunks.
  size_t at = 12;
  sChunk c;
  // Starts at 12, past the RIFF header and the form type. The movie list is only noted here, since
  // its frames can be checked only once the format is known, whichever list comes first.
  while (NextChunk(d, at, end, c)) {
    at = c.next;
    if (!Is(d, c.at, "LIST") || c.size < 4) continue;
    if (Is(d, c.payload, "movi")) {
      haveMovie = true;
      movieBegin = c.payload + 4;
      movieEnd = c.payload + c.size;
      continue;
    }
    if (!Is(d, c.payload, "hdrl")) continue;
    size_t h = c.payload + 4;
    const size_t hEnd = c.payload + c.size;
    sChunk hc;
    while (NextChunk(d, h, hEnd, hc)) {
      h = hc.next;
      if (Is(d, hc.at, "avih") && hc.size >= 40) {
        info.microSecPerFrame = Le32(d, hc.payload);
        haveHeader = true;
      }
      // Once one video stream has given a format, later stream lists are skipped, so `info`
      // describes the first usable one.
      if (!Is(d, hc.at, "LIST") || hc.size < 4 || !Is(d, hc.payload, "strl") || haveFormat) continue;
      size_t s = hc.payload + 4;
      const size_t sEnd = hc.payload + hc.size;
      // Reset for each stream list: a format chunk counts only after a header in the same list has
      // said the stream is video.
      bool video = false;
      sChunk sc;
      while (NextChunk(d, s, sEnd, sc)) {
        s = sc.next;
        if (Is(d, sc.at, "strh") && sc.size >= 4) {
          video = Is(d, sc.payload, "vids");
          // 36 bytes reach the end of the length field at offset 32. A shorter header still marks
          // the stream as video but leaves the timing unset.
          if (video && sc.size >= 36) {
            info.scale = Le32(d, sc.payload + 20);
            info.rate = Le32(d, sc.payload + 24);
            info.start = Le32(d, sc.payload + 28);
            info.length = Le32(d, sc.payload + 32);
          }
        }
        if (!video || !Is(d, sc.at, "strf") || sc.size < 40) continue;
        const int32_t width = int32_t(Le32(d, sc.payload + 4));
        const int32_t height = int32_t(Le32(d, sc.payload + 8));
        const uint16_t bits = Le16(d, sc.payload + 14);
        const uint32_t compression = Le32(d, sc.payload + 16);
        info.bitCount = bits;
        info.compression = compression;
        if ((bits != 24 || compression != 0) && !anyFormat) return Fail("frames are not uncompressed 24-bit");
        // Height is bounded on both sides before it is negated, so the most negative value cannot
        // overflow. The limits also keep a frame at 4096 * 4096 * 3 bytes at most.
        if (width <= 0 || width > AVI_MAX_SIDE || height == 0 || height < -AVI_MAX_SIDE || height > AVI_MAX_SIDE)
          return Fail("bad frame size");
        info.width = width;
        info.height = height < 0 ? -height : height;
        // A positive height means the last row is stored first; a negative one means rows already
        // run from the top.
        bottomUp = height > 0;
        haveFormat = true;
      }
    }
  }
  if (!haveHeader || !haveFormat || !haveMovie) return Fail("missing header, format or movie list");
  if (info.bitCount != 24 || info.compression != 0) return true;  // headers only: no frame can be read
  // The first stream's frames, in file order; "rec " lists are not used by uncompressed video.
  const size_t frameSize = Stride(info.width) * size_t(info.height);
  size_t m = movieBegin;
  sChunk mc;
  while (NextChunk(d, m, movieEnd, mc)) {
    m = mc.next;
    if (!Is(d, mc.at, "00db") && !Is(d, mc.at, "00dc")) continue;
    // ReadFrame and ReadFrameDib copy without bounds checks because of this exact match. At
    // 640x480 the row is 1920 bytes and the frame must be 921600.
    if (mc.size != frameSize) return Fail("frame chunk of the wrong size");
    // Fits 32 bits because no file above AVI_MAX_FILE gets here.
    frameOffsets.push_back(uint32_t(mc.payload));
  }
  if (frameOffsets.empty()) return Fail("no frames");
  info.frames = uint32_t(frameOffsets.size());
  return true;
}

bool cAviReader::ReadFrame(uint32_t index, std::vector<uint8_t>& pixels) const {
  if (index >= frameOffsets.size()) return false;
  const size_t stride = Stride(info.width);
  const size_t row = size_t(info.width) * 3;
  pixels.resize(row * size_t(info.height));
  const char* frame = data.data() + frameOffsets[index];
  for (int y = 0; y < info.height; ++y) {
    // With 4 bottom-up rows, output row 0 comes from stored row 3. Only `row` bytes are copied,
    // which leaves the stored padding behind.
    const int source = bottomUp ? info.height - 1 - y : y;
    std::memcpy(&pixels[row * size_t(y)], frame + stride * size_t(source), row);
  }
  return true;
}

bool cAviReader::ReadFrameDib(uint32_t index, std::vector<uint8_t>& dib) const {
  if (index >= frameOffsets.size()) return false;
  const size_t stride = Stride(info.width);
  const size_t image = stride * size_t(info.height);
  dib.assign(40 + image, 0);
  // The fourth word packs two 16-bit fields, one plane and 24 bits. These six words fill 24 bytes;
  // the other 16 of the header stay zero from the assign.
  const uint32_t header[] = {40, uint32_t(info.width), uint32_t(info.height), 1u | 24u << 16, 0, uint32_t(image)};
  for (size_t i = 0; i < std::size(header); ++i)
    for (int b = 0; b < 4; ++b) dib[i * 4 + size_t(b)] = uint8_t(header[i] >> (8 * b));
  const char* frame = data.data() + frameOffsets[index];
  for (int y = 0; y < info.height; ++y) {
    // The opposite choice to ReadFrame: the output is bottom-up, so bottom-up files are copied in
    // order and top-down ones are flipped. The height written is positive to match.
    const int source = bottomUp ? y : info.height - 1 - y;
    std::memcpy(&dib[40 + stride * size_t(y)], frame + stride * size_t(source), stride);
  }
  return true;
}

std::string WriteAvi(int width, int height, uint32_t microSecPerFrame,
                     const std::vector<std::vector<uint8_t>>& frames) {
  return WriteAvi(width, height, microSecPerFrame, sAviStream{}, frames);
}

std::string WriteAvi(int width, int height, uint32_t microSecPerFrame, const sAviStream& stream,
                     const std::vector<std::vector<uint8_t>>& frames) {
  const bool pixels = stream.bitCount == 24;
  const size_t stride = Stride(width, stream.bitCount);
  const uint32_t frameSize = uint32_t(stride * size_t(height));
  std::string s;
  const size_t riff = Begin(s, "RIFF", "AVI ");
  const size_t hdrl = Begin(s, "LIST", "hdrl");
  const size_t avih = Begin(s, "avih");
  // The second value is bytes per second from whole frames: 40000 microseconds give 25 times the
  // frame size. A zero duration is divided as 1 to avoid a division by zero.
  for (uint32_t v : {microSecPerFrame, frameSize * (1000000u / (microSecPerFrame ? microSecPerFrame : 1)), 0u, 0x10u,
                     uint32_t(frames.size()), 0u, 1u, frameSize, uint32_t(width), uint32_t(height), 0u, 0u, 0u, 0u})
    Put32(s, v);
  End(s, avih);
  const size_t strl = Begin(s, "LIST", "strl");
  const size_t strh = Begin(s, "strh");
  s.append("vids", 4);
  s.append("DIB ", 4);
  // With the default rate of 1000000, a scale of 40000 microseconds reads back as 25 frames per
  // second.
  const uint32_t scale = stream.scale ? stream.scale : microSecPerFrame;
  const uint32_t length = stream.length == UINT32_MAX ? uint32_t(frames.size()) : stream.length;
  for (uint32_t v : {0u, 0u, 0u, scale, stream.rate, stream.start, length, frameSize, 0xFFFFFFFFu, 0u})
    Put32(s, v);
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, uint16_t(width));
  Put16(s, uint16_t(height));
  End(s, strh);
  const size_t strf = Begin(s, "strf");
  Put32(s, 40);
  Put32(s, uint32_t(width));
  Put32(s, uint32_t(height));  // bottom-up rows
  Put16(s, 1);
  Put16(s, stream.bitCount);
  Put32(s, 0);
  Put32(s, frameSize);
  for (int i = 0; i < 4; ++i) Put32(s, 0);
  End(s, strf);
  End(s, strl);
  End(s, hdrl);
  const size_t movi = Begin(s, "LIST", "movi");
  std::vector<uint32_t> offsets;
  for (const auto& frame : frames) {
    // Index offsets count from the list's type word, 8 bytes into the list, so the first frame's
    // offset is 4.
    offsets.push_back(uint32_t(s.size() - (movi + 8)));
    const size_t chunk = Begin(s, "00db");
    // For other bit depths the row is 0, so the padding step below writes the whole stride as
    // zeros.
    const size_t row = pixels ? size_t(width) * 3 : 0;
    for (int y = height - 1; y >= 0; --y) {
      const size_t at = row * size_t(y);
      // A frame shorter than the picture is filled up with zeros instead of being read past its
      // end.
      for (size_t x = 0; x < row; ++x) s += char(at + x < frame.size() ? frame[at + x] : 0);
      s.append(stride - row, '\0');
    }
    End(s, chunk);
  }
  End(s, movi);
  const size_t idx1 = Begin(s, "idx1");
  for (uint32_t offset : offsets) {
    s.append("00db", 4);
    Put32(s, 0x10);
    Put32(s, offset);
    Put32(s, frameSize);
  }
  End(s, idx1);
  // Closed last, because its size spans the header list, the movie list and the index.
  End(s, riff);
  return s;
}

}  // namespace platform
