/*
 * Turns a parsed 1.x shader program into GLSL 3.30 source by joining strings. `CheckTranslatable`
 * comes first, because the generators emit code without repeating its checks. `VertexShaderGlsl`
 * and `PixelShaderGlsl` then each declare their inputs, outputs and constants, start `main` with
 * default register values, paste in the translated instructions and finish with the fixed steps of
 * their stage. Each instruction becomes a vec4 temporary built by `Expression`, then a masked
 * assignment built by `Write`. The two stages meet through `vDiffuse`, `vSpecular`, `vStage0` to
 * `vStage7` and `vFog`, so those declarations must stay in step.
 */
#include "platform/d3d8/ShaderTranslator.h"

#include <cstdio>

namespace platform::d3d8 {
namespace {

std::string Num(unsigned n) { return std::to_string(n); }

// Nine significant digits are enough to bring a float back exactly. A whole number prints without
// a point, so 1 becomes "1.0" to stay a float literal in GLSL; "1e+10" already reads as one and is
// left alone.
std::string Float(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(value));
  std::string s = text;
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

const char* const componentNames = "xyzw";

// Helpers shared by both stages; the D3D rules for zero and negative inputs.
const char* const vertexHelpers =
    "const float INF = uintBitsToFloat(0x7F800000u);\n"
    "float rcp1(float x) { return x == 0.0 ? INF : (x == 1.0 ? 1.0 : 1.0 / x); }\n"
    "float rsq1(float x) { float a = abs(x); return a == 0.0 ? INF : (a == 1.0 ? 1.0 : inversesqrt(a)); }\n"
    "float log1(float x) { float a = abs(x); return a == 0.0 ? -INF : log2(a); }\n"
    "vec4 expp1(float w) { float f = floor(w); return vec4(exp2(f), w - f, exp2(w), 1.0); }\n"
    "vec4 logp1(float x) {\n"
    "  float a = abs(x);\n"
    "  if (a == 0.0) return vec4(-INF, 1.0, -INF, 1.0);\n"
    "  float e = floor(log2(a));\n"
    "  return vec4(e, a / exp2(e), log2(a), 1.0);\n"
    "}\n"
    "vec4 lit1(vec4 s) {\n"
    "  vec4 d = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "  float p = clamp(s.w, -128.0, 128.0);\n"
    "  if (s.x > 0.0) { d.y = s.x; if (s.y > 0.0) d.z = pow(s.y, p); }\n"
    "  return d;\n"
    "}\n"
    "vec4 cr(int i) { return i >= 0 && i < 96 ? C[i] : vec4(0.0); }\n";

class cTranslator {
 public:
  cTranslator(const sShaderProgram& program) : program(program), pixel(program.pixel) {}

  // Stops at the first instruction that cannot be translated and names it in `error`, which may be
  // null.
  bool Check(std::string* error) {
    for (const sShaderOp& op : program.ops) {
      // The last row of a texture matrix reads the rows before it from the registers below its own.
      const DWORD rowsBefore = op.opcode == D3DSIO_TEXM3x2TEX ? 1
                               : op.opcode == D3DSIO_TEXM3x3TEX || op.opcode == D3DSIO_TEXM3x3 ? 2
                                                                                                : 0;
      // `Expression` subtracts 1 or 2 from this unsigned index to name the earlier rows, so a
      // smaller one would wrap around. A texm3x3tex into t2 reads t0 and t1 and passes; into t1 it
      // is refused.
      if (op.dst.index < rowsBefore) {
        if (error) *error = "texture matrix without room for its earlier rows";
        return false;
      }
      if (Supported(op.opcode)) continue;
      if (error) {
        const sShaderOpInfo* info = ShaderOpInfo(op.opcode);
        *error = std::string(info ? info->name : "?") + " is not offered by this device";
      }
      return false;
    }
    return true;
  }

