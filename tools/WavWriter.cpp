// ravx_wav: writes a placeholder sound, 16-bit mono, as a PCM WAV file or (for an ".ogg" name) as Ogg Vorbis.
//   ravx_wav <out> <rate Hz> <tone Hz> <length ms>            a tone (the sound kit's fallback sample among others)
//   ravx_wav <out> <rate Hz> <kind> <Hz> <length ms>          kind: tone, click, noise, loop
// tone: faded in and out over 5 ms, so it starts and ends without a click; click: a sharp attack that dies away;
// noise: a burst of white noise with a short attack and a linear decay; loop: a whole number of cycles and no
// fades, so that it repeats seamlessly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/SoundEncoder.h"

namespace {
constexpr double AMPLITUDE = 0.4 * 32767.0;

bool Number(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  *out = std::strtol(text, &end, 10);
  return end != text && *end == 0 && *out >= low && *out <= high;
}

int16_t Sample(double value) { return int16_t(std::lround(AMPLITUDE * std::clamp(value, -1.0, 1.0))); }

std::vector<int16_t> Make(const std::string& kind, long rate, long hz, long frames) {
  const double pi = std::acos(-1.0);
  std::vector<int16_t> out(size_t(frames), 0);
  if (kind == "loop") {
    const long cycles = std::max(1L, std::lround(double(hz) * double(frames) / double(rate)));
    for (long i = 0; i < frames; ++i)
      out[size_t(i)] = Sample(std::sin(2.0 * pi * double(cycles) * double(i) / double(frames)));
    return out;
  }
  if (kind == "noise") {
    uint32_t state = uint32_t(hz);  // the program's generator recurrence, seeded by the frequency argument
    const long attack = std::max(1L, rate * 2 / 1000);
    for (long i = 0; i < frames; ++i) {
      state = state * 214013u + 2531011u;
      const double white = double((state >> 16) & 0x7FFF) / 16383.5 - 1.0;
      const double gain = i < attack ? double(i) / double(attack) : double(frames - i) / double(frames - attack);
      out[size_t(i)] = Sample(white * gain);
    }
    return out;
  }
  const bool click = kind == "click";
  const long fade = rate * 5 / 1000;
  for (long i = 0; i < frames; ++i) {
    const double phase = 2.0 * pi * double(hz) * double(i) / double(rate);
    double gain;
    if (click) {
      gain = std::exp(-5.0 * double(i) / double(frames)) *
             std::min(1.0, double(frames - 1 - i) / double(std::max(1L, fade / 5)));
    } else {
      const long edge = std::min(i, frames - 1 - i);
      gain = edge < fade ? double(edge) / double(fade) : 1.0;
    }
    out[size_t(i)] = Sample(gain * std::sin(phase));
  }
  return out;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  long rate = 0, hz = 0, length = 0;
  std::string kind = "tone";
  const bool legacy = argc == 5;
  if (argc == 6) kind = argv[3];
  const bool kindKnown = kind == "tone" || kind == "click" || kind == "noise" || kind == "loop";
  if ((argc != 5 && argc != 6) || !kindKnown || !Number(argv[2], 8000, 48000, &rate) ||
      !Number(argv[legacy ? 3 : 4], 20, 20000, &hz) || !Number(argv[legacy ? 4 : 5], 10, 600000, &length)) {
    std::fprintf(stderr,
                 "usage: ravx_wav <out.wav|out.ogg> <rate 8000..48000> [tone|click|noise|loop] <Hz 20..20000> "
                 "<length 10..600000 ms>\n");
    return 2;
  }
  const std::string name = argv[1];
  const std::vector<int16_t> frames = Make(kind, rate, hz, rate * length / 1000);
  const std::string image =
      EndsWith(name, ".ogg") ? EncodeOgg(int(rate), 1, frames) : EncodeWav16(int(rate), 1, frames);
  if (image.empty()) {
    std::fprintf(stderr, "ravx_wav: cannot encode %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path out = name;
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << image;
  if (!file) {
    std::fprintf(stderr, "ravx_wav: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
