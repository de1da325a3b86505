// ravx_lightgrid: writes the demo level's light grid "scene.dyn".
//   ravx_lightgrid <out.dyn>
// A coarse grid over the level with a small palette: the light from above is brighter than the light from below,
// the side lights in between, and every light grows a little brighter with height.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "world/LightGridFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ravx_lightgrid <out.dyn>\n");
    return 2;
  }
  sLightGridFile grid;
  const s32 nx = 17, ny = 5, nz = 17;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 32.0f;
  grid.origin[0] = -256.0f;
  grid.origin[1] = -32.0f;
  grid.origin[2] = -256.0f;
  grid.n[0] = nx;
  grid.n[1] = ny;
  grid.n[2] = nz;
  // Stored colours are half the light: sampling doubles them. Per height layer: below, sides, above.
  for (int layer = 0; layer < ny; ++layer) {
    const int lift = 6 * layer;
    const u8 below[3] = {u8(30 + lift), u8(30 + lift), u8(36 + lift)};
    const u8 side[3] = {u8(70 + lift), u8(70 + lift), u8(74 + lift)};
    const u8 above[3] = {u8(105 + lift), u8(102 + lift), u8(92 + lift)};
    for (int c = 0; c < 3; ++c) {
      grid.palette[3 * layer][c] = below[c];
      grid.palette[3 * layer + 1][c] = side[c];
      grid.palette[3 * layer + 2][c] = above[c];
    }
  }
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y) {
      // Lights 0, 1, 4, 5 are the sides; light 2 travels up (from below), light 3 travels down (from above).
      const u8 b = u8(3 * y), s = u8(3 * y + 1), a = u8(3 * y + 2);
      const u8 lights[6] = {s, s, b, a, s, s};
      grid.AddCells(nx, lights);
    }
  const std::filesystem::path out = argv[1];
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  const std::vector<u8> bytes = grid.Bytes();
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "ravx_lightgrid: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
