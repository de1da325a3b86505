// ravx_logo: draws the start-up logo video and writes it as an uncompressed AVI.
//   ravx_logo [--header <file.h>] [--size <width> <height>] [--fps <n>] [--frames <n>] <out.avi>
// Without options it writes the 160 x 120 logo of 50 frames at 25 a second; the options make other videos of the
// same drawing (the demo's video texture).
// The letters of the game's name are built from square blocks and fade in one after the other over a dark
// background. --header writes LOGO_FILE_SIZE, the file's exact length, for the program to compile in: the
// start-up refuses a logo of any other length.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/video/Avi.h"

namespace {

namespace fs = std::filesystem;

// Set once from the command line before anything is drawn.
int WIDTH = 160;
int HEIGHT = 120;
int FPS = 25;
int FRAMES = 2 * FPS;
int BLOCK = 6;  // pixels per glyph cell

// 5 x 7 glyphs, one row a string, '#' a block.
constexpr int GLYPH_W = 5;
constexpr int GLYPH_H = 7;
constexpr const char* GLYPHS[][GLYPH_H] = {
    {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // A
    {"#   #", "#   #", "#   #", "#   #", " # # ", " # # ", "  #  "},  // V
    {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"},  // X
};
constexpr int LETTERS = int(sizeof GLYPHS / sizeof GLYPHS[0]);

struct sRgb {
  float r, g, b;
};
constexpr sRgb BACKGROUND_TOP{8, 10, 18};
constexpr sRgb BACKGROUND_BOTTOM{20, 24, 38};
constexpr sRgb LETTER{235, 128, 32};

// Each letter starts this many frames after the one before and takes FADE frames to appear.
constexpr int STAGGER = 6;
constexpr int FADE = 14;

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

sRgb Mix(const sRgb& a, const sRgb& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void Put(std::vector<uint8_t>& frame, int x, int y, const sRgb& c) {
  uint8_t* p = &frame[(size_t(y) * WIDTH + size_t(x)) * 3];
  p[0] = uint8_t(c.b + 0.5f);
  p[1] = uint8_t(c.g + 0.5f);
  p[2] = uint8_t(c.r + 0.5f);
}

std::vector<uint8_t> DrawFrame(int index) {
  std::vector<uint8_t> frame(size_t(WIDTH) * HEIGHT * 3);
  for (int y = 0; y < HEIGHT; ++y) {
    const sRgb row = Mix(BACKGROUND_TOP, BACKGROUND_BOTTOM, float(y) / (HEIGHT - 1));
    for (int x = 0; x < WIDTH; ++x) Put(frame, x, y, row);
  }
  const int textW = (LETTERS * (GLYPH_W + 1) - 1) * BLOCK;
  const int left = (WIDTH - textW) / 2;
  const int top = (HEIGHT - GLYPH_H * BLOCK) / 2;
  for (int letter = 0; letter < LETTERS; ++letter) {
    const float alpha = Smooth(float(index - letter * STAGGER) / FADE);
    if (alpha <= 0) continue;
    for (int gy = 0; gy < GLYPH_H; ++gy)
      for (int gx = 0; gx < GLYPH_W; ++gx) {
        if (GLYPHS[letter][gy][gx] != '#') continue;
        const int x0 = left + (letter * (GLYPH_W + 1) + gx) * BLOCK;
        const int y0 = top + gy * BLOCK;
        // One pixel of background between blocks keeps them visible as blocks.
        for (int y = y0; y < y0 + BLOCK - 1; ++y)
          for (int x = x0; x < x0 + BLOCK - 1; ++x) {
            const sRgb under = Mix(BACKGROUND_TOP, BACKGROUND_BOTTOM, float(y) / (HEIGHT - 1));
            Put(frame, x, y, Mix(under, LETTER, alpha));
          }
      }
  }
  return frame;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  const fs::path file = path;
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr, "usage: ravx_logo [--header <file.h>] [--size <width> <height>] [--fps <n>] [--frames <n>] "
                       "<out.avi>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string header;
  int i = 1;
  auto number = [&](int at, int low, int high, int& out) {
    const int v = std::atoi(argv[at]);
    if (v < low || v > high) return false;
    out = v;
    return true;
  };
  while (i < argc - 1 && argv[i][0] == '-') {
    if (std::strcmp(argv[i], "--header") == 0) {
      header = argv[i + 1];
      i += 2;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 3 < argc) {
      if (!number(i + 1, 16, 1024, WIDTH) || !number(i + 2, 16, 1024, HEIGHT)) return Usage();
      i += 3;
    } else if (std::strcmp(argv[i], "--fps") == 0) {
      if (!number(i + 1, 1, 1000, FPS)) return Usage();
      i += 2;
    } else if (std::strcmp(argv[i], "--frames") == 0) {
      if (!number(i + 1, 1, 10000, FRAMES)) return Usage();
      i += 2;
    } else {
      return Usage();
    }
  }
  if (argc - i != 1) return Usage();
  BLOCK = std::max(1, WIDTH / (LETTERS * (GLYPH_W + 1) + 1));
  const std::string out = argv[i];

  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < FRAMES; ++f) frames.push_back(DrawFrame(f));
  const std::string avi = platform::WriteAvi(WIDTH, HEIGHT, 1000000u / FPS, frames);
  if (!WriteFile(out, avi)) {
    std::fprintf(stderr, "ravx_logo: cannot write %s\n", out.c_str());
    return 1;
  }
  const std::string text = "// Generated by ravx_logo with the logo video it writes; do not edit.\n#pragma once\n"
                           "#define LOGO_FILE_SIZE " + std::to_string(avi.size()) + "u\n";
  if (!header.empty() && !WriteFile(header, text)) {
    std::fprintf(stderr, "ravx_logo: cannot write %s\n", header.c_str());
    return 1;
  }
  return 0;
}
