// The fixed-function pipeline as generated GLSL: one program per distinct sFixedKey, built on first use.
#include <cstring>
#include <vector>

#include "platform/d3d8/GlInternal.h"

namespace platform::d3d8 {
namespace {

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
    {D3DTOP_BLENDTEXTUREALPHA, "mix(A2, A1, T.a)"},
    {D3DTOP_BLENDFACTORALPHA, "mix(A2, A1, uTextureFactor.a)"},
    {D3DTOP_BLENDTEXTUREALPHAPM, "A1 + A2 * (1.0 - T.a)"},
    {D3DTOP_BLENDCURRENTALPHA, "mix(A2, A1, current.a)"},
    {D3DTOP_PREMODULATE, "A1"},
    {D3DTOP_MODULATEALPHA_ADDCOLOR, "vec4(A1.rgb + A1.a * A2.rgb, A1.a)"},
    {D3DTOP_MODULATECOLOR_ADDALPHA, "vec4(A1.rgb * A2.rgb + A1.a, A1.a * A2.a)"},
    {D3DTOP_MODULATEINVALPHA_ADDCOLOR, "vec4((1.0 - A1.a) * A2.rgb + A1.rgb, A1.a)"},
    {D3DTOP_MODULATEINVCOLOR_ADDALPHA, "vec4((1.0 - A1.rgb) * A2.rgb + A1.a, A1.a)"},
    {D3DTOP_BUMPENVMAP, "current"},
    {D3DTOP_BUMPENVMAPLUMINANCE, "current"},
    {D3DTOP_DOTPRODUCT3, "vec4(dot(A1.rgb - 0.5, A2.rgb - 0.5) * 4.0)"},
    {D3DTOP_MULTIPLYADD, "A0 + A1 * A2"},
    {D3DTOP_LERP, "mix(A2, A1, A0)"},
};

const char* OpExpression(DWORD op) {
  for (const sOpExpression& entry : opExpressions)
    if (entry.op == op) return entry.expression;
  return "current";
}

// The GLSL of a stage argument.
std::string Argument(DWORD arg, int stage) {
  static const char* const sources[] = {"diffuse", "current", "T", "uTextureFactor", "specular", "temp"};
  const DWORD select = arg & D3DTA_SELECTMASK;
  std::string value = select < 6 ? sources[select] : "current";
  if (value == "T") value = "t" + std::to_string(stage);
  if (arg & D3DTA_ALPHAREPLICATE) value = "vec4(" + value + ".a)";
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  return value;
}

std::string Expression(DWORD op, const uint8_t args[3], int stage) {
  std::string out = OpExpression(op);
  const std::string names[3] = {Argument(args[0], stage), Argument(args[1], stage), Argument(args[2], stage)};
  for (size_t at = out.find('A'); at != std::string::npos; at = out.find('A', at)) {
    const char digit = at + 1 < out.size() ? out[at + 1] : 0;
    if (digit < '0' || digit > '2') {
      ++at;
      continue;
    }
    const std::string& name = names[digit - '0'];
    out.replace(at, 2, name);
    at += name.size();
  }
  std::string texture = "t" + std::to_string(stage);
  for (size_t at = out.find("T.a"); at != std::string::npos; at = out.find("T.a", at + texture.size()))
    out.replace(at, 1, texture);
  return out;
}

constexpr const char* compareOps[] = {"", "false", "<", "==", "<=", ">", "!=", ">=", "true"};

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    glLog("shader compile failed: %s\n%s", text, source);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint LinkProgram(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    glLog("program link failed: %s", text);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Attribute locations follow the fixed registers of the vertex-shader model: 0 position, 3 normal, 5 diffuse,
// 6 specular, 7+ texture coordinates.
std::string FixedVertexSource(const sFixedKey& key) {
  std::string s = "#version 330 core\n";
  s += "layout(location = 0) in vec4 aPosition;\n";
  s += "layout(location = 5) in vec4 aDiffuse;\n";
  s += "layout(location = 6) in vec4 aSpecular;\n";
  for (int i = 0; i < key.texCount; ++i) s += "layout(location = " + std::to_string(7 + i) + ") in vec4 aTex" +
                                              std::to_string(i) + ";\n";
  const char* shading = key.flat ? "flat " : "";
  s += std::string(shading) + "out vec4 vDiffuse;\n" + shading + "out vec4 vSpecular;\n";
  for (int i = 0; i < key.texCount; ++i) s += "out vec4 vTex" + std::to_string(i) + ";\n";
  s += "uniform mat4 uWvp;\n"
       "uniform vec4 uScreen;  // viewport x, y, 2/width, 2/height\n"
       "uniform vec2 uPixel;   // half a pixel in clip units per w\n"
       "void main() {\n";
  if (key.rhw) {
    s += "  float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 ndc = (aPosition.xy + 0.5 - uScreen.xy) * uScreen.zw - 1.0;\n"
         "  gl_Position = vec4(ndc * w, aPosition.z * w, w);\n";
  } else {
    s += "  vec4 p = uWvp * vec4(aPosition.xyz, 1.0);\n"
         "  gl_Position = vec4(p.x + p.w * uPixel.x, -p.y + p.w * uPixel.y, p.z, p.w);\n";
  }
  if (!key.clipControl) s += "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
  s += key.diffuse ? "  vDiffuse = aDiffuse;\n" : "  vDiffuse = vec4(1.0);\n";
  s += key.specular ? "  vSpecular = aSpecular;\n" : "  vSpecular = vec4(0.0);\n";
  for (int i = 0; i < key.texCount; ++i) s += "  vTex" + std::to_string(i) + " = aTex" + std::to_string(i) + ";\n";
  s += "}\n";
  return s;
}

std::string FixedFragmentSource(const sFixedKey& key) {
  std::string s = "#version 330 core\n";
  const char* shading = key.flat ? "flat " : "";
  s += std::string(shading) + "in vec4 vDiffuse;\n" + shading + "in vec4 vSpecular;\n";
  for (int i = 0; i < key.texCount; ++i) s += "in vec4 vTex" + std::to_string(i) + ";\n";
  for (int i = 0; i < key.stages; ++i) {
    const uint8_t sampler = key.stage[i].sampler;
    if (sampler) s += std::string("uniform ") + (sampler == 2 ? "samplerCube" : "sampler2D") + " uTexture" +
                      std::to_string(i) + ";\n";
  }
  s += "uniform vec4 uTextureFactor;\n"
       "uniform float uAlphaRef;\n"
       "out vec4 fragColour;\n"
       "void main() {\n"
       "  vec4 diffuse = vDiffuse, specular = vSpecular;\n"
       "  vec4 current = diffuse, temp = vec4(0.0);\n";
  for (int i = 0; i < key.stages; ++i) {
    const sFixedStageKey& st = key.stage[i];
    const std::string n = std::to_string(i);
    // A stage without a texture reads opaque white, so the default modulate shows the vertex colour.
    std::string coords = st.coordIndex < key.texCount ? "vTex" + std::to_string(st.coordIndex) : "vec4(0.0)";
    if (st.sampler == 1)
      s += "  vec4 t" + n + " = texture(uTexture" + n + ", " + coords + ".xy);\n";
    else if (st.sampler == 2)
      s += "  vec4 t" + n + " = texture(uTexture" + n + ", " + coords + ".xyz);\n";
    else
      s += "  vec4 t" + n + " = vec4(1.0);\n";
    const std::string colour = Expression(st.colorOp, st.colorArg, i);
    const std::string alpha = st.alphaOp == D3DTOP_DISABLE ? "current" : Expression(st.alphaOp, st.alphaArg, i);
    const char* target = st.result == D3DTA_TEMP ? "temp" : "current";
    s += "  {\n    vec4 c = clamp(" + colour + ", 0.0, 1.0);\n    vec4 a = clamp(" + alpha + ", 0.0, 1.0);\n";
    s += std::string("    ") + target + " = vec4(c.rgb, a.a);\n  }\n";
  }
  if (key.specularAdd) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  if (key.alphaFunc && key.alphaFunc < 9) {
    const std::string op = compareOps[key.alphaFunc];
    if (op == "false")
      s += "  discard;\n";
    else if (op != "true")
      s += "  if (!(floor(current.a * 255.0 + 0.5) " + op + " uAlphaRef)) discard;\n";
  }
  s += "  fragColour = current;\n}\n";
  return s;
}

cGlPrograms::~cGlPrograms() { Clear(); }

void cGlPrograms::Clear() {
  for (auto& entry : programs)
    if (entry.second.program) glDeleteProgram(entry.second.program);
  programs.clear();
}

const sGlProgram* cGlPrograms::Get(const sFixedKey& key) {
  const std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
  auto found = programs.find(bytes);
  if (found != programs.end()) return found->second.program ? &found->second : nullptr;
  sGlProgram program;
  program.program = LinkProgram(FixedVertexSource(key).c_str(), FixedFragmentSource(key).c_str());
  if (program.program) {
    const GLuint p = program.program;
    program.wvp = glGetUniformLocation(p, "uWvp");
    program.screen = glGetUniformLocation(p, "uScreen");
    program.pixel = glGetUniformLocation(p, "uPixel");
    program.textureFactor = glGetUniformLocation(p, "uTextureFactor");
    program.alphaRef = glGetUniformLocation(p, "uAlphaRef");
    glUseProgram(p);
    for (int i = 0; i < key.stages; ++i) {
      const GLint unit = glGetUniformLocation(p, ("uTexture" + std::to_string(i)).c_str());
      if (unit >= 0) glUniform1i(unit, i);
    }
  }
  // A failed build is remembered too, so it is logged once rather than every frame.
  auto& stored = programs[bytes] = program;
  return stored.program ? &stored : nullptr;
}

}  // namespace platform::d3d8
