// Writes the launcher's picture (500 x 300) and window icon (32 x 32) as 24-bit BMP files: a dusk sky over a
// ridge with a low sun, and the sun alone on the icon.
// Usage: ravx_launcherart <picture.bmp> <icon.bmp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/d3d8/BmpWriter.h"

namespace {

// Blends two ARGB colours channel by channel and forces alpha to 0xFF. t has to stay within 0 to
// 1, or a channel could leave 0..255 and spill into its neighbours. Halfway from SkyTop to SkyLow,
// red goes from 26 and 224 to 125.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  auto channel = [&](int shift) {
    const float x = float((a >> shift) & 0xFF) * (1 - t) + float((b >> shift) & 0xFF) * t;
    return uint32_t(std::lround(x)) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

constexpr uint32_t SkyTop = 0xFF1A1440, SkyLow = 0xFFE0703A, Sun = 0xFFFFD070, Ridge = 0xFF20182A,
                   Ground = 0xFF100C14;

// Paints back to front, each layer over the last: sky, sun and glow, far ridge, near ridge. Rows
// run from the top down.
std::vector<uint32_t> Picture(int w, int h) {
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  const float sunX = w * 0.68f, sunY = h * 0.62f, sunR = h * 0.12f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = Mix(SkyTop, SkyLow, float(y) / float(h));
      const float d = std::hypot(float(x) - sunX, float(y) - sunY);
      // The glow starts at weight 0.35 on the sun's edge and fades to 0 at 2.5 radii; at height
      // 300 that is from 36 to 90 pixels.
      if (d < sunR) c = Sun;
      else if (d < sunR * 2.5f) c = Mix(c, Sun, 0.35f * (1 - (d - sunR) / (sunR * 1.5f)));
      // Two ridges: a far, lighter one and the near, dark one.
      const float far = h * 0.66f + h * 0.06f * std::sin(x * 0.021f) + h * 0.03f * std::sin(x * 0.057f + 1);
      const float near = h * 0.78f + h * 0.05f * std::sin(x * 0.013f + 2) + h * 0.02f * std::sin(x * 0.091f);
      if (y > far) c = Mix(c, Ridge, 0.7f);
      // Replaces the colour so far. near stays between 0.71 h and 0.85 h, so the divisor is
      // positive and the weight below 1.
      if (y > near) c = Mix(Ridge, Ground, float(y - near) / float(h - near));
      pixels[size_t(y) * size_t(w) + size_t(x)] = c;
    }
  return pixels;
}

std::vector<uint32_t> Icon(int size) {
  std::vector<uint32_t> pixels(size_t(size) * size_t(size));
  const float c = (size - 1) / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(float(x) - c, float(y) - c);
      uint32_t p = Mix(SkyTop, SkyLow, float(y) / float(size));
      if (d < size * 0.3f) p = Sun;
      // Drawn after the sun to cut off its bottom: at size 32 the ridge starts at row 23, while
      // the disc reaches about row 25.
      if (y > size * 0.7f) p = Ridge;
      pixels[size_t(y) * size_t(size) + size_t(x)] = p;
    }
  return pixels;
}

bool Write(const char* path, const std::vector<uint32_t>& pixels, int w, int h) {
  const std::vector<uint8_t> bmp = platform::d3d8::EncodeBmp(pixels.data(), unsigned(w), unsigned(h));
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
  // fclose comes first so that the file is closed even after a short write; it also reports
  // buffered data that failed to reach the disk.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ravx_launcherart <picture.bmp> <icon.bmp>\n");
    return 2;
  }
  if (!Write(argv[1], Picture(500, 300), 500, 300) || !Write(argv[2], Icon(32), 32, 32)) {
    std::fprintf(stderr, "ravx_launcherart: cannot write the images\n");
    return 1;
  }
  return 0;
}