  // Temporaries are named after the instruction's position, so e0, e1 and so on cannot clash
  // within `main`. Even an instruction that writes nothing gets one, which is how texkill takes
  // effect.
  std::string Body() {
    std::string s;
    for (size_t i = 0; i < program.ops.size();) {
      // A co-issued pair reads its sources before either half writes.
      size_t end = i + 1;
      while (end < program.ops.size() && program.ops[end].coissue) ++end;
      // All expressions of a group come out before any write. This also lets a single instruction
      // use its destination as a source, as in m4x4 r0, r0, c0, where every row must see the old
      // r0.
      for (size_t k = i; k < end; ++k) s += "  vec4 e" + Num(unsigned(k)) + " = " + Expression(program.ops[k]) + ";\n";
      for (size_t k = i; k < end; ++k) s += Write(program.ops[k], "e" + Num(unsigned(k)));
      i = end;
    }
    return s;
  }

  // `Constants` and `ConstantSetup` both branch on this and must agree: either C is a macro for
  // the uniform, or it is a writable array that needs filling.
  bool HasDefs() const {
    for (const sShaderOp& op : program.ops)
      if (op.opcode == D3DSIO_DEF) return true;
    return false;
  }

  // The uniform block of constants, seen as C[]; def'd registers override it in a local copy.
  std::string Constants(const char* uniform, unsigned count) {
    std::string s = "uniform vec4 " + std::string(uniform) + "[" + Num(count) + "];\n";
    // Without defs nothing writes to C, so the macro avoids copying the whole array on every run
    // of the shader.
    if (!HasDefs()) return s + "#define C " + uniform + "\n";
    return s + "vec4 C[" + Num(count) + "];\n";
  }
  std::string ConstantSetup(const char* uniform, unsigned count) {
    if (!HasDefs()) return "";
    // The copy has to precede the def lines or it would overwrite them. Defs therefore hold from
    // the start of `main`, wherever they stand in the program, and the last of two defs for one
    // register wins.
    std::string s = "  for (int i = 0; i < " + Num(count) + "; ++i) C[i] = " + uniform + "[i];\n";
    for (const sShaderOp& op : program.ops)
      if (op.opcode == D3DSIO_DEF)
        s += "  C[" + Num(op.dst.index) + "] = vec4(" + Float(op.literal[0]) + ", " + Float(op.literal[1]) + ", " +
             Float(op.literal[2]) + ", " + Float(op.literal[3]) + ");\n";
    return s;
  }

  // Read by `Sample`, so the pixel generator sets it before it calls `Body`. The vertex path
  // leaves it at its default.
  sPixelShaderKey key;

 private:
  // `Expression` gives vec4(0.0) for an opcode it has no case for, so an instruction without a
  // translation must be listed here to be refused instead of silently yielding zeros.
  bool Supported(DWORD opcode) const {
    switch (opcode) {
      case D3DSIO_TEXBEM: case D3DSIO_TEXBEML: case D3DSIO_TEXM3x3DIFF: case D3DSIO_TEXM3x3SPEC:
      case D3DSIO_TEXM3x3VSPEC: case D3DSIO_TEXM3x2DEPTH: case D3DSIO_TEXDEPTH: case D3DSIO_BEM:
        return false;
      default:
        return true;
    }
  }

  std::string RegisterName(DWORD type, DWORD index) const {
    switch (type) {
      case D3DSPR_TEMP: return "r" + Num(index);
      case D3DSPR_INPUT: return "v" + Num(index);
      case D3DSPR_CONST: return "C[" + Num(index) + "]";
      // Address and texture registers share type number 3; only the stage tells them apart.
      case D3DSPR_TEXTURE: return pixel ? "t" + Num(index) : "a0";
      case D3DSPR_RASTOUT: return index == D3DSRO_POSITION ? "oPos" : index == D3DSRO_FOG ? "oFog" : "oPts";
      case D3DSPR_ATTROUT: return "oD" + Num(index);
      case D3DSPR_TEXCRDOUT: return "oT" + Num(index);
      default: return "r0";
    }
  }

