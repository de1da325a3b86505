// ravx_wav: writes a short tone as a 16-bit mono PCM WAV file, the sound kit's fallback sample among others.
//   ravx_wav <out.wav> <rate Hz> <tone Hz> <length ms>
// The tone fades in and out over 5 ms so that it starts and ends without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
bool Number(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  *out = std::strtol(text, &end, 10);
  return end != text && *end == 0 && *out >= low && *out <= high;
}

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}
}  // namespace

int main(int argc, char** argv) {
  long rate = 0, tone = 0, length = 0;
  if (argc != 5 || !Number(argv[2], 8000, 48000, &rate) || !Number(argv[3], 20, 20000, &tone) ||
      !Number(argv[4], 10, 10000, &length)) {
    std::fprintf(stderr, "usage: ravx_wav <out.wav> <rate 8000..48000> <tone 20..20000> <length 10..10000 ms>\n");
    return 2;
  }
  const double pi = std::acos(-1.0);
  const long frames = rate * length / 1000;
  const long fade = rate * 5 / 1000;
  const uint32_t dataSize = uint32_t(frames * 2);

  std::string wav = "RIFF";
  Put(wav, 36 + dataSize, 4);
  wav += "WAVEfmt ";
  Put(wav, 16, 4);
  Put(wav, 1, 2);  // PCM
  Put(wav, 1, 2);  // mono
  Put(wav, uint32_t(rate), 4);
  Put(wav, uint32_t(rate * 2), 4);  // bytes per second
  Put(wav, 2, 2);                   // bytes per frame
  Put(wav, 16, 2);                  // bits per sample
  wav += "data";
  Put(wav, dataSize, 4);
  for (long i = 0; i < frames; ++i) {
    const long edge = std::min(i, frames - 1 - i);
    const double gain = edge < fade ? double(edge) / double(fade) : 1.0;
    const double phase = 2.0 * pi * double(tone) * double(i) / double(rate);
    Put(wav, uint16_t(int16_t(std::lround(0.4 * 32767.0 * gain * std::sin(phase)))), 2);
  }

  const std::filesystem::path out = argv[1];
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << wav;
  if (!file) {
    std::fprintf(stderr, "ravx_wav: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
