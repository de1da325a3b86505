// Feeds arbitrary bytes to the image readers (DDS, TGA, BMP, PNG, JPG; files of each in ImageCorpus/) and decodes every level they accept into a
// buffer of exactly the level's size, so that ASan catches a read past the file or a write past the pixels.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d8/BmpWriter.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/ImageReader.h"
#include "platform/d3d8/PixelCodec.h"

using namespace platform::d3d8;

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A DDS header of `width` x `height` with `mips` levels; `fourCC` 0 means 32-bit A8R8G8B8 pixels.
std::vector<uint8_t> Dds(uint32_t width, uint32_t height, uint32_t mips, bool cube, uint32_t fourCC) {
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  Put(out, 124, 4);
  Put(out, 0x21007, 4);
  Put(out, height, 4);
  Put(out, width, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, mips, 4);
  for (int i = 0; i < 11; ++i) Put(out, 0, 4);
  Put(out, 32, 4);
  Put(out, fourCC ? 0x4 : 0x41, 4);
  Put(out, fourCC, 4);
  Put(out, fourCC ? 0 : 32, 4);
  Put(out, 0xFF0000, 4);
  Put(out, 0xFF00, 4);
  Put(out, 0xFF, 4);
  Put(out, 0xFF000000, 4);
  Put(out, 0x401008, 4);
  Put(out, cube ? 0xFE00 : 0, 4);
  for (int i = 0; i < 3; ++i) Put(out, 0, 4);
  for (uint32_t face = 0; face < (cube ? 6u : 1u); ++face)
    for (uint32_t level = 0; level < mips; ++level) {
      const D3DFORMAT format = fourCC ? D3DFORMAT(fourCC) : D3DFMT_A8R8G8B8;
      const uint32_t bytes = FormatLevelSize(format, LevelExtent(width, level), LevelExtent(height, level));
      for (uint32_t i = 0; i < bytes; ++i) out.push_back(uint8_t(i * 37 + face));
    }
  return out;
}

std::vector<uint8_t> Tga(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put(out, width, 2);
  Put(out, height, 2);
  out.push_back(32);
  out.push_back(0x28);
  for (uint32_t i = 0; i < width * height; ++i) Put(out, 0x80102030u + i, 4);
  return out;
}

void WriteSeeds(const std::string& folder) {
  const std::vector<uint32_t> pixels(12, 0xFF408020);
  const std::vector<uint8_t> seeds[] = {Dds(8, 4, 3, false, 0),
                                        Dds(8, 8, 4, true, D3DFMT_DXT1),
                                        Dds(4, 4, 1, false, D3DFMT_DXT3),
                                        Dds(16, 8, 2, false, D3DFMT_DXT5),
                                        Tga(3, 2),
                                        EncodeBmp(pixels.data(), 4, 3)};
  int n = 0;
  for (const std::vector<uint8_t>& seed : seeds) {
    const std::string path = folder + "/seed" + std::to_string(n++) + ".img";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(seed.data(), 1, seed.size(), f);
      std::fclose(f);
    }
  }
}

}  // namespace

// The generated seeds go into the first folder only: the ones after it are checked-in corpora.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      WriteSeeds((*argv)[i]);
      break;
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes: the readers must never look beyond it.
  const std::vector<uint8_t> file(data, data + size);
  sImageData image;
  if (!ReadImage(file.data(), file.size(), false, &image)) return 0;
  for (uint32_t face = 0; face < image.faces; ++face)
    for (uint32_t level = 0; level < image.levels && level < image.level.size(); ++level) {
      const uint32_t w = LevelExtent(image.info.Width, level), h = LevelExtent(image.info.Height, level);
      const std::vector<uint8_t>& bytes = image.Level(face, level);
      if (image.format == D3DFMT_A8R8G8B8) {
        if (bytes.size() != size_t(w) * h * 4) __builtin_trap();
        continue;
      }
      if (bytes.size() != FormatLevelSize(image.format, w, h)) __builtin_trap();
      std::vector<uint32_t> pixels(size_t(w) * h);
      DecodeRows(image.format, bytes.data(), FormatPitch(image.format, w), w, h, pixels.data());
    }
  return 0;
}
