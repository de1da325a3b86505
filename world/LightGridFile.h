// The "scene.dyn" record as written: the level tools and the tests build light grids with it. The fields are
// written as they are, so a writer can also make files the reader must refuse.
#pragma once
#include <vector>

#include "kernel/Types.h"

struct sLightGridFile {
  float cellSize[3] = {1, 1, 1};
  float origin[3] = {0, 0, 0};
  s32 n[3] = {1, 1, 1};
  u8 palette[256][3] = {};
  // 9 bytes per cell, x fastest, then y, then z: six axis-light palette indices and three unused bytes.
  std::vector<u8> cells;

  // Appends `count` cells whose six axis lights name the given palette indices.
  void AddCells(int count, const u8 lights[6]);
  // The file's bytes, little-endian.
  std::vector<u8> Bytes() const;
};
