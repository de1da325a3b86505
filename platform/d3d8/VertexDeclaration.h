// Vertex declarations: the token list that ties stream data to vertex-shader input registers, made from a vertex
// format code or read (and checked) from a caller's tokens.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

namespace platform::d3d8 {

struct sVertexElement {
  DWORD reg = 0;   // input register v#
  DWORD type = 0;  // D3DVSDT_*
  UINT offset = 0;
};
struct sDeclaredConstant {
  DWORD reg = 0;
  float value[4] = {};
};
struct sVertexDeclaration {
  std::vector<sVertexElement> elements;  // stream 0, in declaration order
  std::vector<sDeclaredConstant> constants;
  UINT size = 0;  // bytes of a vertex the declaration covers
};

UINT VertexElementSize(DWORD type);  // 0 for an unknown type
// Reads at most `available` tokens up to the end token. False with a reason for anything the device cannot feed:
// streams other than 0, tessellation, unknown types, a register declared twice, non-finite constants.
bool ParseDeclaration(const DWORD* tokens, size_t available, sVertexDeclaration* out, std::string* error);

// The declaration of a vertex format, as the helper library writes it; false for a format it cannot express.
bool DeclarationFromFvf(DWORD fvf, std::vector<DWORD>* tokens);

// Blend indices declared as UBYTE4 are re-declared as D3DCOLOR: the bytes then arrive normalised and in colour
// order (x = byte 2, y = byte 1, z = byte 0, w = byte 3). True when a token was changed.
bool DeclareBlendIndicesAsColour(DWORD* tokens, size_t count);

}  // namespace platform::d3d8
