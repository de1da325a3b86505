/*
 * Checks a 1.x token stream and decodes it into an sShaderProgram. Opcode facts sit in one table,
 * which also serves lookups by opcode or name, and register limits sit in one record per group of
 * models. The parser reads the version token first, because it picks the register record and the
 * operand counts, then walks the stream with a single cursor until the end token. The first broken
 * rule stops it with the position of the token last read, and the caller's program is written only
 * on success.
 */
#include "platform/d3d8/ShaderTokens.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace platform::d3d8 {
namespace {

constexpr unsigned NoPs = 0xFF;
// psMinor is the lowest pixel minor version with the instruction, and a count of -1 means the
// pixel models of that column lack it: texdepth has -1 and 0, so it exists in ps.1.4 only. def
// lists no sources because its four literals are read apart, and texkill's only register is
// decoded as a destination.
const sShaderOpInfo opTable[] = {
    // opcode, name, ps14Name, vs, psMinor, hasDst, srcCount, ps14SrcCount, matrixRows
    {D3DSIO_NOP, "nop", nullptr, true, 0, false, 0, 0, 0},
    {D3DSIO_MOV, "mov", nullptr, true, 0, true, 1, 1, 0},
    {D3DSIO_ADD, "add", nullptr, true, 0, true, 2, 2, 0},
    {D3DSIO_SUB, "sub", nullptr, true, 0, true, 2, 2, 0},
    {D3DSIO_MAD, "mad", nullptr, true, 0, true, 3, 3, 0},
    {D3DSIO_MUL, "mul", nullptr, true, 0, true, 2, 2, 0},
    {D3DSIO_RCP, "rcp", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_RSQ, "rsq", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_DP3, "dp3", nullptr, true, 0, true, 2, 2, 0},
    {D3DSIO_DP4, "dp4", nullptr, true, 2, true, 2, 2, 0},
    {D3DSIO_MIN, "min", nullptr, true, NoPs, true, 2, -1, 0},
    {D3DSIO_MAX, "max", nullptr, true, NoPs, true, 2, -1, 0},
    {D3DSIO_SLT, "slt", nullptr, true, NoPs, true, 2, -1, 0},
    {D3DSIO_SGE, "sge", nullptr, true, NoPs, true, 2, -1, 0},
    {D3DSIO_EXP, "exp", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_LOG, "log", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_LIT, "lit", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_DST, "dst", nullptr, true, NoPs, true, 2, -1, 0},
    {D3DSIO_LRP, "lrp", nullptr, false, 0, true, 3, 3, 0},
    {D3DSIO_FRC, "frc", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_M4x4, "m4x4", nullptr, true, NoPs, true, 2, -1, 4},
    {D3DSIO_M4x3, "m4x3", nullptr, true, NoPs, true, 2, -1, 3},
    {D3DSIO_M3x4, "m3x4", nullptr, true, NoPs, true, 2, -1, 4},
    {D3DSIO_M3x3, "m3x3", nullptr, true, NoPs, true, 2, -1, 3},
    {D3DSIO_M3x2, "m3x2", nullptr, true, NoPs, true, 2, -1, 2},
    {D3DSIO_TEXCOORD, "texcoord", "texcrd", false, 0, true, 0, 1, 0},
    {D3DSIO_TEXKILL, "texkill", nullptr, false, 0, true, 0, 0, 0},
    {D3DSIO_TEX, "tex", "texld", false, 0, true, 0, 1, 0},
    {D3DSIO_TEXBEM, "texbem", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXBEML, "texbeml", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXREG2AR, "texreg2ar", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXREG2GB, "texreg2gb", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXM3x2PAD, "texm3x2pad", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXM3x2TEX, "texm3x2tex", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXM3x3PAD, "texm3x3pad", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXM3x3TEX, "texm3x3tex", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXM3x3DIFF, "texm3x3diff", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_TEXM3x3SPEC, "texm3x3spec", nullptr, false, 0, true, 2, -1, 0},
    {D3DSIO_TEXM3x3VSPEC, "texm3x3vspec", nullptr, false, 0, true, 1, -1, 0},
    {D3DSIO_EXPP, "expp", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_LOGP, "logp", nullptr, true, NoPs, true, 1, -1, 0},
    {D3DSIO_CND, "cnd", nullptr, false, 0, true, 3, 3, 0},
    {D3DSIO_DEF, "def", nullptr, true, 0, true, 0, 0, 0},
    {D3DSIO_TEXREG2RGB, "texreg2rgb", nullptr, false, 2, true, 1, -1, 0},
    {D3DSIO_TEXDP3TEX, "texdp3tex", nullptr, false, 2, true, 1, -1, 0},
    {D3DSIO_TEXM3x2DEPTH, "texm3x2depth", nullptr, false, 3, true, 1, -1, 0},
    {D3DSIO_TEXDP3, "texdp3", nullptr, false, 2, true, 1, -1, 0},
    {D3DSIO_TEXM3x3, "texm3x3", nullptr, false, 2, true, 1, -1, 0},
    {D3DSIO_TEXDEPTH, "texdepth", nullptr, false, 4, true, -1, 0, 0},
    {D3DSIO_CMP, "cmp", nullptr, false, 2, true, 3, 3, 0},
    {D3DSIO_BEM, "bem", nullptr, false, 4, true, -1, 2, 0},
    {D3DSIO_PHASE, "phase", nullptr, false, 4, false, -1, 0, 0},
};

// Register files a model offers, as counts per register type (0: not offered).
struct sRegisterFile {
  // Indexed by the D3DSPR register type. Slot 3 is a0 in a vertex shader and t# in a pixel shader,
  // as D3DSPR_ADDR and D3DSPR_TEXTURE are the same number.
  unsigned read[7];
  unsigned write[7];
};
// vs.1.x: r, v, c, (a0), -, -, -  /  writes r, -, -, a0, oPos/oFog/oPts, oD0-1, oT0-7
constexpr sRegisterFile vsFile = {{VsTempCount, VsInputCount, VsConstCount, 0, 0, 0, 0},
                                  {VsTempCount, 0, 0, 1, 3, 2, VsTexOutCount}};
constexpr sRegisterFile ps13File = {{2, 2, PsConstCount, 4, 0, 0, 0}, {2, 0, 0, 4, 0, 0, 0}};
// Here t# can be read but not written, so results go to the r registers.
constexpr sRegisterFile ps14File = {{6, 2, PsConstCount, 6, 0, 0, 0}, {6, 0, 0, 0, 0, 0, 0}};

class cParser {
 public:
  cParser(const DWORD* tokens, size_t available, std::string* error, size_t* failedToken)
      : tokens(tokens), available(available), error(error), failedToken(failedToken) {}

