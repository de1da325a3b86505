// Writes collision hull blocks, the form the hull reader takes: content tools and tests make level hulls from
// simple meshes with it.
#pragma once
#include <vector>

#include "kernel/Types.h"
#include "kernel/Vector.h"

struct sHullTriangle {
  u16 index[3];
  u16 flags;  // material in bits 0-3, face categories in bits 4-7
};

struct sHullMesh {
  std::vector<cVector> points;  // in the hull's own frame (the reader negates x and z)
  std::vector<sHullTriangle> triangles;
  float responseFactor = 1.0f;
};

// Face-category bits of a hull triangle's flags word.
constexpr u16 HULL_FLAG_THROWN = 0x10;
constexpr u16 HULL_FLAG_BULLET = 0x20;
constexpr u16 HULL_FLAG_CAR = 0x40;
constexpr u16 HULL_FLAG_HUMAN = 0x80;
constexpr u16 HULL_FLAG_ALL = 0xF0;

// The block bytes; empty when the mesh has more than 65535 points or triangles.
std::vector<u8> WriteHullBlock(const sHullMesh& mesh);
