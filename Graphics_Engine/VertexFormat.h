// The renderer's own vertex-format bits: meshes, effects and the GUI describe their vertices and index widths with
// them, and the renderer turns them into the device's flexible vertex formats.
#pragma once
#include "kernel/Types.h"

constexpr u32 VF_POSITION = 0x0001;
constexpr u32 VF_NORMAL = 0x0002;
constexpr u32 VF_DIFFUSE = 0x0004;
constexpr u32 VF_SPECULAR = 0x0008;
constexpr u32 VF_TEX1 = 0x0010;
constexpr u32 VF_TEX2 = 0x0020;
constexpr u32 VF_TEX3 = 0x0040;
constexpr u32 VF_TEX4 = 0x0080;
constexpr u32 VF_TEX5 = 0x0100;
constexpr u32 VF_TEX6 = 0x0200;
constexpr u32 VF_TEX7 = 0x0400;
constexpr u32 VF_TRANSFORMED = 0x0800;
constexpr u32 VF_INDEX16 = 0x1000;
constexpr u32 VF_INDEX32 = 0x2000;
constexpr u32 VF_BLEND4 = 0x4000;
constexpr u32 VF_LASTBETA_UBYTE4 = 0x8000;

// The device's vertex format of the bits; index bits give the index format code (101, 102) in the low byte.
u32 ConvertVertexFormat(u32 bits);
// Bytes of one vertex of the bits.
u32 VertexFormatStride(u32 bits);
