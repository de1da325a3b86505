/*
 * Translates between vertex formats, declaration tokens and the element list the device reads.
 * ParseDeclaration walks a token list once, keeping a running vertex size that becomes each
 * element's byte offset, and fills the caller's result only after the end token.
 * DeclarationFromFvf goes the other way and emits tokens for a format code; D3DXDeclaratorFromFVF
 * puts that list into a fixed-size array. DeclareBlendIndicesAsColour edits an existing list in
 * place.
 */
#include "platform/d3d8/VertexDeclaration.h"

#include <cmath>
#include <cstring>

#include "platform/d3d8/D3DX8Shader.h"
#include "platform/d3d8/Fvf.h"
#include "platform/d3d8/ShaderTokens.h"

namespace platform::d3d8 {
namespace {

constexpr size_t MaxDeclarationTokens = 1024;
constexpr DWORD StreamTessellatorFlag = 0x10000000;

DWORD TokenType(DWORD token) { return token >> D3DVSD_TOKENTYPESHIFT; }

}  // namespace

UINT VertexElementSize(DWORD type) {
  // Indexed by the D3DVSDT code: FLOAT1 to FLOAT4, then D3DCOLOR, UBYTE4, SHORT2 and SHORT4.
  constexpr UINT sizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
  return type < 8 ? sizes[type] : 0;
}

bool ParseDeclaration(const DWORD* tokens, size_t available, sVertexDeclaration* out, std::string* error) {
  auto fail = [&](const char* reason) {
    if (error) *error = reason;
    return false;
  };
  if (!tokens) return fail("no declaration");
  sVertexDeclaration declaration;
  bool inStream = false;
  bool declared[VsInputCount] = {};
  size_t at = 0;
  for (;;) {
    if (at >= available || at >= MaxDeclarationTokens) return fail("declaration without its end token");
    const DWORD token = tokens[at++];
    // The end token is compared whole and before the type switch, so a malformed token of the same
    // type falls to the default case and fails.
    if (token == D3DVSD_END()) break;
    switch (TokenType(token)) {
      case D3DVSD_TOKEN_NOP:
        if (token != D3DVSD_NOP()) return fail("malformed nop token");
        break;
      case D3DVSD_TOKEN_STREAM:
        if (token & StreamTessellatorFlag) return fail("tessellator streams are not offered");
        if ((token & 0x0FFFFFFF) != 0) return fail("only stream 0 is offered");
        inStream = true;
        break;
      case D3DVSD_TOKEN_STREAMDATA: {
        if (!inStream) return fail("stream data before a stream token");
        if (token & 0x10000000) {  // skip
          const DWORD dwords = (token >> 16) & 0xF;
          if (token & 0x0000FFFF) return fail("malformed skip token");
          // A skip moves the offset without filling a register: 0x50030000 carries 3 in bits 16 to
          // 19 and adds 12 bytes.
          declaration.size += 4 * dwords;
          break;
        }
        const DWORD reg = token & 0x1F, type = (token >> 16) & 0xF;
        // Rejects stray bits between and above the two fields; the register may still read up to
        // 31 and the type up to 15, hence the checks that follow.
        if (token & 0x0FF0FFE0) return fail("malformed register token");
        if (reg >= VsInputCount) return fail("input register out of range");
        if (!VertexElementSize(type)) return fail("unknown element type");
        if (declared[reg]) return fail("input register declared twice");
        declared[reg] = true;
        // The offset is the size so far. FLOAT3, a skip of one DWORD and a D3DCOLOR put the colour
        // at 16 and end with a size of 20.
        declaration.elements.push_back({reg, type, declaration.size});
        declaration.size += VertexElementSize(type);
        break;
      }
      case D3DVSD_TOKEN_CONSTMEM: {
        const DWORD count = (token >> 25) & 0xF, address = token & 0x7F;
        if (token & 0x01FFFF80) return fail("malformed constant token");
        if (address >= VsConstCount || count > VsConstCount - address) return fail("constants out of range");
        // `at` has not passed `available` here, so the subtraction cannot wrap.
        if (available - at < size_t(count) * 4) return fail("constants run past the declaration");
        for (DWORD i = 0; i < count; ++i) {
          sDeclaredConstant constant;
          constant.reg = address + i;
          std::memcpy(constant.value, &tokens[at], sizeof constant.value);
          at += 4;
          for (float v : constant.value)
            if (!std::isfinite(v)) return fail("constant that is not finite");
          declaration.constants.push_back(constant);
        }
        break;
      }
      case D3DVSD_TOKEN_EXT: {
        const size_t count = (token >> 24) & 0x1F;
        if (available - at < count) return fail("extension runs past the declaration");
        at += count;
        break;
      }
      default:
        return fail("unknown declaration token");
    }
  }
  *out = std::move(declaration);
  return true;
}

bool DeclarationFromFvf(DWORD fvf, std::vector<DWORD>* tokens) {
  sFvfLayout layout;
  if (!FvfLayout(fvf, &layout) || !tokens) return false;
  std::vector<DWORD>& t = *tokens;
  t.clear();
  // ParseDeclaration takes offsets from token order, so these pushes have to follow the order of
  // the fields in a vertex of this format.
  t.push_back(D3DVSD_STREAM(0));
  t.push_back(D3DVSD_REG(D3DVSDE_POSITION, layout.positionCount == 4 ? D3DVSDT_FLOAT4 : D3DVSDT_FLOAT3));
  // The FLOATn type codes start at 0, so n floats are type n - 1: three weights give 2, FLOAT3.
  if (layout.weightCount > 0) t.push_back(D3DVSD_REG(D3DVSDE_BLENDWEIGHT, DWORD(layout.weightCount - 1)));
  if (layout.indicesOffset >= 0) t.push_back(D3DVSD_REG(D3DVSDE_BLENDINDICES, D3DVSDT_UBYTE4));
  if (layout.normalOffset >= 0) t.push_back(D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3));
  if (layout.pointSizeOffset >= 0) t.push_back(D3DVSD_REG(D3DVSDE_PSIZE, D3DVSDT_FLOAT1));
  if (layout.diffuseOffset >= 0) t.push_back(D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR));
  if (layout.specularOffset >= 0) t.push_back(D3DVSD_REG(D3DVSDE_SPECULAR, D3DVSDT_D3DCOLOR));
  for (int i = 0; i < layout.texCount; ++i)
    t.push_back(D3DVSD_REG(D3DVSDE_TEXCOORD0 + DWORD(i), DWORD(layout.texSize[i] - 1)));
  t.push_back(D3DVSD_END());
  return true;
}

bool DeclareBlendIndicesAsColour(DWORD* tokens, size_t count) {
  if (!tokens) return false;
  for (size_t i = 0; i < count && tokens[i] != D3DVSD_END(); ++i)
    if (tokens[i] == D3DVSD_REG(D3DVSDE_BLENDINDICES, D3DVSDT_UBYTE4)) {
      // Both types take 4 bytes, so later offsets and the vertex size stay as they were.
      tokens[i] = D3DVSD_REG(D3DVSDE_BLENDINDICES, D3DVSDT_D3DCOLOR);
      return true;
    }
  return false;
}

}  // namespace platform::d3d8

HRESULT D3DXDeclaratorFromFVF(DWORD fvf, DWORD declaration[MAX_FVF_DECL_SIZE]) {
  std::vector<DWORD> tokens;
  if (!declaration || !platform::d3d8::DeclarationFromFvf(fvf, &tokens) || tokens.size() > MAX_FVF_DECL_SIZE)
    return D3DERR_INVALIDCALL;
  std::memcpy(declaration, tokens.data(), tokens.size() * sizeof(DWORD));
  return D3D_OK;
}
