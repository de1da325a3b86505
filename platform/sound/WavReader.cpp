// RIFF/WAVE reader: PCM 8/16 bit and 32-bit float, one or two channels. Chunks are walked with a cursor that
// cannot pass the image; a chunk that claims more bytes than remain refuses the file.
#include <cstring>

#include "platform/sound/Decoder.h"

namespace platform {
namespace {

// Besides these two encodings, the extensible tag is accepted only as a wrapper: OpenWavDecoder
// replaces it with the format word found inside the chunk, so a decoder only ever holds PCM or
// float.
constexpr u16 WAVE_FORMAT_PCM = 1;
constexpr u16 WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr u16 WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

u16 Get16(const u8* p) { return u16(p[0] | p[1] << 8); }
u32 Get32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// Borrows the sample bytes without copying them, so the image passed to OpenWavDecoder must
// outlive the decoder. Its constructor checks nothing: it relies on OpenWavDecoder having matched
// format, sample size and frame count to the data.
class cWavDecoder : public cDecoder {
 public:
  cWavDecoder(const u8* samples, size_t frameCount, int channelCount, int sampleRate, u16 fmt, int bytes)
      : data(samples), frames(frameCount), format(fmt), sampleBytes(bytes) {
    channels = channelCount;
    rate = sampleRate;
  }
  // Counts are in frames, not values: `out` needs room for `count` times the channel count. The
  // result is short at the end of the data, then 0 until Rewind.
  int Read(s16* out, int count) override {
    if (count <= 0) return 0;
    // `position` never passes `frames`, so this unsigned subtraction cannot wrap.
    size_t n = frames - position;
    if (n > size_t(count)) n = size_t(count);
    const size_t values = n * channels;
    const u8* p = data + position * channels * sampleBytes;
    for (size_t i = 0; i < values; ++i, p += sampleBytes) out[i] = Convert(p);
    position += n;
    return int(n);
  }
  bool Rewind() override {
    position = 0;
    return true;
  }

 private:
  s16 Convert(const u8* p) const {
    if (format == WAVE_FORMAT_IEEE_FLOAT) {
      float f;
      std::memcpy(&f, p, 4);
      // The negated test catches NaN along with everything at or below -1, so neither reaches the
      // cast, where an out-of-range float would be undefined. In between, 0.5 becomes 16383.
      if (!(f > -1.0f)) return f != f ? 0 : -32768;  // NaN is silence
      if (f >= 1.0f) return 32767;
      return s16(f * 32767.0f);
    }
    // 8-bit samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    if (sampleBytes == 1) return s16((int(p[0]) - 128) << 8);
    return s16(Get16(p));
  }
  const u8* data;
  size_t frames;
  size_t position = 0;
  u16 format;
  int sampleBytes;
};

}  // namespace

std::unique_ptr<cDecoder> OpenWavDecoder(const u8* data, size_t size, std::string* why) {
  auto refuse = [why](const char* text) {
    if (why) *why = text;
    return std::unique_ptr<cDecoder>();
  };
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return refuse("not a RIFF/WAVE image");
  // The RIFF size may be short or long by a pad byte in the wild; only the image's own size bounds the walk.
  size_t at = 12;
  bool haveFormat = false;
  u16 format = 0, channelCount = 0, bits = 0, blockAlign = 0;
  u32 sampleRate = 0;
  while (size - at >= 8) {
    const u8* chunk = data + at;
    const u32 length = Get32(chunk + 4);
    const size_t body = at + 8;
    // Compared as a remainder rather than as `body + length`, so a huge length cannot overflow the
    // sum.
    if (length > size - body) return refuse("chunk runs past the end of the image");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return refuse("format chunk too short");
      const u8* f = data + body;
      format = Get16(f);
      channelCount = Get16(f + 2);
      sampleRate = Get32(f + 4);
      blockAlign = Get16(f + 12);
      bits = Get16(f + 14);
      if (format == WAVE_FORMAT_EXTENSIBLE) {
        if (length < 40) return refuse("extensible format chunk too short");
        format = Get16(f + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return refuse("data chunk before the format chunk");
      if (channelCount < 1 || channelCount > SOUND_MAX_CHANNELS) return refuse("unsupported channel count");
      if (sampleRate < u32(SOUND_MIN_RATE) || sampleRate > u32(SOUND_MAX_RATE)) return refuse("unsupported rate");
      const bool pcm = format == WAVE_FORMAT_PCM && (bits == 8 || bits == 16);
      const bool flt = format == WAVE_FORMAT_IEEE_FLOAT && bits == 32;
      if (!pcm && !flt) return refuse("unsupported sample format");
      const int bytes = bits / 8;
      // Also proves `blockAlign` nonzero for the division below. With 16-bit stereo it is 4, so 10
      // data bytes give 2 frames and the last 2 bytes are dropped.
      if (blockAlign != bytes * channelCount) return refuse("block alignment does not match the format");
      const size_t frameCount = length / blockAlign;
      if (frameCount == 0) return refuse("no samples");
      return std::make_unique<cWavDecoder>(data + body, frameCount, channelCount, int(sampleRate), format, bytes);
    }
    // Chunks start on even offsets: a 5-byte body at 20 puts the next header at 26.
    at = body + length + (length & 1);
    // The pad byte of a final odd chunk may be absent, leaving `at` one past `size`; without this
    // break `size - at` would wrap.
    if (at > size) break;
  }
  return refuse("no data chunk");
}

}  // namespace platform
