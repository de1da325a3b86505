// ravx_font: renders the character codes 32 to 255 of TrueType fonts into one glyph atlas and writes each font's
// ".fa" glyph file (four numbers a glyph from code 32 on: the left, top, right and bottom edge of its cell, in
// texels, y downwards).
//   ravx_font <width> <height> <out.tga>[,<out.tga>...] <font.ttf> <pixels> <out.fa> [<font.ttf> <pixels> <out.fa>]...
// The atlas is a 32-bit TGA, white with the glyph coverage in alpha, so a label's colour tints it. Every cell is
// as high as its font's line (the baseline at the same height in each) and as wide as the glyph's advance: a label
// lays glyphs out by their cell widths. Several fonts share one atlas, one below the other, and the same picture
// may be written under several names, so every ".fa" of the atlas fits every texture written from it.
// Texts are single bytes: 0x80-0x9F are read as Windows-1252, the rest as Latin-1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/d3d8/ImageWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int FirstCode = 32, LastCode = 255;

// Unicode code points of the bytes 0x80-0x9F; 0 for the five bytes the code page leaves undefined.
constexpr int Cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int CodePoint(int code) {
  if (code == 127) return 0;
  if (code >= 0x80 && code < 0xA0) return Cp1252[code - 0x80];
  return code;
}

struct sAtlas {
  int width = 0, height = 0;
  std::vector<uint32_t> texels;  // ARGB, top row first
  int penX = 1, penY = 1, rowHeight = 0;
};

bool ReadFile(const std::string& name, std::vector<unsigned char>* out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out->empty();
}

// Renders one font into the atlas below what is there and returns its glyph file's text; "" when it does not fit.
std::string RenderFont(sAtlas& atlas, const stbtt_fontinfo& font, int pixels, const std::string& source) {
  const float scale = stbtt_ScaleForPixelHeight(&font, float(pixels));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  const int baseline = int(std::lround(ascent * scale));
  const int cellHeight = baseline + int(std::lround(-descent * scale));
  std::ostringstream fa;
  fa << "// " << fs::path(source).filename().string() << " at " << pixels
     << " pixels: x1 y1 x2 y2 of the codes 32 to 255\n";
  // A new font starts on a fresh row.
  if (atlas.penX > 1) {
    atlas.penX = 1;
    atlas.penY += atlas.rowHeight + 1;
    atlas.rowHeight = 0;
  }
  int spaceAdvance = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&font, ' ', &spaceAdvance, &lsb);
  for (int code = FirstCode; code <= LastCode; ++code) {
    const int cp = CodePoint(code);
    const bool drawn = cp != 0 && stbtt_FindGlyphIndex(&font, cp) != 0;
    int advance = spaceAdvance;
    if (drawn) stbtt_GetCodepointHMetrics(&font, cp, &advance, &lsb);
    const int cellWidth = std::max(1, int(std::lround(advance * scale)));
    if (atlas.penX + cellWidth + 1 > atlas.width) {
      atlas.penX = 1;
      atlas.penY += atlas.rowHeight + 1;
      atlas.rowHeight = 0;
    }
    if (atlas.penY + cellHeight + 1 > atlas.height) return "";
    const int cellX = atlas.penX, cellY = atlas.penY;
    if (drawn) {
      int w = 0, h = 0, xoff = 0, yoff = 0;
      unsigned char* bitmap = stbtt_GetCodepointBitmap(&font, scale, scale, cp, &w, &h, &xoff, &yoff);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // What hangs over the cell is cut: a label draws only the cell.
          const int cx = xoff + x, cy = baseline + yoff + y;
          if (cx < 0 || cx >= cellWidth || cy < 0 || cy >= cellHeight) continue;
          const uint32_t coverage = bitmap[size_t(y) * size_t(w) + size_t(x)];
          atlas.texels[size_t(cellY + cy) * size_t(atlas.width) + size_t(cellX + cx)] = coverage << 24 | 0xFFFFFF;
        }
      stbtt_FreeBitmap(bitmap, nullptr);
    }
    fa << cellX << ' ' << cellY << ' ' << cellX + cellWidth << ' ' << cellY + cellHeight << "  // " << code << '\n';
    atlas.penX += cellWidth + 1;  // one clear texel between cells, so filtering does not bleed
    atlas.rowHeight = std::max(atlas.rowHeight, cellHeight);
  }
  return fa.str();
}

bool WriteBytes(const std::string& name, const char* data, size_t size) {
  const fs::path file = name;
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data, std::streamsize(size));
  return bool(out);
}

int Usage() {
  std::fprintf(stderr, "usage: ravx_font <width> <height> <out.tga>[,<out.tga>...] <font.ttf> <pixels> <out.fa> "
                       "[<font.ttf> <pixels> <out.fa>]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 4) % 3 != 0) return Usage();
  sAtlas atlas;
  atlas.width = std::atoi(argv[1]);
  atlas.height = std::atoi(argv[2]);
  if (atlas.width < 16 || atlas.width > 4096 || atlas.height < 16 || atlas.height > 4096) return Usage();
  atlas.texels.assign(size_t(atlas.width) * size_t(atlas.height), 0x00FFFFFF);
  std::vector<std::string> textures;
  std::stringstream names(argv[3]);
  for (std::string name; std::getline(names, name, ',');)
    if (!name.empty()) textures.push_back(name);
  for (int i = 4; i < argc; i += 3) {
    const std::string source = argv[i], out = argv[i + 2];
    const int pixels = std::atoi(argv[i + 1]);
    if (pixels < 4 || pixels > 256) return Usage();
    std::vector<unsigned char> data;
    stbtt_fontinfo font;
    if (!ReadFile(source, &data) || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
      std::fprintf(stderr, "ravx_font: cannot read the font %s\n", source.c_str());
      return 1;
    }
    const std::string fa = RenderFont(atlas, font, pixels, source);
    if (fa.empty()) {
      std::fprintf(stderr, "ravx_font: %s at %d pixels does not fit the %d x %d atlas\n", source.c_str(), pixels,
                   atlas.width, atlas.height);
      return 1;
    }
    if (!WriteBytes(out, fa.data(), fa.size())) {
      std::fprintf(stderr, "ravx_font: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  const auto bytes = platform::image::Tga32(UINT(atlas.width), UINT(atlas.height), atlas.texels);
  for (const std::string& name : textures)
    if (!WriteBytes(name, reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
      std::fprintf(stderr, "ravx_font: cannot write %s\n", name.c_str());
      return 1;
    }
  return 0;
}
