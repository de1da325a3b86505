/*
 * Writes the light grid record that cLightGrid::Parse reads, header first and then the gathered
 * cells, without checking that their number matches n.
 */
#include "world/LightGridFile.h"

#include <cstring>

namespace {
void PutU32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

void PutFloat(std::vector<u8>& out, float f) {
  u32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutU32(out, bits);
}
}  // namespace

void sLightGridFile::AddCells(int count, const u8 lights[6]) {
  for (int i = 0; i < count; ++i) {
    cells.insert(cells.end(), lights, lights + 6);
    cells.insert(cells.end(), 3, 0);
  }
}

std::vector<u8> sLightGridFile::Bytes() const {
  std::vector<u8> out;
  // 36 bytes of sizes, origin and counts plus 768 of palette make 804; Parse expects this exact
  // order.
  out.reserve(804 + cells.size());
  for (float f : cellSize) PutFloat(out, f);
  for (float f : origin) PutFloat(out, f);
  for (s32 v : n) PutU32(out, u32(v));
  for (const auto& entry : palette) out.insert(out.end(), entry, entry + 3);
  out.insert(out.end(), cells.begin(), cells.end());
  return out;
}
