/*
 * Checks the AVI reader against files made by WriteAvi. The tests write a small movie from the
 * patterns of Frames, then read it back whole or damage its bytes first, finding a chunk with Find
 * and overwriting a field with Patch32. Damaged input must be refused with an error, or at least
 * be read without a crash. The same bytes must give the same result from memory and from disk.
 */
#include "platform/video/Avi.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Gives frames of three bytes per pixel, without row padding. The bytes count up from 50 times the
// frame number and wrap at 256, so in these small sizes a swapped frame, row or byte shows up.
std::vector<std::vector<uint8_t>> Frames(int width, int height, int count) {
  std::vector<std::vector<uint8_t>> frames(count);
  for (int f = 0; f < count; ++f)
    for (int i = 0; i < width * height * 3; ++i) frames[f].push_back(uint8_t(f * 50 + i));
  return frames;
}

size_t Find(const std::string& s, const char* fourcc) { return s.find(std::string(fourcc, 4)); }
// Writes little-endian, as RIFF stores its numbers: -2 becomes FE FF FF FF.
void Patch32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

TEST(AviTest, WrittenFramesReadBackWithTheirRows) {
  const auto frames = Frames(5, 3, 4);  // 15-byte rows: padded to 16 in the file
  platform::cAviReader avi;
  ASSERT_TRUE(avi.OpenMemory(platform::WriteAvi(5, 3, 40000, frames))) << avi.Error();
  EXPECT_EQ(avi.Info().width, 5);
  EXPECT_EQ(avi.Info().height, 3);
  EXPECT_EQ(avi.Info().frames, 4u);
  EXPECT_EQ(avi.Info().microSecPerFrame, 40000u);
  std::vector<uint8_t> pixels;
  for (uint32_t f = 0; f < 4; ++f) {
    ASSERT_TRUE(avi.ReadFrame(f, pixels));
    EXPECT_EQ(pixels, frames[f]) << f;
  }
  // Four frames are numbered 0 to 3, so 4 is the first index to be refused.
  EXPECT_FALSE(avi.ReadFrame(4, pixels));
}

TEST(AviTest, TopDownFramesKeepTheirOrder) {
  const auto frames = Frames(2, 2, 1);
  std::string bytes = platform::WriteAvi(2, 2, 40000, frames);
  // The first 8 skips the chunk's name and size, the second leads to the height field of the
  // bitmap header.
  Patch32(bytes, Find(bytes, "strf") + 8 + 8, uint32_t(-2));  // negative height: rows stored from the top
  platform::cAviReader avi;
  ASSERT_TRUE(avi.OpenMemory(bytes)) << avi.Error();
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(avi.ReadFrame(0, pixels));
  // The file holds the bottom row first, which now reads as the top one.
  std::vector<uint8_t> flipped(frames[0].begin() + 6, frames[0].end());
  flipped.insert(flipped.end(), frames[0].begin(), frames[0].begin() + 6);
  EXPECT_EQ(pixels, flipped);
}

TEST(AviTest, RefusesWhatItCannotPlay) {
  const std::string good = platform::WriteAvi(4, 2, 40000, Frames(4, 2, 2));
  // Start of the bitmap header. The cases below reach its fields from here: width at 4, height at
  // 8, bits per pixel at 14, compression at 16.
  const size_t strf = Find(good, "strf") + 8;
  // The frame's size field follows its four-letter name. A 4 x 2 frame takes 2 rows of 12 bytes,
  // 24 in all, so a size of 8 cannot be right.
  const size_t firstFrame = Find(good, "00db");
  const struct {
    const char* name;
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"not RIFF", [](std::string& s) { s[0] = 'X'; }},
      {"32-bit pixels", [&](std::string& s) { s[strf + 14] = 32; }},
      {"compressed", [&](std::string& s) { s[strf + 16] = 'M'; }},
      {"huge width", [&](std::string& s) { Patch32(s, strf + 4, 100000); }},
      {"zero height", [&](std::string& s) { Patch32(s, strf + 8, 0); }},
      {"frame of another size", [&](std::string& s) { Patch32(s, firstFrame + 4, 8); }},
      {"chunk past the file", [&](std::string& s) { Patch32(s, firstFrame + 4, 0x7FFFFFF0); }},
      {"list past its parent", [](std::string& s) { Patch32(s, Find(s, "LIST") + 4, 0xFFFFFFF0u); }},
      {"no movie", [](std::string& s) { s.resize(Find(s, "movi") - 8); Patch32(s, 4, uint32_t(s.size() - 8)); }},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so a refusal can only come from its own change.
    std::string bytes = good;
    c.spoil(bytes);
    platform::cAviReader avi;
    EXPECT_FALSE(avi.OpenMemory(bytes)) << c.name;
    EXPECT_FALSE(avi.Error().empty()) << c.name;
    std::vector<uint8_t> pixels;
    // A reader whose open failed must not hand out frames.
    EXPECT_FALSE(avi.ReadFrame(0, pixels)) << c.name;
  }
}