  // A source with its swizzle and modifier; `row` steps the register for the matrix macros.
  std::string Source(const sShaderSrc& src, unsigned row = 0) const {
    // Relative reads go through `cr`, which yields zeros outside c0 to c95. For c[a0.x + 5] at row
    // 2 the text is "cr(a0 + 7)".
    std::string base = src.relative ? "cr(a0 + " + Num(src.index + row) + ")" : RegisterName(src.type, src.index + row);
    const uint8_t* sw = src.swizzle;
    if (!(sw[0] == 0 && sw[1] == 1 && sw[2] == 2 && sw[3] == 3)) {
      base += '.';
      for (int i = 0; i < 4; ++i) base += componentNames[sw[i]];
    }
    // The modifier applies after the swizzle. Each modified form is wrapped in parentheses so that
    // callers can append ".xyz" or put an operator beside it without changing the meaning.
    switch (src.modifier) {
      case D3DSPSM_NEG: return "(-" + base + ")";
      case D3DSPSM_BIAS: return "(" + base + " - 0.5)";
      case D3DSPSM_BIASNEG: return "(0.5 - " + base + ")";
      case D3DSPSM_SIGN: return "(2.0 * " + base + " - 1.0)";
      case D3DSPSM_SIGNNEG: return "(1.0 - 2.0 * " + base + ")";
      case D3DSPSM_COMP: return "(1.0 - " + base + ")";
      case D3DSPSM_X2: return "(2.0 * " + base + ")";
      case D3DSPSM_X2NEG: return "(-2.0 * " + base + ")";
      default: return base;
    }
  }
  // Scalar instructions take the last component of the swizzled source (all four agree for a replicate swizzle).
  std::string Scalar(const sShaderSrc& src) const { return Source(src) + ".w"; }

  // The texture coordinates an instruction reads: ps.1.4 names them, the earlier models use the stage's set.
  std::string Coordinates(const sShaderSrc& src) const {
    const std::string base = "vStage" + Num(src.index);
    // The projection divides x and y only and keeps z and w: (2, 4, 2, 1) with the z divide
    // becomes (1, 2, 2, 1).
    if (src.modifier == D3DSPSM_DZ) return "vec4(" + base + ".xy / " + base + ".z, " + base + ".zw)";
    if (src.modifier == D3DSPSM_DW) return "vec4(" + base + ".xy / " + base + ".w, " + base + ".zw)";
    return base;
  }

  // A stage with no sampler in the key reads as opaque black. It must not name a texture uniform,
  // because `PixelShaderGlsl` declares none for it.
  std::string Sample(unsigned stage, const std::string& coords) const {
    const uint8_t sampler = stage < PsStageCount ? key.sampler[stage] : 0;
    if (sampler == 1) return "texture(uTexture" + Num(stage) + ", (" + coords + ").xy)";
    if (sampler == 2) return "texture(uTexture" + Num(stage) + ", (" + coords + ").xyz)";
    return "vec4(0.0, 0.0, 0.0, 1.0)";
  }

  std::string Matrix(const sShaderOp& op, unsigned columns, unsigned rows) const {
    const std::string v = Source(op.src[0]);
    std::string out = "vec4(";
    for (unsigned r = 0; r < 4; ++r) {
      if (r) out += ", ";
      // Rows the macro lacks are filled with zero only to complete the vec4; `Write` masks them
      // off, so m4x3 leaves the destination's w untouched.
      if (r >= rows) {
        out += "0.0";
        continue;
      }
      const std::string row = Source(op.src[1], r);
      out += columns == 4 ? "dot(" + v + ", " + row + ")" : "dot((" + v + ").xyz, (" + row + ").xyz)";
    }
    return out + ")";
  }

