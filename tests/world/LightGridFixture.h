// "scene.dyn" images for the tests, through the same writer as the level tools.
#pragma once
#include <vector>

#include "world/LightGridFile.h"

namespace test {

// The methods rebuild bytes after each change, so it can be parsed at any moment; a direct write
// to file leaves bytes stale.
struct cDynImage {
  sLightGridFile file;
  std::vector<u8> bytes;

  cDynImage(float size, float ox, float oy, float oz, s32 nx, s32 ny, s32 nz) {
    for (int a = 0; a < 3; ++a) file.cellSize[a] = size;
    file.origin[0] = ox;
    file.origin[1] = oy;
    file.origin[2] = oz;
    file.n[0] = nx;
    file.n[1] = ny;
    file.n[2] = nz;
    bytes = file.Bytes();
  }
  void Palette(int index, u8 r, u8 g, u8 b) {
    file.palette[index][0] = r;
    file.palette[index][1] = g;
    file.palette[index][2] = b;
    bytes = file.Bytes();
  }
  // Appends count cells that share the same six palette indices. Adding fewer than nx * ny * nz in
  // total leaves a short file.
  void Cells(int count, const u8 lights[6]) {
    file.AddCells(count, lights);
    bytes = file.Bytes();
  }
  void Cells(int count, u8 index) {
    const u8 lights[6] = {index, index, index, index, index, index};
    Cells(count, lights);
  }
};

}  // namespace test
