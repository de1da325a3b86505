#include "Graphics_Engine/VertexFormat.h"

#include "platform/d3d8/D3D8Types.h"

namespace {

struct sVertexBit {
  u32 bit;
  u32 fvf;
  u32 bytes;
};

// Everything but the position part, which one bit replaces in turn.
constexpr sVertexBit VertexBits[] = {
    {VF_NORMAL, D3DFVF_NORMAL, 12},
    {VF_DIFFUSE, D3DFVF_DIFFUSE, 4},
    {VF_SPECULAR, D3DFVF_SPECULAR, 4},
    {VF_TEX1, 1u << D3DFVF_TEXCOUNT_SHIFT, 8},
    {VF_TEX2, 2u << D3DFVF_TEXCOUNT_SHIFT, 16},
    {VF_TEX3, 3u << D3DFVF_TEXCOUNT_SHIFT, 24},
    {VF_TEX4, 4u << D3DFVF_TEXCOUNT_SHIFT, 32},
    {VF_TEX5, 5u << D3DFVF_TEXCOUNT_SHIFT, 40},
    {VF_TEX6, 6u << D3DFVF_TEXCOUNT_SHIFT, 48},
    {VF_TEX7, 7u << D3DFVF_TEXCOUNT_SHIFT, 56},
    {VF_INDEX16, D3DFMT_INDEX16, 0},
    {VF_INDEX32, D3DFMT_INDEX32, 0},
};

}  // namespace

u32 ConvertVertexFormat(u32 bits) {
  u32 fvf = 0;
  if (bits & VF_BLEND4)
    fvf = D3DFVF_XYZB4;
  else if (bits & VF_TRANSFORMED)
    fvf = D3DFVF_XYZRHW;
  else if (bits & VF_POSITION)
    fvf = D3DFVF_XYZ;
  if (bits & VF_LASTBETA_UBYTE4) fvf |= D3DFVF_LASTBETA_UBYTE4;
  for (const sVertexBit& b : VertexBits)
    if (bits & b.bit) fvf |= b.fvf;
  return fvf;
}

u32 VertexFormatStride(u32 bits) {
  u32 stride = 0;
  // Four blend slots follow the position: three weights and a fourth that the packed indices may take. With the
  // packed indices it is the same 28 bytes, so the flag adds nothing on top of the blend slots.
  if (bits & VF_BLEND4)
    stride = 28;
  else if (bits & VF_TRANSFORMED)
    stride = 16;
  else if (bits & VF_POSITION)
    stride = 12;
  if ((bits & VF_LASTBETA_UBYTE4) && !(bits & VF_BLEND4)) stride += 4;
  for (const sVertexBit& b : VertexBits)
    if (bits & b.bit) stride += b.bytes;
  return stride;
}
