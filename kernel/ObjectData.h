// The static object request: a hull block placed by a world matrix. Meshes send it to the physics, which creates
// the static body from it.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

struct sObjectData {
  u32 id = 0;  // the low 16 bits are used
  u32 gameId = 0;
  cVector position{0, 0, 0};
  const cMatrix* matrix = nullptr;
  const void* block = nullptr;  // the hull block and its size in bytes
  int blockSize = 0;
  void* argument = nullptr;     // handed to the hull reader, not read
  float scale = 1.0f;
  u8 hasBody = 0;
};
