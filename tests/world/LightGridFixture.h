// Byte images of "scene.dyn" built in code.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "kernel/Types.h"

namespace test {

struct cDynImage {
  std::vector<u8> bytes = std::vector<u8>(804, 0);

  cDynImage(float size, float ox, float oy, float oz, s32 nx, s32 ny, s32 nz) {
    const float floats[6] = {size, size, size, ox, oy, oz};
    std::memcpy(bytes.data(), floats, sizeof floats);
    const s32 n[3] = {nx, ny, nz};
    std::memcpy(bytes.data() + 24, n, sizeof n);
  }
  void Palette(int index, u8 r, u8 g, u8 b) {
    bytes[36 + 3 * index] = r;
    bytes[37 + 3 * index] = g;
    bytes[38 + 3 * index] = b;
  }
  // Appends `count` cells whose six axis lights name the given palette indices.
  void Cells(int count, const u8 lights[6]) {
    for (int i = 0; i < count; ++i) {
      bytes.insert(bytes.end(), lights, lights + 6);
      bytes.insert(bytes.end(), 3, 0);
    }
  }
  void Cells(int count, u8 index) {
    const u8 lights[6] = {index, index, index, index, index, index};
    Cells(count, lights);
  }
};

}  // namespace test