  bool Run(sShaderProgram* out) {
    if (!tokens || available == 0) return Fail("no tokens");
    const DWORD version = tokens[0];
    // The high word names the kind and the low bytes the version: 0xFFFE0101 is vs.1.1, 0xFFFF0104
    // is ps.1.4.
    const DWORD kind = version >> 16;
    const unsigned major = (version >> 8) & 0xFF, minor = version & 0xFF;
    if ((kind != 0xFFFE && kind != 0xFFFF) || major != 1) return Fail("unknown version token 0x%08X", version);
    program.pixel = kind == 0xFFFF;
    if ((program.pixel && minor > 4) || (!program.pixel && minor > 1)) return Fail("unsupported version %u.%u", major, minor);
    program.version = version;
    program.minor = minor;
    file = !program.pixel ? &vsFile : minor == 4 ? &ps14File : &ps13File;
    at = 1;
    bool phase2 = false, sawPhase = false;
    for (;;) {
      // `available` may be a mere upper limit when the caller does not know the real length, so
      // this test ends the walk if no end token turns up.
      if (at >= available || at >= MaxShaderTokens) return Fail("no end token");
      const DWORD token = tokens[at++];
      const DWORD opcode = token & D3DSI_OPCODE_MASK;
      if (opcode == D3DSIO_END) {
        if (token != D3DVS_END()) return Fail("malformed end token 0x%08X", token);
        break;
      }
      // Handled before the reserved-bit test, since a comment keeps its length in bits that test
      // refuses. `at` is at most `available` here, so the subtraction cannot wrap.
      if (opcode == D3DSIO_COMMENT) {
        if (token & 0x80000000u) return Fail("malformed comment token");
        const size_t length = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
        if (length > available - at) return Fail("comment runs past the stream");
        at += length;
        continue;
      }
      const sShaderOpInfo* info = ShaderOpInfo(opcode);
      if (!info) return Fail("unknown opcode %u", opcode);
      const int srcCount = ShaderSrcCount(*info, program.pixel, minor);
      if (srcCount < 0) return Fail("%s is not part of this shader model", info->name);
      const bool coissue = (token & D3DSI_COISSUE) != 0;
      if (token & ~(D3DSI_OPCODE_MASK | D3DSI_COISSUE)) return Fail("reserved bits set in instruction 0x%08X", token);
      // Co-issue joins an instruction to the one before it, so it needs a pixel shader and an
      // earlier instruction.
      if (coissue && (!program.pixel || program.ops.empty())) return Fail("misplaced co-issue");
      // The marker leaves no entry in `ops`; the instructions after it carry phase2 instead.
      // Models other than ps.1.4 were already turned away by their source count of -1.
      if (opcode == D3DSIO_PHASE) {
        if (sawPhase) return Fail("second phase marker");
        sawPhase = phase2 = true;
        continue;
      }
      sShaderOp op;
      op.opcode = opcode;
      op.coissue = coissue;
      op.phase2 = phase2;
      op.hasDst = info->hasDst;
      op.srcCount = srcCount;
      if (op.hasDst && !Dst(op, *info)) return false;
      if (opcode == D3DSIO_DEF) {
        // Literals are raw float bits without the parameter marker, so they are read directly and
        // not through Next.
        if (available - at < 4) return Fail("def runs past the stream");
        for (float& value : op.literal) {
          std::memcpy(&value, &tokens[at++], 4);
          if (!std::isfinite(value)) return Fail("def with a value that is not finite");
        }
      }
      for (int i = 0; i < srcCount; ++i)
        if (!Src(op.src[i], *info, i)) return false;
      program.ops.push_back(op);
      if (program.ops.size() > MaxShaderTokens) return Fail("too many instructions");
    }
    program.tokenCount = at;
    *out = std::move(program);
    return true;
  }