TEST(AviTest, EveryTruncationAndByteFlipIsSafe) {
  const std::string good = platform::WriteAvi(3, 2, 40000, Frames(3, 2, 2));
  std::vector<uint8_t> pixels;
  int opened = 0;
  for (size_t n = 0; n < good.size(); ++n) {
    // The outer size is made to match, so the cut reaches the chunks inside.
    std::string bytes = good.substr(0, n);
    if (n >= 8) Patch32(bytes, 4, uint32_t(n - 8));
    platform::cAviReader avi;
    if (!avi.OpenMemory(bytes)) continue;
    ++opened;
    // Once a cut file opens, the frames it announces must all be readable: the reader may count
    // only those that are whole.
    for (uint32_t f = 0; f < avi.Info().frames; ++f) EXPECT_TRUE(avi.ReadFrame(f, pixels));
  }
  EXPECT_GT(opened, 0);  // a cut after the last frame still plays
  for (size_t at = 0; at < good.size(); ++at) {
    // Lowest, highest and largest positive signed byte, to push sizes, counts and offsets to their
    // extremes.
    for (const uint8_t value : {0x00, 0x7F, 0xFF}) {
      std::string bytes = good;
      bytes[at] = char(value);
      platform::cAviReader avi;
      // The result is not checked, since a changed byte may be harmless or fatal. What counts is
      // that neither call crashes.
      if (avi.OpenMemory(bytes)) avi.ReadFrame(avi.Info().frames - 1, pixels);
    }
  }
}

// A file is read in place: its frames, and its refusals, are those of the same bytes handed over in memory, also
// when one reader opens file after file.
TEST(AviTest, AFileReadsAsItsBytesDo) {
  const auto frames = Frames(5, 3, 3);
  const std::string good = platform::WriteAvi(5, 3, 40000, frames);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("avi-test-" + std::to_string(getpid()) + ".avi");
  const struct {
    std::string bytes;
    bool opens;
  } cases[] = {{good, true}, {good.substr(0, good.size() / 2), false}, {"", false}, {good, true}};
  // One reader takes the cases in turn. The good file comes again after two refusals, so nothing
  // of a failed open may linger.
  platform::cAviReader fromFile;
  for (const auto& c : cases) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // reader opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    platform::cAviReader inMemory;
    const bool memoryOpened = inMemory.OpenMemory(c.bytes);
    ASSERT_EQ(fromFile.Open(path.string()), c.opens) << fromFile.Error();
    EXPECT_EQ(memoryOpened, c.opens);
    std::vector<uint8_t> pixels;
    if (!c.opens) {
      EXPECT_FALSE(fromFile.Error().empty());
      EXPECT_FALSE(fromFile.ReadFrame(0, pixels));
      continue;
    }
    ASSERT_EQ(fromFile.Info().frames, 3u);
    for (uint32_t f = 0; f < 3; ++f) {
      ASSERT_TRUE(fromFile.ReadFrame(f, pixels));
      EXPECT_EQ(pixels, frames[f]) << f;
    }
  }
  std::filesystem::remove(path);
}

TEST(AviTest, MissingFileIsRefused) {
  platform::cAviReader avi;
  EXPECT_FALSE(avi.Open("/nonexistent/logo.avi"));
  EXPECT_EQ(avi.Error(), "cannot open");
}

}  // namespace