  std::string Expression(const sShaderOp& op) {
    const sShaderSrc* s = op.src;
    auto src = [&](int i) { return Source(s[i]); };
    switch (op.opcode) {
      case D3DSIO_MOV: return src(0);
      case D3DSIO_ADD: return src(0) + " + " + src(1);
      case D3DSIO_SUB: return src(0) + " - " + src(1);
      case D3DSIO_MAD: return src(0) + " * " + src(1) + " + " + src(2);
      case D3DSIO_MUL: return src(0) + " * " + src(1);
      case D3DSIO_RCP: return "vec4(rcp1(" + Scalar(s[0]) + "))";
      case D3DSIO_RSQ: return "vec4(rsq1(" + Scalar(s[0]) + "))";
      case D3DSIO_DP3: return "vec4(dot((" + src(0) + ").xyz, (" + src(1) + ").xyz))";
      case D3DSIO_DP4: return "vec4(dot(" + src(0) + ", " + src(1) + "))";
      case D3DSIO_MIN: return "min(" + src(0) + ", " + src(1) + ")";
      case D3DSIO_MAX: return "max(" + src(0) + ", " + src(1) + ")";
      case D3DSIO_SLT: return "vec4(lessThan(" + src(0) + ", " + src(1) + "))";
      case D3DSIO_SGE: return "vec4(greaterThanEqual(" + src(0) + ", " + src(1) + "))";
      case D3DSIO_EXP: return "vec4(exp2(" + Scalar(s[0]) + "))";
      case D3DSIO_LOG: return "vec4(log1(" + Scalar(s[0]) + "))";
      case D3DSIO_EXPP: return "expp1(" + Scalar(s[0]) + ")";
      case D3DSIO_LOGP: return "logp1(" + Scalar(s[0]) + ")";
      case D3DSIO_LIT: return "lit1(" + src(0) + ")";
      case D3DSIO_DST: return "vec4(1.0, (" + src(0) + ").y * (" + src(1) + ").y, (" + src(0) + ").z, (" + src(1) + ").w)";
      case D3DSIO_FRC: return "fract(" + src(0) + ")";
      // GLSL's `mix` takes the weight last and returns its first argument at weight 0, hence the
      // reversed sources. With src0 = 0.25, src1 = 8 and src2 = 4 the result is 5.
      case D3DSIO_LRP: return "mix(" + src(2) + ", " + src(1) + ", " + src(0) + ")";
      case D3DSIO_M4x4: return Matrix(op, 4, 4);
      case D3DSIO_M4x3: return Matrix(op, 4, 3);
      case D3DSIO_M3x4: return Matrix(op, 3, 4);
      case D3DSIO_M3x3: return Matrix(op, 3, 3);
      case D3DSIO_M3x2: return Matrix(op, 3, 2);
      case D3DSIO_CND:
        // Before 1.4 the condition is r0.a alone.
        if (program.minor < 4) return "mix(" + src(2) + ", " + src(1) + ", greaterThan(vec4(" + Scalar(s[0]) + "), vec4(0.5)))";
        return "mix(" + src(2) + ", " + src(1) + ", greaterThan(" + src(0) + ", vec4(0.5)))";
      // With a boolean vector `mix` selects per component and does not blend. Zero counts as true
      // here and picks src1, whereas cnd is strict and picks src2 at exactly 0.5.
      case D3DSIO_CMP: return "mix(" + src(2) + ", " + src(1) + ", greaterThanEqual(" + src(0) + ", vec4(0.0)))";
      case D3DSIO_TEX:
        // Before 1.4 the destination number chooses both the texture and the coordinate set. In
        // 1.4 it chooses only the texture, and the source may be a temporary register, which gives
        // a dependent read.
        if (program.minor < 4) return Sample(op.dst.index, "vStage" + Num(op.dst.index));
        return Sample(op.dst.index, s[0].type == D3DSPR_TEXTURE ? Coordinates(s[0]) : Source(s[0]));
      case D3DSIO_TEXCOORD:
        if (program.minor < 4) return "vec4(clamp(vStage" + Num(op.dst.index) + ".xyz, 0.0, 1.0), 1.0)";
        return Coordinates(s[0]);
      // The tested register arrives as the destination. The discard happens while the temporary is
      // being initialised, and `Write` then emits no assignment.
      case D3DSIO_TEXKILL: {
        const std::string value = op.dst.type == D3DSPR_TEXTURE ? "vStage" + Num(op.dst.index) : "r" + Num(op.dst.index);
        return "kill(" + value + ")";
      }
      case D3DSIO_TEXM3x2PAD: case D3DSIO_TEXM3x3PAD: {
        // The padding rows leave their dot product in the destination for the final row to read.
        return "vec4(dot(vStage" + Num(op.dst.index) + ".xyz, " + src(0) + ".xyz))";
      }
      case D3DSIO_TEXM3x2TEX: {
        // The row before this one left its dot product in every component of the preceding t
        // register, so x is enough. For t2 the first coordinate is "t1.x".
        const std::string u = "t" + Num(op.dst.index - 1) + ".x";
        return Sample(op.dst.index, "vec2(" + u + ", dot(vStage" + Num(op.dst.index) + ".xyz, " + src(0) + ".xyz))");
      }
      case D3DSIO_TEXM3x3TEX: case D3DSIO_TEXM3x3: {
        const std::string v = "vec3(t" + Num(op.dst.index - 2) + ".x, t" + Num(op.dst.index - 1) + ".x, dot(vStage" +
                              Num(op.dst.index) + ".xyz, " + src(0) + ".xyz))";
        if (op.opcode == D3DSIO_TEXM3x3) return "vec4(" + v + ", 1.0)";
        return Sample(op.dst.index, v);
      }
      // The looked-up colour serves as coordinates: alpha is the first and red the second.
      case D3DSIO_TEXREG2AR: return Sample(op.dst.index, "vec2(" + src(0) + ".w, " + src(0) + ".x)");
      case D3DSIO_TEXREG2GB: return Sample(op.dst.index, "vec2(" + src(0) + ".y, " + src(0) + ".z)");
      case D3DSIO_TEXREG2RGB: return Sample(op.dst.index, src(0) + ".xyz");
      case D3DSIO_TEXDP3: return "vec4(dot(vStage" + Num(op.dst.index) + ".xyz, " + src(0) + ".xyz))";
      case D3DSIO_TEXDP3TEX:
        return Sample(op.dst.index, "vec2(dot(vStage" + Num(op.dst.index) + ".xyz, " + src(0) + ".xyz), 0.0)");
      default: return "vec4(0.0)";  // nop, def
    }
  }

