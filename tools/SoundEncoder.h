// Encoders of the placeholder sounds: 16-bit PCM WAV and Ogg Vorbis (libvorbisenc) images of interleaved frames.
// The sample generator writes the game's sounds with them; the sound tests build their fixtures with them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string EncodeWav16(int rate, int channels, const std::vector<int16_t>& frames);
// Empty when the encoder refuses the rate or the channel count.
std::string EncodeOgg(int rate, int channels, const std::vector<int16_t>& frames);
