/*
 * Builds test sounds in memory and measures sound data. Sine makes interleaved samples, which
 * MakeWav or MakeOgg wraps into a file image a loader can take. Rms and Crossings judge
 * interleaved stereo by loudness and by pitch, so a test need not compare samples one by one.
 */
#include "tests/platform/sound/SoundFixtures.h"

#include "tools/SoundEncoder.h"

#include <cstdlib>
#include <cstring>

namespace test {

std::vector<s16> Sine(int rate, int channels, int frames, float hz, float amplitude) {
  std::vector<s16> out(size_t(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const s16 v = s16(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) out[size_t(i) * channels + c] = v;
  }
  return out;
}

namespace {
void Put16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
}  // namespace

std::string MakeWav(int rate, int channels, int bits, const std::vector<s16>& frames) {
  const unsigned bytes = unsigned(frames.size()) * (bits / 8);
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
  // data header make 36.
  Put32(s, 36 + bytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, channels);
  Put32(s, rate);
  Put32(s, rate * channels * bits / 8);
  Put16(s, channels * bits / 8);
  Put16(s, bits);
  s += "data";
  Put32(s, bytes);
  for (s16 v : frames) {
    // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128.
    if (bits == 8)
      s += char((v >> 8) + 128);
    else
      Put16(s, u16(v));
  }
  return s;
}

std::string MakeOgg(int rate, int channels, const std::vector<s16>& frames) {
  return EncodeOgg(rate, channels, frames);
}

double Rms(const std::vector<s16>& stereo, int channel, size_t from, size_t to) {
  const size_t frames = stereo.size() / 2;
  if (to > frames) to = frames;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(stereo[i * 2 + channel]) * stereo[i * 2 + channel];
  // An empty range gives 0 instead of dividing by zero.
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double Crossings(const std::vector<s16>& stereo, int channel, int rate) {
  const size_t frames = stereo.size() / 2;
  int count = 0;
  for (size_t i = 1; i < frames; ++i) {
    const int a = stereo[(i - 1) * 2 + channel], b = stereo[i * 2 + channel];
    if ((a < 0 && b >= 0) || (a >= 0 && b < 0)) ++count;
  }
  // A sine crosses twice per period, so 440 Hz gives about 880.
  return frames ? count * double(rate) / double(frames) : 0.0;
}

}  // namespace test
