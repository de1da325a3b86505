// ravx_texture: draws one of the demo's textures and writes it as a 32-bit TGA or an uncompressed DDS.
//   ravx_texture <pattern> <width> <height> <out.tga | out.dds> [--mips] [--cube]
// Patterns: base (tiles with mortar), lightmap (soft light pools), detail (fine grey grain), glow (a round sprite
// whose alpha falls off from the middle), digits (the ten digits side by side). A DDS gets the whole mip chain with --mips and six faces with --cube.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3d8/ImageWriter.h"

namespace {

namespace fs = std::filesystem;
using platform::image::tBytes;

using tPattern = uint32_t (*)(float u, float v);

uint32_t Argb(float a, float r, float g, float b) {
  auto c = [](float x) { return uint32_t(std::fmin(std::fmax(x, 0.0f), 1.0f) * 255.0f + 0.5f); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// A small hash of a lattice point, 0..1, so the grain is the same on every run.
float Grain(int x, int y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

uint32_t Base(float u, float v) {
  const float tiles = 4.0f;
  const float fu = u * tiles - std::floor(u * tiles), fv = v * tiles - std::floor(v * tiles);
  const bool mortar = fu < 0.06f || fv < 0.06f;
  const float shade = 0.55f + 0.25f * Grain(int(u * tiles), int(v * tiles));
  return mortar ? Argb(1, 0.3f, 0.3f, 0.28f) : Argb(1, shade, shade * 0.9f, shade * 0.75f);
}

uint32_t Lightmap(float u, float v) {
  const float a = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.35f) * (v - 0.35f)) * 12.0f);
  const float b = std::exp(-((u - 0.75f) * (u - 0.75f) + (v - 0.7f) * (v - 0.7f)) * 9.0f);
  const float light = 0.35f + 0.65f * std::fmin(1.0f, a + b);
  return Argb(1, light, light, light * 0.92f);
}

uint32_t Detail(float u, float v) {
  const float g = 0.4f + 0.2f * Grain(int(u * 256), int(v * 256));
  return Argb(1, g, g, g);
}

uint32_t Glow(float u, float v) {
  const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
  const float a = std::fmax(0.0f, 1.0f - d);
  return Argb(a * a, 1.0f, 0.9f, 0.6f);
}

// The ten digits side by side in seven-segment strokes, white on clear: the counter's digit strip.
uint32_t Digits(float u, float v) {
  // Segments a (top), b, c (right, top to bottom), d (bottom), e, f (left, bottom to top), g (middle).
  constexpr uint8_t SEGMENTS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const int digit = std::min(9, int(u * 10));
  const float x = u * 10 - float(digit), y = v;
  const float l = 0.2f, r = 0.8f, t = 0.1f, m = 0.5f, b = 0.9f, w = 0.09f;
  auto across = [&](float at) { return std::fabs(y - at) < w && x > l && x < r; };
  auto down = [&](float side, float from, float to) { return std::fabs(x - side) < w && y > from && y < to; };
  const bool lit[7] = {across(t), down(r, t, m), down(r, m, b), across(b), down(l, m, b), down(l, t, m), across(m)};
  for (int s = 0; s < 7; ++s)
    if (lit[s] && (SEGMENTS[digit] >> s & 1)) return Argb(1, 1, 1, 1);
  return Argb(0, 1, 1, 1);
}

struct sPatternName {
  const char* name;
  tPattern pattern;
};
constexpr sPatternName Patterns[] = {
    {"base", Base}, {"lightmap", Lightmap}, {"detail", Detail}, {"glow", Glow}, {"digits", Digits}};

// The DDS writer asks texel by texel; the chosen pattern and the top level's size are set once in main.
tPattern Chosen = nullptr;
UINT TopWidth = 1, TopHeight = 1;
uint32_t DdsTexel(int, int level, UINT x, UINT y) {
  const UINT w = TopWidth >> level ? TopWidth >> level : 1, h = TopHeight >> level ? TopHeight >> level : 1;
  return Chosen((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
}

int Usage() {
  std::fprintf(stderr, "usage: ravx_texture <base|lightmap|detail|glow|digits> <width> <height> <out.tga|out.dds> "
                       "[--mips] [--cube]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  for (const auto& p : Patterns)
    if (std::strcmp(argv[1], p.name) == 0) Chosen = p.pattern;
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  if (!Chosen || width < 1 || width > 2048 || height < 1 || height > 2048) return Usage();
  const std::string out = argv[4];
  bool mips = false, cube = false;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mips") == 0)
      mips = true;
    else if (std::strcmp(argv[i], "--cube") == 0)
      cube = true;
    else
      return Usage();
  }
  TopWidth = UINT(width);
  TopHeight = UINT(height);
  tBytes bytes;
  if (fs::path(out).extension() == ".dds") {
    UINT levels = 1;
    if (mips)
      while ((TopWidth >> levels) || (TopHeight >> levels)) ++levels;
    bytes = platform::image::WriteDdsArgb(TopWidth, TopHeight, levels, cube, DdsTexel);
  } else {
    std::vector<uint32_t> texels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) texels.push_back(DdsTexel(0, 0, UINT(x), UINT(y)));
    bytes = platform::image::Tga32(TopWidth, TopHeight, texels);
  }
  const fs::path file = out;
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!stream) {
    std::fprintf(stderr, "ravx_texture: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
