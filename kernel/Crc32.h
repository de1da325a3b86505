// The program's two CRC-32 functions over the standard reflected table (polynomial 0xEDB88320).
#pragma once
#include <cstddef>

#include "kernel/Types.h"

// The hash that variables, pack entries, textures, shaders and animations are found by: the table update with start
// value 0 and no final inversion, over the name with 'a'-'z' upper-cased (no other byte changes). "" gives 0.
u32 NameHash(const char* text);

// The standard CRC-32 (start 0xFFFFFFFF, final inversion); a null pointer gives 0.
u32 Crc32(const void* bytes, size_t n);