  std::string Write(const sShaderOp& op, const std::string& value) const {
    if (!op.hasDst || op.opcode == D3DSIO_DEF || op.opcode == D3DSIO_TEXKILL) return "";
    const sShaderDst& d = op.dst;
    DWORD mask = d.mask;
    // Narrows the mask to the rows the macro computes: x, y and z for three rows, x and y for two.
    if (op.opcode == D3DSIO_M4x3 || op.opcode == D3DSIO_M3x3) mask &= 7;
    if (op.opcode == D3DSIO_M3x2) mask &= 3;
    if (!mask) return "";
    // The address register is a plain int without components, so the mask plays no part. Flooring
    // takes -1.5 to -2, where a bare int conversion would give -1.
    if (!pixel && d.type == D3DSPR_ADDR) return "  a0 = int(floor(" + value + ".x));\n";
    std::string v = value;
    if (pixel) {
      static const char* const shifts[] = {"", " * 2.0", " * 4.0", " * 8.0", " * 0.125", " * 0.25", " * 0.5"};
      // Negative shifts sit behind the positive ones in the table: -3 maps to entry 4 (" * 0.125")
      // and -1 to entry 6 (" * 0.5").
      const int shiftIndex = d.shift >= 0 ? d.shift : 7 + d.shift;
      if (d.shift) v = "(" + v + shifts[shiftIndex] + ")";
      // Saturation must follow the shift: 0.4 with x4 gives 1.6 and then 1.0. The limit of 8
      // either way comes last and applies to every pixel register write.
      if (d.saturate) v = "clamp(" + v + ", 0.0, 1.0)";
      v = "clamp(" + v + ", -" + Float(MaxPixelShaderValue) + ", " + Float(MaxPixelShaderValue) + ")";
    }
    std::string letters;
    for (int i = 0; i < 4; ++i)
      if (mask & (1u << i)) letters += componentNames[i];
    // Using the same letters on both sides keeps unwritten components as they were, for example
    // "r0.xw = (e3).xw;".
    return "  " + RegisterName(d.type, d.index) + "." + letters + " = (" + v + ")." + letters + ";\n";
  }

