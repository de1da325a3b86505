// The token encoding of the 1.x shader models and of vertex declarations, and the validated form of a token
// stream. Token streams come from files, so `ParseShader` checks every token, register index and count before
// anything reads them; the translator and the devices only ever see an `sShaderProgram`.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

// ---- instruction tokens
enum D3DSHADER_INSTRUCTION_OPCODE_TYPE : DWORD {
  D3DSIO_NOP = 0,
  D3DSIO_MOV,
  D3DSIO_ADD,
  D3DSIO_SUB,
  D3DSIO_MAD,
  D3DSIO_MUL,
  D3DSIO_RCP,
  D3DSIO_RSQ,
  D3DSIO_DP3,
  D3DSIO_DP4,
  D3DSIO_MIN,
  D3DSIO_MAX,
  D3DSIO_SLT,
  D3DSIO_SGE,
  D3DSIO_EXP,
  D3DSIO_LOG,
  D3DSIO_LIT,
  D3DSIO_DST,
  D3DSIO_LRP,
  D3DSIO_FRC,
  D3DSIO_M4x4,
  D3DSIO_M4x3,
  D3DSIO_M3x4,
  D3DSIO_M3x3,
  D3DSIO_M3x2,
  D3DSIO_TEXCOORD = 64,
  D3DSIO_TEXKILL,
  D3DSIO_TEX,
  D3DSIO_TEXBEM,
  D3DSIO_TEXBEML,
  D3DSIO_TEXREG2AR,
  D3DSIO_TEXREG2GB,
  D3DSIO_TEXM3x2PAD,
  D3DSIO_TEXM3x2TEX,
  D3DSIO_TEXM3x3PAD,
  D3DSIO_TEXM3x3TEX,
  D3DSIO_TEXM3x3DIFF,
  D3DSIO_TEXM3x3SPEC,
  D3DSIO_TEXM3x3VSPEC,
  D3DSIO_EXPP,
  D3DSIO_LOGP,
  D3DSIO_CND,
  D3DSIO_DEF,
  D3DSIO_TEXREG2RGB,
  D3DSIO_TEXDP3TEX,
  D3DSIO_TEXM3x2DEPTH,
  D3DSIO_TEXDP3,
  D3DSIO_TEXM3x3,
  D3DSIO_TEXDEPTH,
  D3DSIO_CMP,
  D3DSIO_BEM,
  D3DSIO_PHASE = 0xFFFD,
  D3DSIO_COMMENT = 0xFFFE,
  D3DSIO_END = 0xFFFF,
};
constexpr DWORD D3DSI_OPCODE_MASK = 0x0000FFFF;
constexpr DWORD D3DSI_COMMENTSIZE_SHIFT = 16;
constexpr DWORD D3DSI_COMMENTSIZE_MASK = 0x7FFF0000;
constexpr DWORD D3DSI_COISSUE = 0x40000000;
constexpr DWORD D3DSHADER_COMMENT(DWORD dwords) { return (dwords << D3DSI_COMMENTSIZE_SHIFT) | D3DSIO_COMMENT; }
constexpr DWORD D3DVS_END() { return 0x0000FFFF; }
constexpr DWORD D3DPS_END() { return 0x0000FFFF; }

// ---- parameter tokens (bit 31 always set)
constexpr DWORD D3DSP_REGNUM_MASK = 0x00000FFF;
constexpr DWORD D3DSP_WRITEMASK_0 = 0x00010000;
constexpr DWORD D3DSP_WRITEMASK_1 = 0x00020000;
constexpr DWORD D3DSP_WRITEMASK_2 = 0x00040000;
constexpr DWORD D3DSP_WRITEMASK_3 = 0x00080000;
constexpr DWORD D3DSP_WRITEMASK_ALL = 0x000F0000;
constexpr DWORD D3DSP_DSTMOD_SHIFT = 20;
constexpr DWORD D3DSP_DSTMOD_MASK = 0x00F00000;
constexpr DWORD D3DSPDM_SATURATE = 1u << D3DSP_DSTMOD_SHIFT;
constexpr DWORD D3DSP_DSTSHIFT_SHIFT = 24;
constexpr DWORD D3DSP_DSTSHIFT_MASK = 0x0F000000;
constexpr DWORD D3DSP_REGTYPE_SHIFT = 28;
constexpr DWORD D3DSP_REGTYPE_MASK = 0x70000000;
constexpr DWORD D3DSP_SWIZZLE_SHIFT = 16;
constexpr DWORD D3DSP_SWIZZLE_MASK = 0x00FF0000;
constexpr DWORD D3DSP_NOSWIZZLE = 0xE4u << D3DSP_SWIZZLE_SHIFT;
constexpr DWORD D3DSP_SRCMOD_SHIFT = 24;
constexpr DWORD D3DSP_SRCMOD_MASK = 0x0F000000;
constexpr DWORD D3DVS_ADDRESSMODE_SHIFT = 13;
constexpr DWORD D3DVS_ADDRMODE_RELATIVE = 1u << D3DVS_ADDRESSMODE_SHIFT;

enum D3DSHADER_PARAM_REGISTER_TYPE : DWORD {
  D3DSPR_TEMP = 0,
  D3DSPR_INPUT = 1,
  D3DSPR_CONST = 2,
  D3DSPR_ADDR = 3,
  D3DSPR_TEXTURE = 3,  // the pixel models' name for the same number
  D3DSPR_RASTOUT = 4,
  D3DSPR_ATTROUT = 5,
  D3DSPR_TEXCRDOUT = 6,
};
enum D3DVS_RASTOUT_OFFSETS : DWORD { D3DSRO_POSITION = 0, D3DSRO_FOG, D3DSRO_POINT_SIZE };