 private:
  // The position is that of the token last read, or 0 before any. The assembler uses it to find
  // the text line and strips the "token N: " prefix. `error` and `failedToken` may each be null.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (error) {
      char text[160];
      va_list args;
      va_start(args, format);
      std::vsnprintf(text, sizeof text, format, args);
      va_end(args);
      char where[40];
      std::snprintf(where, sizeof where, "token %zu: ", at ? at - 1 : 0);
      *error = std::string(where) + text;
    }
    if (failedToken) *failedToken = at ? at - 1 : 0;
    return false;
  }

  bool Next(DWORD* token) {
    if (at >= available) return Fail("instruction runs past the stream");
    *token = tokens[at++];
    // Parameter tokens have the top bit set, instruction tokens do not. An instruction short of an
    // operand therefore fails here instead of swallowing what follows, be it another instruction
    // or the end token 0x0000FFFF.
    if (!(*token & 0x80000000u)) return Fail("parameter token without its marker bit");
    return true;
  }

  bool Dst(sShaderOp& op, const sShaderOpInfo& info) {
    DWORD token = 0;
    if (!Next(&token)) return false;
    sShaderDst& d = op.dst;
    d.type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
    d.index = token & D3DSP_REGNUM_MASK;
    d.mask = (token & D3DSP_WRITEMASK_ALL) >> 16;
    const DWORD mod = (token & D3DSP_DSTMOD_MASK) >> D3DSP_DSTMOD_SHIFT;
    const DWORD shift = (token & D3DSP_DSTSHIFT_MASK) >> D3DSP_DSTSHIFT_SHIFT;
    if (token & 0x0000F000u) return Fail("reserved bits set in destination");
    if (d.mask == 0) return Fail("empty write mask");
    if (mod > 1) return Fail("unknown result modifier %u", mod);
    d.saturate = mod == 1;
    // Four-bit two's complement: 0 to 3 stay as they are, 0xD to 0xF become -3 to -1 (0xF - 16 =
    // -1), and the values between are refused.
    if (shift <= 3)
      d.shift = int(shift);
    else if (shift >= 0xD)
      d.shift = int(shift) - 16;
    else
      return Fail("unknown result shift %u", shift);
    if (!program.pixel && (d.saturate || d.shift)) return Fail("result modifiers in a vertex shader");
    // Must come before the write-limit test: constants have a write count of 0, so that test would
    // refuse each def.
    if (op.opcode == D3DSIO_DEF) {
      const unsigned count = program.pixel ? PsConstCount : VsConstCount;
      if (d.type != D3DSPR_CONST || d.index >= count) return Fail("def of a register other than a constant");
      return true;
    }
    // The type is bounded first because it indexes a seven-entry array.
    if (d.type > D3DSPR_TEXCRDOUT || d.index >= file->write[d.type])
      return Fail("destination register %u of type %u out of range", d.index, d.type);
    // Opcodes from D3DSIO_TEXCOORD up count as texture instructions except the ones listed. expp
    // and logp lie in the same range but exist in vertex shaders only, and the test below looks at
    // pixel shaders.
    const bool texOp = op.opcode >= D3DSIO_TEXCOORD && op.opcode != D3DSIO_CND && op.opcode != D3DSIO_CMP &&
                       op.opcode != D3DSIO_BEM && op.opcode != D3DSIO_DEF;
    if (program.pixel && program.minor < 4 && texOp && d.type != D3DSPR_TEXTURE)
      return Fail("texture instruction writing a register other than t#");
    if (!program.pixel && d.type == D3DSPR_ADDR && (op.opcode != D3DSIO_MOV || d.index != 0 || d.mask != 1))
      return Fail("a0 is written by mov a0.x alone");
    // Mask 0xF is let through beside .x because a register written without a mask, as in "mov
    // oFog, r0", assembles to 0xF.
    if (!program.pixel && d.type == D3DSPR_RASTOUT && d.index != D3DSRO_POSITION && d.mask != 1 && d.mask != 0xF)
      return Fail("oFog and oPts are scalar");
    return true;
  }

  bool Src(sShaderSrc& s, const sShaderOpInfo& info, int position) {
    DWORD token = 0;
    if (!Next(&token)) return false;
    s.type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
    s.index = token & D3DSP_REGNUM_MASK;
    s.relative = (token & D3DVS_ADDRMODE_RELATIVE) != 0;
    s.modifier = (token & D3DSP_SRCMOD_MASK) >> D3DSP_SRCMOD_SHIFT;
    const DWORD swizzle = (token & D3DSP_SWIZZLE_MASK) >> D3DSP_SWIZZLE_SHIFT;
    for (int i = 0; i < 4; ++i) s.swizzle[i] = uint8_t((swizzle >> (2 * i)) & 3);
    // Bit 13 is left out of this mask because it is the relative-addressing flag read above.
    if (token & 0x0000D000u) return Fail("reserved bits set in source");
    if (s.type > D3DSPR_TEXCRDOUT || !file->read[s.type])
      return Fail("source register type %u not readable", s.type);
    // The matrix macros read consecutive registers from their second source.
    const unsigned rows = position == 1 && info.matrixRows ? unsigned(info.matrixRows) : 1;
    // The index is tested first so that the subtraction cannot wrap. In a file of 96 constants, a
    // four-row macro may start at c92 (96 - 92 = 4) but not at c93 (3 left).
    if (s.index >= file->read[s.type] || file->read[s.type] - s.index < rows)
      return Fail("source register %u of type %u out of range", s.index, s.type);
    // Only the base index has been range-checked; what a0 adds is known when the shader runs.
    if (s.relative && (program.pixel || s.type != D3DSPR_CONST)) return Fail("relative addressing outside vs constants");
    // These tests rely on the numeric order of the D3DSPSM codes: none and negate come first, and
    // the codes from D3DSPSM_X2 on come last.
    if (!program.pixel && s.modifier > D3DSPSM_NEG) return Fail("source modifier %u in a vertex shader", s.modifier);
    if (program.pixel && s.modifier > D3DSPSM_DW) return Fail("unknown source modifier %u", s.modifier);
    if (program.pixel && program.minor < 4 && s.modifier >= D3DSPSM_X2) return Fail("source modifier needs ps.1.4");
    return true;
  }

  const DWORD* tokens;
  size_t available;
  std::string* error;
  size_t* failedToken;
  size_t at = 0;
  const sRegisterFile* file = &vsFile;
  sShaderProgram program;
};

}  // namespace

