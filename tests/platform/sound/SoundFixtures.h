// Sound images made in code for the kit's tests: WAV files and Ogg Vorbis (encoded with libvorbisenc).
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace test {

// Interleaved 16-bit frames of a sine of `hz` (the same in every channel).
std::vector<s16> Sine(int rate, int channels, int frames, float hz, float amplitude = 0.5f);
// A canonical PCM WAV image (8 or 16 bits).
std::string MakeWav(int rate, int channels, int bits, const std::vector<s16>& frames);
// An Ogg Vorbis image of the frames.
std::string MakeOgg(int rate, int channels, const std::vector<s16>& frames);

// Root mean square of one channel of interleaved stereo.
double Rms(const std::vector<s16>& stereo, int channel, size_t from = 0, size_t to = size_t(-1));
// Zero crossings per second of one channel of interleaved stereo.
double Crossings(const std::vector<s16>& stereo, int channel, int rate);

}  // namespace test
