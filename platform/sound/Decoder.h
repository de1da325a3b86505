// Decoders of the sound kit: our own bounded RIFF/WAVE reader and Ogg Vorbis through vorbisfile, both reading a
// memory image that the caller keeps alive. Images are outside input: every size is checked against the image.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

// Interleaved signed 16-bit sample frames.
struct sPcm {
  std::vector<s16> data;
  int channels = 0;
  int rate = 0;
  size_t Frames() const { return channels > 0 ? data.size() / channels : 0; }
};

constexpr int SOUND_MAX_CHANNELS = 2;
constexpr int SOUND_MIN_RATE = 1000;
constexpr int SOUND_MAX_RATE = 192000;
// Longest sample decoded whole: about six minutes at 44.1 kHz; music plays as a stream.
constexpr size_t SOUND_MAX_SAMPLE_FRAMES = size_t(1) << 24;

class cDecoder {
 public:
  virtual ~cDecoder() = default;
  int Channels() const { return channels; }
  int Rate() const { return rate; }
  // Reads up to `frames` frames into `out`; 0 at the end, -1 on a damaged image.
  virtual int Read(s16* out, int frames) = 0;
  virtual bool Rewind() = 0;

 protected:
  int channels = 0;
  int rate = 0;
};

// Opens a WAV or Ogg Vorbis image; null with the reason in `why` when the image is refused.
std::unique_ptr<cDecoder> OpenDecoder(const u8* data, size_t size, std::string* why);
std::unique_ptr<cDecoder> OpenWavDecoder(const u8* data, size_t size, std::string* why);
std::unique_ptr<cDecoder> OpenOggDecoder(const u8* data, size_t size, std::string* why);

// Decodes a whole image (at most SOUND_MAX_SAMPLE_FRAMES frames).
bool DecodeAll(const u8* data, size_t size, sPcm& out, std::string* why);

// Averages the channels into one (3D sounds are positioned as points).
void DownmixToMono(sPcm& pcm);

}  // namespace platform