const sShaderOpInfo* ShaderOpInfo(DWORD opcode) {
  for (const sShaderOpInfo& info : opTable)
    if (info.opcode == opcode) return &info;
  return nullptr;
}

// Returns -1 when the model does not offer the instruction. D3DSIO_TEX gives 0 in ps.1.1 and 1 in
// ps.1.4, where the coordinates are an operand of their own.
int ShaderSrcCount(const sShaderOpInfo& info, bool pixel, unsigned minor) {
  if (!pixel) return info.vs ? info.srcCount : -1;
  if (info.psMinor == NoPs || minor < info.psMinor) return -1;
  return minor == 4 ? info.ps14SrcCount : info.srcCount;
}

// Matching is case-sensitive and uses the model's spelling: ps.1.4 finds "texld" and not "tex",
// earlier pixel models the reverse. Null means unknown or not offered.
const sShaderOpInfo* ShaderOpInfoByName(const char* name, bool pixel, unsigned minor) {
  for (const sShaderOpInfo& info : opTable) {
    const char* spelled = pixel && minor == 4 && info.ps14Name ? info.ps14Name : info.name;
    if (std::strcmp(spelled, name) == 0 && ShaderSrcCount(info, pixel, minor) >= 0) return &info;
  }
  return nullptr;
}

bool ParseShader(const DWORD* tokens, size_t available, sShaderProgram* out, std::string* error,
                 size_t* failedToken) {
  return cParser(tokens, available, error, failedToken).Run(out);
}

// Runs the full parse, so 0 means a refused stream. The count includes the version and end tokens.
size_t ShaderTokenCount(const DWORD* tokens, size_t available) {
  sShaderProgram program;
  return ParseShader(tokens, available, &program, nullptr) ? program.tokenCount : 0;
}

}  // namespace platform::d3d8
