// The window's framebuffer as the overlay left it, read inside the present hook: rows top down, 0xRRGGBB.
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace test {

inline std::vector<uint32_t> FramebufferPicture(int w, int h) {
  std::vector<uint32_t> rows(size_t(w) * size_t(h)), picture(rows.size(), 0);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture[size_t(y) * size_t(w) + size_t(x)] = rows[size_t(h - 1 - y) * size_t(w) + size_t(x)] & 0xFFFFFF;
  return picture;
}

}  // namespace test
