// Ogg Vorbis through vorbisfile over a memory image, and the helpers shared by both decoders.
#include "platform/sound/Decoder.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace platform {
namespace {

// A read cursor over the caller's image, which it does not own. MemRead and MemSeek keep position
// within 0..size, so the subtraction in MemRead cannot wrap.
struct sMemoryFile {
  const u8* data;
  size_t size;
  size_t position;
};

size_t MemRead(void* out, size_t size, size_t count, void* source) {
  auto* f = static_cast<sMemoryFile*>(source);
  if (size == 0) return 0;
  // Whole items only, as fread does: with 10 bytes left, a request for 20 one-byte items returns
  // 10.
  const size_t items = std::min(count, (f->size - f->position) / size);
  std::memcpy(out, f->data + f->position, items * size);
  f->position += items * size;
  return items;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<sMemoryFile*>(source);
  const ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? ogg_int64_t(f->position)
                                                : ogg_int64_t(f->size);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  const ogg_int64_t target = base + offset;
  // The end itself is a valid target, since vorbisfile seeks there to learn the length; a refused
  // seek leaves the position as it was.
  if (target < 0 || target > ogg_int64_t(f->size)) return -1;
  f->position = size_t(target);
  return 0;
}

long MemTell(void* source) { return long(static_cast<sMemoryFile*>(source)->position); }

// Open must succeed before Read or Rewind is called. vorbisfile keeps a pointer to the file
// member, so the object must stay where it was built.
class cOggDecoder : public cDecoder {
 public:
  cOggDecoder(const u8* data, size_t size) : file{data, size, 0} {}
  ~cOggDecoder() override {
    if (open) ov_clear(&vf);
  }
  bool Open(std::string* why) {
    // No close callback: the image belongs to the caller.
    const ov_callbacks callbacks = {MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
      if (why) *why = "not an Ogg Vorbis image";
      return false;
    }
    // Set before the layout checks, so that the destructor also clears a stream refused by them.
    open = true;
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > SOUND_MAX_CHANNELS) {
      if (why) *why = "unsupported channel count";
      return false;
    }
    if (info->rate < SOUND_MIN_RATE || info->rate > SOUND_MAX_RATE) {
      if (why) *why = "unsupported rate";
      return false;
    }
    channels = info->channels;
    rate = int(info->rate);
    return true;
  }
  int Read(s16* out, int frames) override {
    int done = 0;
    int holes = 0;
    while (done < frames) {
      int section = 0;
      const int bytes = (frames - done) * channels * 2;
      // ov_read counts bytes and may return less than asked, hence the loop. The arguments 0, 2, 1
      // request little-endian, 16-bit, signed samples.
      const long got = ov_read(&vf, reinterpret_cast<char*>(out + done * channels), bytes, 0, 2, 1, &section);
      if (got == 0) break;
      // Fifteen holes are skipped in one call; the sixteenth counts as an error. An error after
      // some frames hands those out first.
      if (got == OV_HOLE && ++holes < 16) continue;  // a gap in the page sequence is skipped, not fatal
      if (got < 0) return done > 0 ? done : -1;
      // A chained stream may change its layout; the kit plays one layout only.
      const vorbis_info* info = ov_info(&vf, section);
      if (!info || info->channels != channels) return -1;
      done += int(got / (channels * 2));
    }
    return done;
  }
  bool Rewind() override { return ov_raw_seek(&vf, 0) == 0; }

 private:
  sMemoryFile file;
  OggVorbis_File vf{};
  bool open = false;
};

}  // namespace

std::unique_ptr<cDecoder> OpenOggDecoder(const u8* data, size_t size, std::string* why) {
  if (!data || size < 4 || std::memcmp(data, "OggS", 4) != 0) {
    if (why) *why = "not an Ogg image";
    return nullptr;
  }
  auto decoder = std::make_unique<cOggDecoder>(data, size);
  // A failed Open destroys the decoder here, which releases whatever vorbisfile had set up.
  if (!decoder->Open(why)) return nullptr;
  return decoder;
}

std::unique_ptr<cDecoder> OpenDecoder(const u8* data, size_t size, std::string* why) {
  if (data && size >= 4 && std::memcmp(data, "OggS", 4) == 0) return OpenOggDecoder(data, size, why);
  if (data && size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return OpenWavDecoder(data, size, why);
  if (why) *why = "unknown sound format";
  return nullptr;
}

// When it fails, out may already hold the layout and part of the samples.
bool DecodeAll(const u8* data, size_t size, sPcm& out, std::string* why) {
  std::unique_ptr<cDecoder> decoder = OpenDecoder(data, size, why);
  if (!decoder) return false;
  // Set before the loop, because out.Frames() divides by out.channels.
  out.channels = decoder->Channels();
  out.rate = decoder->Rate();
  out.data.clear();
  constexpr int CHUNK = 4096;
  s16 buffer[CHUNK * SOUND_MAX_CHANNELS];
  for (;;) {
    const int got = decoder->Read(buffer, CHUNK);
    if (got < 0) {
      if (why) *why = "damaged sound data";
      return false;
    }
    if (got == 0) break;
    if (out.Frames() + size_t(got) > SOUND_MAX_SAMPLE_FRAMES) {
      if (why) *why = "sample too long";
      return false;
    }
    out.data.insert(out.data.end(), buffer, buffer + got * out.channels);
  }
  if (out.data.empty()) {
    if (why) *why = "no samples";
    return false;
  }
  return true;
}

void DownmixToMono(sPcm& pcm) {
  if (pcm.channels <= 1) return;
  const size_t frames = pcm.Frames();
  // Works in place: frame i is written at index i, never beyond the samples at i * channels still
  // to be read. The int sum holds two full-scale samples (65534), and 100 and 201 average to 150.
  for (size_t i = 0; i < frames; ++i) {
    int sum = 0;
    for (int c = 0; c < pcm.channels; ++c) sum += pcm.data[i * pcm.channels + c];
    pcm.data[i] = s16(sum / pcm.channels);
  }
  pcm.data.resize(frames);
  pcm.channels = 1;
}

}  // namespace platform
