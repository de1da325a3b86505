// The fixed-function pipeline as generated GLSL. The vertex program lights in camera space (the lights are moved
// there on upload), generates and transforms the texture coordinates of each stage and computes vertex fog; the
// fragment program runs the combiner stages, adds specular, fogs and alpha-tests.
#include "platform/d3d8/GlFixedFunction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/GlInternal.h"
#include "platform/d3d8/ShaderTranslator.h"

namespace platform::d3d8 {
namespace {

// Shared by all cGlPrograms objects; Clear does not reset it.
size_t builds = 0;

// Texture-stage operations as expressions over the arguments A0, A1, A2 (vec4) and the named inputs. Each stage
// saturates its result, as the fixed pipeline does.
struct sOpExpression {
  DWORD op;
  const char* expression;
};
const sOpExpression opExpressions[] = {
    {D3DTOP_SELECTARG1, "A1"},
    {D3DTOP_SELECTARG2, "A2"},
    {D3DTOP_MODULATE, "A1 * A2"},
    {D3DTOP_MODULATE2X, "A1 * A2 * 2.0"},
    {D3DTOP_MODULATE4X, "A1 * A2 * 4.0"},
    {D3DTOP_ADD, "A1 + A2"},
    {D3DTOP_ADDSIGNED, "A1 + A2 - 0.5"},
    {D3DTOP_ADDSIGNED2X, "(A1 + A2 - 0.5) * 2.0"},
    {D3DTOP_SUBTRACT, "A1 - A2"},
    {D3DTOP_ADDSMOOTH, "A1 + A2 - A1 * A2"},
    {D3DTOP_BLENDDIFFUSEALPHA, "mix(A2, A1, diffuse.a)"},
    {D3DTOP_BLENDTEXTUREALPHA, "mix(A2, A1, TEX.a)"},
    {D3DTOP_BLENDFACTORALPHA, "mix(A2, A1, uTextureFactor.a)"},
    {D3DTOP_BLENDTEXTUREALPHAPM, "A1 + A2 * (1.0 - TEX.a)"},
    {D3DTOP_BLENDCURRENTALPHA, "mix(A2, A1, current.a)"},
    {D3DTOP_PREMODULATE, "A1"},
    {D3DTOP_MODULATEALPHA_ADDCOLOR, "vec4(A1.rgb + A1.a * A2.rgb, A1.a)"},
    {D3DTOP_MODULATECOLOR_ADDALPHA, "vec4(A1.rgb * A2.rgb + A1.a, A1.a * A2.a)"},
    {D3DTOP_MODULATEINVALPHA_ADDCOLOR, "vec4((1.0 - A1.a) * A2.rgb + A1.rgb, A1.a)"},
    {D3DTOP_MODULATEINVCOLOR_ADDALPHA, "vec4((1.0 - A1.rgb) * A2.rgb + A1.a, A1.a)"},
    // Bump mapping would perturb the next stage's coordinates; no effect of ours uses it.
    {D3DTOP_BUMPENVMAP, "current"},
    {D3DTOP_BUMPENVMAPLUMINANCE, "current"},
    {D3DTOP_DOTPRODUCT3, "vec4(dot(A1.rgb - 0.5, A2.rgb - 0.5) * 4.0)"},
    {D3DTOP_MULTIPLYADD, "A0 + A1 * A2"},
    {D3DTOP_LERP, "mix(A2, A1, A0)"},
};

// An operation with no entry passes the previous stage's result on unchanged.
const char* OpExpression(DWORD op) {
  for (const sOpExpression& entry : opExpressions)
    if (entry.op == op) return entry.expression;
  return "current";
}

std::string Number(int i) { return std::to_string(i); }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` cannot loop
  // for ever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The GLSL of a stage argument.
std::string Argument(DWORD arg, int stage) {
  // Indexed by the D3DTA_ selector, so the order of the names is fixed. TEX is itself a
  // placeholder, which Expression turns into the stage's own sample.
  static const char* const sources[] = {"diffuse", "current", "TEX", "uTextureFactor", "specular", "temp"};
  const DWORD select = arg & D3DTA_SELECTMASK;
  std::string value = select < 6 ? sources[select] : "current";
  // Replication comes before the complement: a texture argument with both flags becomes (vec4(1.0)
  // - vec4(TEX.a)). The outer brackets let the operation's text append .rgb or .a to the whole
  // argument.
  if (arg & D3DTA_ALPHAREPLICATE) value = "vec4(" + value + ".a)";
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  return value;
}

std::string Expression(DWORD op, const uint8_t args[3], int stage) {
  // MODULATE in stage 1 with arguments texture and diffuse goes from "A1 * A2" through the
  // placeholders to "TEX * diffuse" and ends as "t1 * diffuse".
  std::string out = OpExpression(op);
  ReplaceAll(out, "A0", "\x01");  // placeholders, so that a replaced argument is never replaced again
  ReplaceAll(out, "A1", "\x02");
  ReplaceAll(out, "A2", "\x03");
  ReplaceAll(out, "\x01", Argument(args[0], stage));
  ReplaceAll(out, "\x02", Argument(args[1], stage));
  ReplaceAll(out, "\x03", Argument(args[2], stage));
  // TEX is replaced last because both the operation and its arguments can bring it in. The match
  // is case-sensitive, so uTextureFactor is left alone.
  ReplaceAll(out, "TEX", "t" + Number(stage));
  return out;
}


// A coordinate set extended the fixed pipeline's way: the component after the last given one is 1, so that a
// 2-D set meets a texture matrix as (u, v, 1) and the matrix's third row adds an offset.
std::string ExtendedCoordinates(int set, int size) {
  // With a matrix whose third row is (0.25, 0, 0, 0) and the rest identity, the set (u, v) becomes
  // (u, v, 1, 0) here and comes out with u + 0.25 as its first component.
  const std::string a = "aTex" + Number(set);
  switch (size) {
    case 1:
      return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
    case 2:
      return "vec4(" + a + ".xy, 1.0, 0.0)";
    case 3:
      return "vec4(" + a + ".xyz, 1.0)";
    default:
      return a;
  }
}

// The key holds COLOR1 or COLOR2 as a source just when the vertex has that colour, so the
// attribute named here has data behind it.
const char* MaterialColour(uint8_t source, const char* material) {
  if (source == D3DMCS_COLOR1) return "aDiffuse";
  if (source == D3DMCS_COLOR2) return "aSpecular";
  return material;
}

DWORD Clamped(DWORD value, DWORD most) { return std::min(value, most); }

// Whether a stage operation's expression (opExpressions) reads the stage's texture: through an argument it uses,
// or by blending with the texture's alpha.
bool ReadsTexture(DWORD op, const uint8_t args[3]) {
  // These two blend by TEX.a whatever their arguments are, while the bump operations stand for
  // "current" and touch no argument. If this returned false for an expression that does name the
  // texture, the stage would be built without a sampler and would read opaque white.
  if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM) return true;
  if (op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE) return false;
  const auto texture = [](uint8_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  // SELECTARG2 ignores A1 and SELECTARG1 ignores A2, so a texture left in the ignored argument
  // does not count. A0 counts for the two three-argument operations.
  return (op != D3DTOP_SELECTARG2 && texture(args[1])) || (op != D3DTOP_SELECTARG1 && texture(args[2])) ||
         ((op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP) && texture(args[0]));
}

// Vectors are rows here, so the product applies `a` first and `b` second.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

void ColourOf(DWORD argb, float out[4]) {
  // Direct3D packs the colour as alpha, red, green, blue from the top byte down; the output is in
  // GL's red-first order. 0x80FF4000 gives about (1.0, 0.251, 0.0, 0.502).
  out[0] = float((argb >> 16) & 0xFF) / 255.0f;
  out[1] = float((argb >> 8) & 0xFF) / 255.0f;
  out[2] = float(argb & 0xFF) / 255.0f;
  out[3] = float(argb >> 24) / 255.0f;
}

void Store(const D3DCOLORVALUE& c, float* out) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// The enabled lights a draw uses, in index order.
unsigned EnabledLights(const sDeviceState& state, unsigned out[FixedMaxLights]) {
  // FixedKeyOf and SetFixedUniforms both number the lights through this function, which is what
  // makes key.light[i] and slot i of the light uniforms the same light. With lights 2 and 5
  // enabled, slot 0 is light 2 and slot 1 is light 5. Enabled lights beyond FixedMaxLights are
  // dropped.
  unsigned count = 0;
  for (unsigned i = 0; i < MaxLights && count < FixedMaxLights; ++i)
    if (state.lightEnabled[i]) out[count++] = i;
  return count;
}

}  // namespace

// Boils the device state down to what changes the text of the two programs; values that can be
// uniforms, such as colours and matrices, stay out and are uploaded by SetFixedUniforms. Anything
// the source generators branch on has to be in the key, or two draws that need different programs
// would share one. State that has no effect is left out of it, which keeps the number of programs
// down.
void FixedKeyOf(const sDeviceState& state, const sFvfLayout& layout, bool points, bool clipControl, sFixedKey* out) {
  sFixedKey key;
  const DWORD* rs = state.renderState;
  // A position of four components is already in screen space, its fourth being the reciprocal of
  // w.
  key.rhw = layout.positionCount == 4;
  key.normal = layout.normalOffset >= 0;
  key.diffuse = layout.diffuseOffset >= 0;
  key.specular = layout.specularOffset >= 0;
  key.pointSize = layout.pointSizeOffset >= 0;
  key.texCount = uint8_t(layout.texCount);
  for (int i = 0; i < layout.texCount; ++i) key.texSize[i] = uint8_t(layout.texSize[i]);
  // 0 stands for no test at all; the comparison functions themselves run from 1 to 8.
  key.alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? uint8_t(Clamped(rs[D3DRS_ALPHAFUNC], 8)) : 0;
  key.flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  key.clipControl = clipControl;

  // Pre-transformed vertices skip the whole vertex pipeline: no lighting, no vertex fog, no generated coordinates.
  key.lighting = !key.rhw && rs[D3DRS_LIGHTING];
  if (key.lighting) {
    key.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    key.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    // A vertex colour stands in for a material colour only when the vertex has it.
    auto source = [&](D3DRENDERSTATETYPE which) -> uint8_t {
      if (!rs[D3DRS_COLORVERTEX]) return D3DMCS_MATERIAL;
      // A source that names a colour the vertex lacks falls back to the material, so the program
      // does not light with an attribute that has no data.
      const DWORD s = rs[which];
      if (s == D3DMCS_COLOR1 && key.diffuse) return D3DMCS_COLOR1;
      if (s == D3DMCS_COLOR2 && key.specular) return D3DMCS_COLOR2;
      return D3DMCS_MATERIAL;
    };
    key.diffuseSource = source(D3DRS_DIFFUSEMATERIALSOURCE);
    key.ambientSource = source(D3DRS_AMBIENTMATERIALSOURCE);
    key.specularSource = source(D3DRS_SPECULARMATERIALSOURCE);
    key.emissiveSource = source(D3DRS_EMISSIVEMATERIALSOURCE);
    unsigned lights[FixedMaxLights];
    const unsigned count = EnabledLights(state, lights);
    for (unsigned i = 0; i < count; ++i) {
      // An unknown type is treated as directional. It must not be stored as 0, because
      // FixedVertexColours stops at the first zero entry and would lose this light and those after
      // it.
      const DWORD type = state.light[lights[i]].Type;
      key.light[i] = uint8_t(type >= D3DLIGHT_POINT && type <= D3DLIGHT_DIRECTIONAL ? type : D3DLIGHT_DIRECTIONAL);
    }
  }
  // Without a vertex specular colour or lighting, the specular colour is black and adding it would
  // change nothing.
  key.specularAdd = rs[D3DRS_SPECULARENABLE] && (key.specular || key.lighting);

  // Table fog wins over vertex fog; with neither, the vertex's specular alpha is the fog factor.
  if (rs[D3DRS_FOGENABLE]) {
    // Pre-transformed vertices have no use for a vertex fog mode: with one set and no table mode
    // they fall to the last case and take their fog from the specular alpha, if they have one.
    const DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
    if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR) {
      key.fog = FixedFogTable;
      key.fogMode = uint8_t(table);
    } else if (!key.rhw && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR) {
      key.fog = FixedFogVertex;
      key.fogMode = uint8_t(vertex);
      key.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
    } else {
      key.fog = key.specular ? FixedFogSpecularAlpha : FixedFogNone;
    }
  }

  // User planes clip transformed vertices only; they are given in world space.
  key.clipPlanes = key.rhw ? 0 : uint8_t(rs[D3DRS_CLIPPLANEENABLE] & ((1u << MaxClipPlanes) - 1));
  key.points = points;
  if (points) {
    key.pointSprite = rs[D3DRS_POINTSPRITEENABLE] != 0;
    // Scaling by distance needs an eye-space position, which pre-transformed vertices do not have.
    key.pointScale = !key.rhw && rs[D3DRS_POINTSCALEENABLE] != 0;
  }

  // Stages run until the first disabled colour operation.
  for (unsigned i = 0; i < D3D8_MAX_STAGES; ++i) {
    const DWORD* ts = state.stageState[i];
    // An operation past LERP, the last one known, ends the chain just as DISABLE does. It also
    // means the colour operation fits a byte when it is stored below.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE || ts[D3DTSS_COLOROP] > D3DTOP_LERP) break;
    sFixedStageKey& st = key.stage[i];
    st.colorOp = uint8_t(ts[D3DTSS_COLOROP]);
    st.colorArg[0] = uint8_t(ts[D3DTSS_COLORARG0]);
    st.colorArg[1] = uint8_t(ts[D3DTSS_COLORARG1]);
    st.colorArg[2] = uint8_t(ts[D3DTSS_COLORARG2]);
    // The clamp keeps a large value from wrapping into a valid operation: 0x102 cut to a byte
    // would be 2, SELECTARG1, while 0xFF stays out of range and FixedFragmentSource then keeps the
    // current alpha.
    st.alphaOp = uint8_t(Clamped(ts[D3DTSS_ALPHAOP], 0xFF));
    st.alphaArg[0] = uint8_t(ts[D3DTSS_ALPHAARG0]);
    st.alphaArg[1] = uint8_t(ts[D3DTSS_ALPHAARG1]);
    st.alphaArg[2] = uint8_t(ts[D3DTSS_ALPHAARG2]);
    st.result = uint8_t(ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK);
    FixedStageCoordinates(state, i, key.rhw, &st);
    // A texture the stage's operations never read (one left bound from an earlier draw) is no part of the key:
    // programs that differ only by it would be built, and compiled by the driver, once each.
    const bool alphaRead = st.colorOp != D3DTOP_DOTPRODUCT3 && st.alphaOp != D3DTOP_DISABLE &&
                           st.alphaOp <= D3DTOP_LERP && ReadsTexture(st.alphaOp, st.alphaArg);
    // A texture counts when it has a GL name and the stage reads it. The sampler is 2 for a cube
    // map and 1 for other textures; 0 means that the stage declares no varying and no sampler and
    // reads white.
    const cTextureCore* texture = AsTexture(state.texture[i]);
    if (texture && texture->handle.name && (ReadsTexture(st.colorOp, st.colorArg) || alphaRead))
      st.sampler = texture->type == D3DRTYPE_CUBETEXTURE ? 2 : 1;
    key.stages = uint8_t(i + 1);
  }
  *out = key;
}

// Fills in the coordinate fields of `st` alone and leaves its operations, result and sampler as
// they are.
void FixedStageCoordinates(const sDeviceState& state, unsigned stage, bool rhw, sFixedStageKey* st) {
  const DWORD* ts = state.stageState[stage];
  const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
  // The low word picks the vertex's coordinate set and the high word a generated source: 1 the
  // eye-space normal, 2 the eye-space position, 3 the reflection vector. 0x00020001 gives set 1
  // and source 2, and FixedVertexStages then ignores the set. A set clamped to 8 lies past the
  // last possible one and reads as a constant.
  st->coordIndex = uint8_t(Clamped(index & 0xFFFF, 8));
  st->coordSource = rhw ? 0 : uint8_t(Clamped(index >> 16, 3));
  const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
  // The low byte is the number of components the texture matrix produces, 0 meaning no transform.
  // The flags 0x103 give a count of 3 with projection, so the fragment program divides by the
  // third component.
  st->transform = uint8_t(Clamped(flags & 0xFF, 4));
  st->projected = (flags & D3DTTFF_PROJECTED) != 0;
}

namespace {

// One light's share of the ambient, diffuse and specular sums (in the eye space of P, N and V).
std::string FixedLightTerm(unsigned type, unsigned i) {
  // The term is wrapped in braces so that each light can declare its own L, atten and d in the
  // same main().
  std::string s;
  const std::string n = "[" + Number(int(i)) + "]";
  s += "  {\n";
  if (type == D3DLIGHT_DIRECTIONAL) {
    s += "    vec3 L = -uLightDirection" + n + ".xyz;\n    float atten = 1.0;\n";
  } else {
    // A vertex at the light's very position has no direction to it, so a fixed one avoids dividing
    // by zero. Beyond the range, k.x, the light gives nothing. With constant 1, linear 0 and
    // quadratic 0.25, a distance of 2 gives 1 / (1 + 0 + 1) = 0.5.
    s += "    vec3 toLight = uLightPosition" + n +
         ".xyz - P;\n"
         "    float d = length(toLight);\n"
         "    vec3 L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);\n"
         "    vec4 k = uLightAttenuation" +
         n +
         ";\n"
         "    float atten = d > k.x ? 0.0 : 1.0 / max(k.y + k.z * d + k.w * d * d, 1e-6);\n";
    // rho is the cosine of the angle off the cone's axis, so a larger value is nearer the centre:
    // full light above c.x, none at or below c.y and a falloff between. For a 60 degree inner and
    // a 90 degree outer cone the limits are 0.866 and 0.707; halfway, at about 0.787, a falloff of
    // 1 gives 0.5.
    if (type == D3DLIGHT_SPOT)
      s += "    float rho = dot(-L, uLightDirection" + n +
           ".xyz);\n"
           "    vec4 c = uLightSpot" +
           n +
           ";\n"
           "    atten *= rho > c.x ? 1.0 : rho <= c.y ? 0.0 : pow(clamp((rho - c.y) / max(c.x - c.y, 1e-6), 0.0, "
           "1.0), c.z);\n";
  }
  // The ambient share is attenuated but does not depend on the normal, so it also reaches vertices
  // that face away from the light.
  s += "    float NdotL = max(dot(N, L), 0.0);\n"
       "    lightAmbient += atten * uLightAmbient" +
       n +
       ".rgb;\n"
       "    lightDiffuse += atten * NdotL * uLightDiffuse" +
       n + ".rgb;\n";
  // The specular colour is lit even with SPECULARENABLE off: stages read it as an argument, and the state
  // only decides whether it is added at the end.
  s += "    if (NdotL > 0.0) {\n"
       "      vec3 H = normalize(L + V);\n"
       "      lightSpecular += atten * pow(max(dot(N, H), 1e-6), max(uMaterialPower, 0.0)) * uLightSpecular" +
       n + ".rgb;\n    }\n";
  s += "  }\n";
  return s;
}

// Inputs, outputs and uniforms of the fixed-function vertex program. Attribute locations follow the fixed registers
// of the vertex-shader model: 0 position, 3 normal, 4 point size, 5 diffuse, 6 specular, 7+ texture coordinates.
void FixedVertexDeclarations(const sFixedKey& key, std::string& s) {
  s += "layout(location = 0) in vec4 aPosition;\n"
       "layout(location = 3) in vec3 aNormal;\n"
       "layout(location = 4) in float aPointSize;\n"
       "layout(location = 5) in vec4 aDiffuse;\n"
       "layout(location = 6) in vec4 aSpecular;\n";
  for (int i = 0; i < key.texCount; ++i)
    s += "layout(location = " + Number(7 + i) + ") in vec4 aTex" + Number(i) + ";\n";
  // The flat qualifier and the list of vStage outputs have to agree with the inputs
  // FixedFragmentSource declares from the same key, or the two programs do not fit together.
  const std::string shading = key.flat ? "flat " : "";
  s += shading + "out vec4 vDiffuse;\n" + shading + "out vec4 vSpecular;\n";
  s += "out float vFog;\n";
  for (int i = 0; i < key.stages; ++i)
    if (key.stage[i].sampler) s += "out vec4 vStage" + Number(i) + ";\n";
  s += "uniform mat4 uWvp;\n"
       "uniform mat4 uWorldView;\n"
       "uniform vec4 uScreen;  // viewport x, y, 2/width, 2/height\n"
       "uniform vec2 uPixel;   // half a pixel in clip units per w\n"
       "uniform vec4 uAmbient;\n"
       "uniform vec4 uMaterial[4];  // diffuse, ambient, specular, emissive\n"
       "uniform float uMaterialPower;\n"
       "uniform vec4 uLightPosition[8], uLightDirection[8], uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];\n"
       "uniform vec4 uLightAttenuation[8];  // range, constant, linear, quadratic\n"
       "uniform vec4 uLightSpot[8];         // cos(theta / 2), cos(phi / 2), falloff\n"
       "uniform vec4 uFog;                  // start, end, density\n"
       "uniform vec4 uPoint;                // size, minimum, maximum, viewport height\n"
       "uniform vec4 uPointScale;\n"
       "uniform mat4 uTexMatrix[8];\n"
       "uniform mat4 uWorld;\n"
       "uniform vec4 uClipPlane[6];\n"
       "void main() {\n";
}

// The clip position, the eye-space position P and normal N, and the clip distances.
void FixedVertexPosition(const sFixedKey& key, std::string& s) {
  if (key.rhw) {
    // The fourth component is 1/w, so w is recovered to give perspective-correct interpolation;
    // multiplying by it cancels GL's own divide. The added 0.5 moves Direct3D 8's whole-number
    // pixel centres to GL's half ones: in a viewport 640 wide at x = 0, a vertex at 0 lands at
    // 1/640 - 1, the centre of the first pixel. P gets w as its depth, which table fog reads.
    s += "  float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 ndc = (aPosition.xy + 0.5 - uScreen.xy) * uScreen.zw - 1.0;\n"
         "  gl_Position = vec4(ndc * w, aPosition.z * w, w);\n"
         "  vec3 P = vec3(0.0, 0.0, w);\n"
         "  vec3 N = vec3(0.0);\n";
  } else {
    // y is negated so that the top of the picture lies at -1, as it does for pre-transformed
    // vertices, whose y already runs downwards. The half-pixel shift is multiplied by w so that it
    // is still half a pixel after the perspective divide.
    s += "  vec4 p = uWvp * vec4(aPosition.xyz, 1.0);\n"
         "  gl_Position = vec4(p.x + p.w * uPixel.x, -p.y + p.w * uPixel.y, p.z, p.w);\n"
         "  vec3 P = (uWorldView * vec4(aPosition.xyz, 1.0)).xyz;\n";
    // Row-vector matrices: the normal goes through the inverse transpose of the world-view matrix.
    s += key.normal ? "  vec3 N = inverse(transpose(mat3(uWorldView))) * aNormal;\n" : "  vec3 N = vec3(0.0);\n";
    // A zero normal, which a vertex without normals also has, is left alone because normalising it
    // would divide by zero.
    if (key.normalize) s += "  if (dot(N, N) > 0.0) N = normalize(N);\n";
  }
  if (key.clipPlanes) {
    s += "  vec4 worldPosition = uWorld * vec4(aPosition.xyz, 1.0);\n";
    // GL clips away the side where the distance is negative, and it does so just for the planes
    // enabled through GL_CLIP_DISTANCE0 + i.
    for (unsigned i = 0; i < MaxClipPlanes; ++i)
      if (key.clipPlanes & (1u << i))
        s += "  gl_ClipDistance[" + Number(int(i)) + "] = dot(uClipPlane[" + Number(int(i)) + "], worldPosition);\n";
  }
  // Direct3D's depth runs from 0 to w and GL's default from -w to w: z = 0 becomes -w and z = w
  // stays w. With clip control the depth is taken to be used as it is.
  if (!key.clipControl) s += "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
  // A vertex without colours counts as white with a black specular. These locals are what
  // FixedVertexColours overwrites when it lights.
  s += key.diffuse ? "  vec4 diffuse = aDiffuse;\n" : "  vec4 diffuse = vec4(1.0);\n";
  s += key.specular ? "  vec4 specular = aSpecular;\n" : "  vec4 specular = vec4(0.0);\n";

}

// The lit or passed-through diffuse and specular colours.
void FixedVertexColours(const sFixedKey& key, std::string& s) {
  if (key.lighting) {
    s += std::string("  vec4 mDiffuse = ") + MaterialColour(key.diffuseSource, "uMaterial[0]") + ";\n" +
         "  vec4 mAmbient = " + MaterialColour(key.ambientSource, "uMaterial[1]") + ";\n" +
         "  vec4 mSpecular = " + MaterialColour(key.specularSource, "uMaterial[2]") + ";\n" +
         "  vec4 mEmissive = " + MaterialColour(key.emissiveSource, "uMaterial[3]") + ";\n";
    // The camera looks along +z in this space, so -z points back at the viewer. Without a local
    // viewer that one direction serves all vertices.
    s += key.localViewer ? "  vec3 V = length(P) > 0.0 ? -normalize(P) : vec3(0.0, 0.0, -1.0);\n"
                         : "  vec3 V = vec3(0.0, 0.0, -1.0);\n";
    s += "  vec3 lightAmbient = vec3(0.0), lightDiffuse = vec3(0.0), lightSpecular = vec3(0.0);\n";
    // The key's light types are packed from slot 0, so the first zero ends the list.
    for (unsigned i = 0; i < FixedMaxLights && key.light[i]; ++i) s += FixedLightTerm(key.light[i], i);
    // Alpha comes from the diffuse material source and is not lit. With an ambient material of
    // 0.5, global and light ambient of 0.2 each, a diffuse material of 1, a diffuse sum of 0.6 and
    // no emission, the colour is 0.5 * 0.4 + 0.6 = 0.8.
    s += "  diffuse = vec4(mEmissive.rgb + mAmbient.rgb * (uAmbient.rgb + lightAmbient) + mDiffuse.rgb * "
         "lightDiffuse, mDiffuse.a);\n"
         "  specular = vec4(mSpecular.rgb * lightSpecular, specular.a);\n";
    if (!key.specular) s += "  specular.a = 1.0;\n";
  }
  // The colours are clamped at the vertex, before interpolation, so an overbright vertex does not
  // spread its excess over the triangle.
  s += "  vDiffuse = clamp(diffuse, 0.0, 1.0);\n  vSpecular = clamp(specular, 0.0, 1.0);\n";

}

// vFog carries a finished factor for vertex and specular-alpha fog but a depth for table fog, and
// FixedFragmentSource tells the two apart by the same key. Must come after FixedVertexPosition and
// FixedVertexColours, as it reads P and vSpecular.
void FixedVertexFogAndPoints(const sFixedKey& key, std::string& s) {
  switch (key.fog) {
    case FixedFogVertex:
      s += std::string("  float fogDistance = ") + (key.rangeFog ? "length(P)" : "abs(P.z)") + ";\n";
      s += "  vFog = clamp(" + FogFactorGlsl(key.fogMode, "fogDistance") + ", 0.0, 1.0);\n";
      break;
    case FixedFogTable:
      s += "  vFog = abs(P.z);  // the eye depth, turned into a factor per pixel\n";
      break;
    case FixedFogSpecularAlpha:
      s += "  vFog = vSpecular.a;\n";
      break;
    default:
      s += "  vFog = 1.0;\n";
  }

  if (key.points) {
    s += key.pointSize ? "  float size = aPointSize;\n" : "  float size = uPoint.x;\n";
    // The size shrinks with distance and grows with the viewport's height. For a size of 1,
    // factors A = B = 0 and C = 1, a distance of 10 and a height of 480, it is 480 * sqrt(1 / 100)
    // = 48 pixels, which is then held between the minimum and maximum.
    if (key.pointScale)
      s += "  float pd = length(P);\n"
           "  size = uPoint.w * size * sqrt(1.0 / max(uPointScale.x + uPointScale.y * pd + uPointScale.z * pd * pd, "
           "1e-6));\n";
    s += "  gl_PointSize = clamp(size, uPoint.y, uPoint.z);\n";
  }

}

// Each sampling stage's coordinates, with its transform.
void FixedVertexStages(const sFixedKey& key, std::string& s) {
  // The reflection vector is worked out once, and just when a sampled stage asks for it, since
  // several stages may share it.
  bool reflection = false;
  for (int i = 0; i < key.stages; ++i) reflection |= key.stage[i].sampler && key.stage[i].coordSource == 3;
  if (reflection) {
    s += key.localViewer ? "  vec3 E = length(P) > 0.0 ? normalize(P) : vec3(0.0, 0.0, 1.0);\n"
                         : "  vec3 E = vec3(0.0, 0.0, 1.0);\n";
    // With a zero normal, reflect returns E itself, so R stays defined.
    s += "  vec3 R = reflect(E, dot(N, N) > 0.0 ? normalize(N) : N);\n";
  }
  for (int i = 0; i < key.stages; ++i) {
    const sFixedStageKey& st = key.stage[i];
    if (!st.sampler) continue;
    std::string coords;
    switch (st.coordSource) {
      case 1:
        coords = "vec4(N, 1.0)";
        break;
      case 2:
        coords = "vec4(P, 1.0)";
        break;
      case 3:
        coords = "vec4(R, 1.0)";
        break;
      default:
        // A stage may name a set the vertex does not have; its aTex input is then not declared,
        // and naming it would fail to compile, so a constant takes its place.
        coords = st.coordIndex < key.texCount ? ExtendedCoordinates(st.coordIndex, key.texSize[st.coordIndex])
                                              : "vec4(0.0, 0.0, 0.0, 1.0)";
    }
    // The matrix belongs to the stage, not to the coordinate set, so two stages can move the same
    // set differently.
    if (st.transform) coords = "uTexMatrix[" + Number(i) + "] * " + coords;
    s += "  vStage" + Number(i) + " = " + coords + ";\n";
  }
}

}  // namespace

// The order of the parts matters, since they all write into one main(): the position part declares
// P, N, diffuse and specular, and the later parts read them.
std::string FixedVertexSource(const sFixedKey& key) {
  std::string s = "#version 330 core\n";
  FixedVertexDeclarations(key, s);
  FixedVertexPosition(key, s);
  FixedVertexColours(key, s);
  FixedVertexFogAndPoints(key, s);
  FixedVertexStages(key, s);
  s += "}\n";
  return s;
}

// Builds the pixel half from the same key as FixedVertexSource. Within main() the order is stages,
// specular, fog and alpha test, and each step works on what the one before left in `current`.
std::string FixedFragmentSource(const sFixedKey& key) {
  std::string s = "#version 330 core\n";
  const std::string shading = key.flat ? "flat " : "";
  s += shading + "in vec4 vDiffuse;\n" + shading + "in vec4 vSpecular;\n";
  s += "in float vFog;\n";
  for (int i = 0; i < key.stages; ++i) {
    const uint8_t sampler = key.stage[i].sampler;
    if (!sampler) continue;
    s += "in vec4 vStage" + Number(i) + ";\n";
    s += std::string("uniform ") + (sampler == 2 ? "samplerCube" : "sampler2D") + " uTexture" + Number(i) + ";\n";
  }
  // `current` starts as the diffuse colour, which is what the first stage sees for that argument,
  // and is the final colour when no stage is enabled.
  s += "uniform vec4 uTextureFactor;\n"
       "uniform float uAlphaRef;\n"
       "uniform vec4 uFog;\n"
       "uniform vec4 uFogColour;\n"
       "out vec4 fragColour;\n"
       "void main() {\n"
       "  vec4 diffuse = vDiffuse, specular = vSpecular;\n"
       "  vec4 current = diffuse, temp = vec4(0.0);\n";
  for (int i = 0; i < key.stages; ++i) {
    const sFixedStageKey& st = key.stage[i];
    const std::string n = Number(i);
    if (st.sampler) {
      // Point sprites span the texture once whatever the vertices say.
      std::string c = key.pointSprite ? "vec4(gl_PointCoord, 0.0, 1.0)" : "vStage" + n;
      if (st.sampler == 2) {
        s += "  vec4 t" + n + " = texture(uTexture" + n + ", " + c + ".xyz);\n";
      } else if (st.projected && st.transform >= 2 && !key.pointSprite) {
        // The divisor is the last component the texture matrix produced. With a count of 3,
        // coordinates (4, 2, 2) are divided by z and sample at (2, 1).
        const char* w = st.transform == 2 ? "y" : st.transform == 3 ? "z" : "w";
        s += "  vec4 t" + n + " = texture(uTexture" + n + ", " + c + ".xy / " + c + "." + w + ");\n";
      } else {
        s += "  vec4 t" + n + " = texture(uTexture" + n + ", " + c + ".xy);\n";
      }
    } else {
      // A stage without a texture reads opaque white, so the default modulate shows the vertex colour.
      s += "  vec4 t" + n + " = vec4(1.0);\n";
    }
    // Colour and alpha are worked out as whole vec4 values by separate operations; the colour's
    // rgb and the alpha's a are then joined.
    const std::string colour = Expression(st.colorOp, st.colorArg, i);
    // DOTPRODUCT3 writes its result to all four channels, alpha included.
    const std::string alpha = st.colorOp == D3DTOP_DOTPRODUCT3 ? "c"
                              : st.alphaOp == D3DTOP_DISABLE || st.alphaOp > D3DTOP_LERP
                                  ? "current"
                                  : "clamp(" + Expression(st.alphaOp, st.alphaArg, i) + ", 0.0, 1.0)";
    const char* target = st.result == D3DTA_TEMP ? "temp" : "current";
    // Both results are held in c and a before the target is written, so the alpha operation still
    // sees the previous stage's `current`.
    s += "  {\n    vec4 c = clamp(" + colour + ", 0.0, 1.0);\n    vec4 a = " + alpha + ";\n";
    s += std::string("    ") + target + " = vec4(c.rgb, a.a);\n  }\n";
  }
  if (key.specularAdd) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  if (key.fog == FixedFogTable)
    s += "  float fog = clamp(" + FogFactorGlsl(key.fogMode, "vFog") + ", 0.0, 1.0);\n";
  else if (key.fog != FixedFogNone)
    s += "  float fog = clamp(vFog, 0.0, 1.0);\n";
  // The factor is the share of the pixel's own colour: 1 leaves it unfogged and 0 gives pure fog
  // colour. Alpha is not fogged, so the test that follows sees the alpha of the stages.
  if (key.fog != FixedFogNone) s += "  current.rgb = mix(uFogColour.rgb, current.rgb, fog);\n";
  s += AlphaTestGlsl(key.alphaFunc, "current");
  s += "  fragColour = current;\n}\n";
  return s;
}

// The program must be the one in use, because glUniform writes to the current program, and the key
// must be the one it was built from, since it decides which groups are sent. GL ignores a location
// of -1, so uniforms the program does not use need no check.
void SetFixedUniforms(const sGlProgram& program, const sFixedKey& key, const sDeviceState& state) {
  const D3DMATRIX& world = state.transform[TransformSlot(D3DTS_WORLD)];
  const D3DMATRIX& view = state.transform[TransformSlot(D3DTS_VIEW)];
  // Row vectors go through world first, then view, then projection.
  const D3DMATRIX worldView = Multiply(world, view);
  const D3DMATRIX wvp = Multiply(worldView, state.transform[TransformSlot(D3DTS_PROJECTION)]);
  // Direct3D stores its matrices row by row and GL reads columns, so sending them untransposed
  // makes the shader's matrix * vector equal Direct3D's vector * matrix.
  glUniformMatrix4fv(program.wvp, 1, GL_FALSE, &wvp.m[0][0]);
  glUniformMatrix4fv(program.worldView, 1, GL_FALSE, &worldView.m[0][0]);
  const D3DVIEWPORT8& v = state.viewport;
  // The viewport must not be empty, as its width and height are divisors here and in the next
  // call.
  glUniform4f(program.screen, float(v.X), float(v.Y), 2.0f / float(v.Width), 2.0f / float(v.Height));
  glUniform2f(program.pixel, 1.0f / float(v.Width), 1.0f / float(v.Height));
  const DWORD* rs = state.renderState;
  float colour[4];
  ColourOf(rs[D3DRS_TEXTUREFACTOR], colour);
  glUniform4fv(program.textureFactor, 1, colour);
  // The reference goes up on the 0 to 255 scale, not divided down to 0 to 1.
  glUniform1f(program.alphaRef, float(rs[D3DRS_ALPHAREF] & 0xFF));

  if (key.lighting) {
    ColourOf(rs[D3DRS_AMBIENT], colour);
    glUniform4fv(program.ambient, 1, colour);
    const D3DMATERIAL8& m = state.material;
    float material[16];
    // The order diffuse, ambient, specular, emissive has to match the indices 0 to 3 that
    // FixedVertexColours puts into uMaterial.
    Store(m.Diffuse, material);
    Store(m.Ambient, material + 4);
    Store(m.Specular, material + 8);
    Store(m.Emissive, material + 12);
    glUniform4fv(program.material, 4, material);
    glUniform1f(program.materialPower, m.Power);
    // Lights are given in world space; the program lights in camera space.
    float position[4 * FixedMaxLights] = {}, direction[4 * FixedMaxLights] = {}, diffuse[4 * FixedMaxLights] = {};
    float specular[4 * FixedMaxLights] = {}, ambient[4 * FixedMaxLights] = {};
    float attenuation[4 * FixedMaxLights] = {}, spot[4 * FixedMaxLights] = {};
    unsigned lights[FixedMaxLights];
    const unsigned count = EnabledLights(state, lights);
    for (unsigned i = 0; i < count; ++i) {
      const D3DLIGHT8& l = state.light[lights[i]];
      const D3DVECTOR& p = l.Position;
      const D3DVECTOR& d = l.Direction;
      // A position takes the view matrix's fourth row, its translation; a direction is just
      // turned. With a view that moves the world by (0, 0, 5), a light at the origin ends at (0,
      // 0, 5) while its direction stays the same.
      for (int c = 0; c < 3; ++c) {
        position[4 * i + c] = p.x * view.m[0][c] + p.y * view.m[1][c] + p.z * view.m[2][c] + view.m[3][c];
        direction[4 * i + c] = d.x * view.m[0][c] + d.y * view.m[1][c] + d.z * view.m[2][c];
      }
      float* dir = direction + 4 * i;
      // The shader uses the direction as a unit vector. One of length zero is sent as it is, which
      // avoids dividing by zero.
      const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
      if (length > 0.0f)
        for (int c = 0; c < 3; ++c) dir[c] /= length;
      Store(l.Diffuse, diffuse + 4 * i);
      Store(l.Specular, specular + 4 * i);
      Store(l.Ambient, ambient + 4 * i);
      const float a[4] = {l.Range, l.Attenuation0, l.Attenuation1, l.Attenuation2};
      std::memcpy(attenuation + 4 * i, a, sizeof a);
      // The half angles are sent as cosines so that the shader can compare them with a dot product
      // and needs no arc cosine per vertex.
      const float cone[4] = {std::cos(l.Theta / 2.0f), std::cos(l.Phi / 2.0f), l.Falloff, 0.0f};
      std::memcpy(spot + 4 * i, cone, sizeof cone);
    }
    glUniform4fv(program.lightPosition, FixedMaxLights, position);
    glUniform4fv(program.lightDirection, FixedMaxLights, direction);
    glUniform4fv(program.lightDiffuse, FixedMaxLights, diffuse);
    glUniform4fv(program.lightSpecular, FixedMaxLights, specular);
    glUniform4fv(program.lightAmbient, FixedMaxLights, ambient);
    glUniform4fv(program.lightAttenuation, FixedMaxLights, attenuation);
    glUniform4fv(program.lightSpot, FixedMaxLights, spot);
  }
  if (key.fog) {
    ColourOf(rs[D3DRS_FOGCOLOR], colour);
    glUniform4fv(program.fogColour, 1, colour);
    // These render states hold the bits of a float in a DWORD, so they are reinterpreted and not
    // converted; the point states below work the same way.
    glUniform4f(program.fog, AsFloat(rs[D3DRS_FOGSTART]), AsFloat(rs[D3DRS_FOGEND]), AsFloat(rs[D3DRS_FOGDENSITY]),
                0.0f);
  }
  if (key.points) {
    // The height goes with the sizes because scaled points are measured against it.
    glUniform4f(program.point, AsFloat(rs[D3DRS_POINTSIZE]), AsFloat(rs[D3DRS_POINTSIZE_MIN]),
                AsFloat(rs[D3DRS_POINTSIZE_MAX]), float(v.Height));
    glUniform4f(program.pointScale, AsFloat(rs[D3DRS_POINTSCALE_A]), AsFloat(rs[D3DRS_POINTSCALE_B]),
                AsFloat(rs[D3DRS_POINTSCALE_C]), 0.0f);
  }
  if (key.clipPlanes) {
    glUniformMatrix4fv(program.world, 1, GL_FALSE, &world.m[0][0]);
    glUniform4fv(program.clipPlane, MaxClipPlanes, &state.clipPlane[0][0]);
  }
  // The texture matrices of all stages go up in one array, indexed by stage as in
  // FixedVertexStages, whether or not a stage transforms.
  float matrices[16 * D3D8_MAX_STAGES];
  for (unsigned i = 0; i < D3D8_MAX_STAGES; ++i)
    std::memcpy(matrices + 16 * i, &state.transform[TransformSlot(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + i))].m[0][0],
                16 * sizeof(float));
  glUniformMatrix4fv(program.texMatrix, D3D8_MAX_STAGES, GL_FALSE, matrices);
}

cGlPrograms::~cGlPrograms() { Clear(); }

// Deleting programs needs the GL context that owns them to be current, and the destructor comes
// through here too. Pointers handed out by Get are dead afterwards.
void cGlPrograms::Clear() {
  for (auto& entry : programs)
    if (entry.second.program) glDeleteProgram(entry.second.program);
  programs.clear();
}

const sGlProgram* cGlPrograms::Get(const sFixedKey& key) {
  // The key's raw bytes serve as the map key, so keys share a program when they agree in every
  // byte.
  const std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
  auto found = programs.find(bytes);
  if (found != programs.end()) return found->second.program ? &found->second : nullptr;
  sGlProgram program;
  program.program = LinkProgram(FixedVertexSource(key).c_str(), FixedFragmentSource(key).c_str());
  ++builds;
  if (program.program) {
    FixedUniformLocations(&program);
    // glUniform1i sets the current program, so the new one has to be put in use first. This
    // happens on a first build and not when the program is found in the map, so callers cannot
    // count on Get to bind what it returns.
    glUseProgram(program.program);
    for (int i = 0; i < key.stages; ++i) {
      // Stage i samples from texture unit i, and the setting stays with the program, so it is made
      // once. Stages without a sampler have no such uniform and give -1.
      const GLint unit = glGetUniformLocation(program.program, ("uTexture" + Number(i)).c_str());
      if (unit >= 0) glUniform1i(unit, i);
    }
  }
  // A failed build is remembered too, so it is logged once rather than every frame.
  auto& stored = programs[bytes] = program;
  return stored.program ? &stored : nullptr;
}

// The program must be linked already. A name that this program lacks, or that the linker dropped
// as unused, gets -1.
void FixedUniformLocations(sGlProgram* program) {
  struct sName {
    GLint sGlProgram::*field;
    const char* name;
  };
  static const sName names[] = {
      {&sGlProgram::wvp, "uWvp"},
      {&sGlProgram::worldView, "uWorldView"},
      {&sGlProgram::screen, "uScreen"},
      {&sGlProgram::pixel, "uPixel"},
      {&sGlProgram::textureFactor, "uTextureFactor"},
      {&sGlProgram::alphaRef, "uAlphaRef"},
      {&sGlProgram::ambient, "uAmbient"},
      {&sGlProgram::material, "uMaterial"},
      {&sGlProgram::materialPower, "uMaterialPower"},
      {&sGlProgram::lightPosition, "uLightPosition"},
      {&sGlProgram::lightDirection, "uLightDirection"},
      {&sGlProgram::lightDiffuse, "uLightDiffuse"},
      {&sGlProgram::lightSpecular, "uLightSpecular"},
      {&sGlProgram::lightAmbient, "uLightAmbient"},
      {&sGlProgram::lightAttenuation, "uLightAttenuation"},
      {&sGlProgram::lightSpot, "uLightSpot"},
      {&sGlProgram::fogColour, "uFogColour"},
      {&sGlProgram::fog, "uFog"},
      {&sGlProgram::point, "uPoint"},
      {&sGlProgram::pointScale, "uPointScale"},
      {&sGlProgram::texMatrix, "uTexMatrix"},
      {&sGlProgram::world, "uWorld"},
      {&sGlProgram::clipPlane, "uClipPlane"},
  };
  for (const sName& n : names) program->*n.field = glGetUniformLocation(program->program, n.name);
}

// Failed builds count as well, while programs found in the map do not.
size_t FixedProgramBuilds() { return builds; }

}  // namespace platform::d3d8