enum D3DSHADER_PARAM_SRCMOD_TYPE : DWORD {
  D3DSPSM_NONE = 0,
  D3DSPSM_NEG,
  D3DSPSM_BIAS,
  D3DSPSM_BIASNEG,
  D3DSPSM_SIGN,
  D3DSPSM_SIGNNEG,
  D3DSPSM_COMP,
  D3DSPSM_X2,
  D3DSPSM_X2NEG,
  D3DSPSM_DZ,
  D3DSPSM_DW,
};

// ---- vertex declaration tokens
enum D3DVSD_TOKENTYPE : DWORD {
  D3DVSD_TOKEN_NOP = 0,
  D3DVSD_TOKEN_STREAM,
  D3DVSD_TOKEN_STREAMDATA,
  D3DVSD_TOKEN_TESSELLATOR,
  D3DVSD_TOKEN_CONSTMEM,
  D3DVSD_TOKEN_EXT,
  D3DVSD_TOKEN_END = 7,
};
constexpr DWORD D3DVSD_TOKENTYPESHIFT = 29;
constexpr DWORD D3DVSDT_FLOAT1 = 0, D3DVSDT_FLOAT2 = 1, D3DVSDT_FLOAT3 = 2, D3DVSDT_FLOAT4 = 3, D3DVSDT_D3DCOLOR = 4,
                D3DVSDT_UBYTE4 = 5, D3DVSDT_SHORT2 = 6, D3DVSDT_SHORT4 = 7;
constexpr DWORD D3DVSDE_POSITION = 0, D3DVSDE_BLENDWEIGHT = 1, D3DVSDE_BLENDINDICES = 2, D3DVSDE_NORMAL = 3,
                D3DVSDE_PSIZE = 4, D3DVSDE_DIFFUSE = 5, D3DVSDE_SPECULAR = 6, D3DVSDE_TEXCOORD0 = 7;
constexpr DWORD D3DVSD_STREAM(DWORD stream) { return (D3DVSD_TOKEN_STREAM << D3DVSD_TOKENTYPESHIFT) | stream; }
constexpr DWORD D3DVSD_REG(DWORD reg, DWORD type) {
  return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | (type << 16) | reg;
}
constexpr DWORD D3DVSD_SKIP(DWORD dwords) {
  return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | 0x10000000u | (dwords << 16);
}
constexpr DWORD D3DVSD_CONST(DWORD address, DWORD count) {
  return (D3DVSD_TOKEN_CONSTMEM << D3DVSD_TOKENTYPESHIFT) | (count << 25) | address;
}
constexpr DWORD D3DVSD_END() { return 0xFFFFFFFF; }
constexpr DWORD D3DVSD_NOP() { return 0; }

namespace platform::d3d8 {

// Bounds of the models this device offers.
constexpr unsigned VsTempCount = 12, VsInputCount = 16, VsConstCount = 96, VsTexOutCount = 8;
constexpr unsigned PsConstCount = 8;
constexpr unsigned MaxShaderTokens = 1u << 16;  // a longer stream is refused, not scanned further
constexpr float MaxPixelShaderValue = 8.0f;

struct sShaderDst {
  DWORD type = 0, index = 0;
  DWORD mask = 0xF;  // bit 0 = x
  bool saturate = false;
  int shift = 0;  // -3 (/8) .. 3 (x8)
};
struct sShaderSrc {
  DWORD type = 0, index = 0;
  bool relative = false;  // c[a0.x + index]
  uint8_t swizzle[4] = {0, 1, 2, 3};
  DWORD modifier = D3DSPSM_NONE;
};
struct sShaderOp {
  DWORD opcode = D3DSIO_NOP;
  bool coissue = false;
  bool hasDst = false;
  sShaderDst dst;
  int srcCount = 0;
  sShaderSrc src[3];
  float literal[4] = {};  // def
  bool phase2 = false;    // ps.1.4: after the phase marker
};
struct sShaderProgram {
  DWORD version = 0;
  bool pixel = false;
  unsigned minor = 0;
  std::vector<sShaderOp> ops;
  size_t tokenCount = 0;  // including the end token
};

// Checks a token stream of at most `available` tokens and fills `out`. False with a reason in `error` for any
// stream this device would not run: unknown tokens, registers out of the model's range, a missing end.
// `failedToken` receives the position of the offending token.
bool ParseShader(const DWORD* tokens, size_t available, sShaderProgram* out, std::string* error,
                 size_t* failedToken = nullptr);

// The number of tokens up to and including the end token, or 0 when none lies within `available`. Callers that
// hold a file should check it against the file's size before handing the tokens to Create*Shader.
size_t ShaderTokenCount(const DWORD* tokens, size_t available);

}  // namespace platform::d3d8

namespace platform::d3d8 {

// One instruction of the models: its names and operand counts. `ps14Name` is the 1.4 spelling where it differs.
struct sShaderOpInfo {
  DWORD opcode;
  const char* name;
  const char* ps14Name;
  bool vs;
  unsigned psMinor;  // lowest pixel model minor version, or 0xFF when vertex-only
  bool hasDst;
  int srcCount;       // vertex and ps.1.1-1.3
  int ps14SrcCount;   // -1 when the instruction does not exist in ps.1.4
  int matrixRows;     // m4x4 .. m3x2: rows read from the second source
};
const sShaderOpInfo* ShaderOpInfo(DWORD opcode);
const sShaderOpInfo* ShaderOpInfoByName(const char* name, bool pixel, unsigned minor);
// The operand count of an instruction in a model, -1 when the model lacks it.
int ShaderSrcCount(const sShaderOpInfo& info, bool pixel, unsigned minor);

}  // namespace platform::d3d8