  // Held by reference, so the program must outlive the translator.
  const sShaderProgram& program;
  bool pixel;
};

}  // namespace

bool CheckTranslatable(const sShaderProgram& program, std::string* error) { return cTranslator(program).Check(error); }

bool WritesPointSize(const sShaderProgram& program) {
  for (const sShaderOp& op : program.ops)
    if (!program.pixel && op.hasDst && op.dst.type == D3DSPR_RASTOUT && op.dst.index == D3DSRO_POINT_SIZE) return true;
  return false;
}

// Builds the share of the surface colour that remains: 1 is no fog, 0 is full fog. Linear mode
// with start 10 and end 50 gives 30 / 40 = 0.75 at 20. The result is not clamped here. `d` is
// pasted without parentheses, so it should be a single name or call.
std::string FogFactorGlsl(uint8_t mode, const char* d) {
  const std::string x = d;
  switch (mode) {
    case D3DFOG_LINEAR:
      return "(uFog.y - " + x + ") / (uFog.y - uFog.x)";
    case D3DFOG_EXP:
      return "exp(-uFog.z * " + x + ")";
    case D3DFOG_EXP2:
      return "exp(-(uFog.z * " + x + ") * (uFog.z * " + x + "))";
    default:
      return "1.0";
  }
}

// `flat` must match the value given to `PixelShaderGlsl`, since both stages have to declare the
// two colours with the same interpolation.
std::string VertexShaderGlsl(const sShaderProgram& program, bool clipControl, bool flat) {
  cTranslator t(program);
  const char* shading = flat ? "flat " : "";
  std::string s = "#version 330 core\n";
  // Input register n is fixed at attribute location n, and all are declared whether or not the
  // program reads them.
  for (unsigned i = 0; i < VsInputCount; ++i) s += "layout(location = " + Num(i) + ") in vec4 v" + Num(i) + ";\n";
  s += t.Constants("uVc", VsConstCount);
  s += "uniform vec2 uPixel;\n";
  s += std::string(shading) + "out vec4 vDiffuse;\n" + shading + "out vec4 vSpecular;\n";
  for (unsigned i = 0; i < VsTexOutCount; ++i) s += "out vec4 vStage" + Num(i) + ";\n";
  s += "out float vFog;\n";
  // These have to follow the constants, because `cr` refers to C.
  s += vertexHelpers;
  s += "void main() {\n";
  s += t.ConstantSetup("uVc", VsConstCount);
  for (unsigned i = 0; i < VsTempCount; ++i) s += "  vec4 r" + Num(i) + " = vec4(0.0);\n";
  // Outputs the program never writes keep these values: white diffuse, black specular and a fog
  // factor of 1, which means unfogged.
  s += "  int a0 = 0;\n"
       "  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0), oFog = vec4(1.0), oPts = vec4(1.0);\n"
       "  vec4 oD0 = vec4(1.0), oD1 = vec4(0.0);\n";
  for (unsigned i = 0; i < VsTexOutCount; ++i) s += "  vec4 oT" + Num(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
  s += t.Body();
  // The interface's clip space to GL's: y flips (the window's rows run downwards), pixel centres shift by half a
  // pixel, and without clip control depth 0..1 becomes -1..1.
  s += "  gl_Position = vec4(oPos.x + oPos.w * uPixel.x, -oPos.y + oPos.w * uPixel.y, oPos.z, oPos.w);\n";
  // The offset is w and not 1 because the division by w comes later: z = 1 with w = 4 becomes -2,
  // then -0.5, which equals 2 * 0.25 - 1.
  if (!clipControl) s += "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
  s += "  vDiffuse = clamp(oD0, 0.0, 1.0);\n  vSpecular = clamp(oD1, 0.0, 1.0);\n";
  for (unsigned i = 0; i < VsTexOutCount; ++i) s += "  vStage" + Num(i) + " = oT" + Num(i) + ";\n";
  s += "  vFog = clamp(oFog.x, 0.0, 1.0);\n";
  if (WritesPointSize(program)) s += "  gl_PointSize = clamp(oPts.x, 1.0, 64.0);\n";
  s += "}\n";
  return s;
}

std::string PixelShaderGlsl(const sShaderProgram& program, const sPixelShaderKey& key, bool flat) {
  cTranslator t(program);
  t.key = key;
  const char* shading = flat ? "flat " : "";
  std::string s = "#version 330 core\n";
  s += std::string(shading) + "in vec4 vDiffuse;\n" + shading + "in vec4 vSpecular;\n";
  for (unsigned i = 0; i < VsTexOutCount; ++i) s += "in vec4 vStage" + Num(i) + ";\n";
  if (key.fog) s += "in float vFog;\nuniform vec4 uFogColour;\n";
  if (key.fog && key.fogTable) s += "uniform vec4 uFog;\n";
  for (unsigned i = 0; i < PsStageCount; ++i)
    if (key.sampler[i])
      s += std::string("uniform ") + (key.sampler[i] == 2 ? "samplerCube" : "sampler2D") + " uTexture" + Num(i) + ";\n";
  s += t.Constants("uPc", PsConstCount);
  s += "uniform float uAlphaRef;\nout vec4 fragColour;\n";
  // Returns its argument so that it can stand as an initialiser. Only x, y and z are tested, and
  // zero survives.
  s += "vec4 kill(vec4 v) { if (any(lessThan(v.xyz, vec3(0.0)))) discard; return v; }\n";
  s += "void main() {\n";
  s += t.ConstantSetup("uPc", PsConstCount);
  // Local copies give the two interpolated colours the register names the translated code uses.
  s += "  vec4 v0 = vDiffuse, v1 = vSpecular;\n";
  for (unsigned i = 0; i < 6; ++i) s += "  vec4 r" + Num(i) + " = vec4(0.0), t" + Num(i) + " = vec4(0.0);\n";
  s += t.Body();
  // The pixel models have no output register; whatever r0 holds at the end is the colour.
  s += "  vec4 colour = clamp(r0, 0.0, 1.0);\n";
  // Fog changes only rgb, so the alpha test that follows still sees the shader's own alpha.
  if (key.fog) {
    const std::string factor =
        key.fogTable ? "clamp(" + FogFactorGlsl(key.fogTable, "vFog") + ", 0.0, 1.0)" : std::string("vFog");
    s += "  colour.rgb = mix(uFogColour.rgb, colour.rgb, " + factor + ");\n";
  }
  s += AlphaTestGlsl(key.alphaFunc, "colour");
  s += "  fragColour = colour;\n}\n";
  return s;
}

// `alphaFunc` indexes the comparison table from 1 to 8; 0 and anything from 9 up emit no test.
// `colour` is pasted in front of ".a".
std::string AlphaTestGlsl(uint8_t alphaFunc, const std::string& colour) {
  static constexpr const char* compareOps[] = {"", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
  if (!alphaFunc || alphaFunc >= 9) return {};
  const std::string op = compareOps[alphaFunc];
  if (op == "false") return "  discard;\n";
  if (op == "true") return {};
  // Alpha is rounded to 8-bit steps first, so `uAlphaRef` is on a 0 to 255 scale. An alpha of 0.5
  // becomes 128 and passes ">=" against 128.
  return "  if (!(floor(" + colour + ".a * 255.0 + 0.5) " + op + " uAlphaRef)) discard;\n";
}

}  // namespace platform::d3d8
