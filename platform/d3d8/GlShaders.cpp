#include "platform/d3d8/GlShaders.h"

#include <cstring>

#include "platform/d3d8/GlDevice.h"

namespace platform::d3d8 {
namespace {

std::string KeyBytes(const sShadedKey& key) { return std::string(reinterpret_cast<const char*>(&key), sizeof key); }

sShadedKey KeyOf(const std::string& bytes) {
  sShadedKey key;
  std::memcpy(static_cast<void*>(&key), bytes.data(), sizeof key);
  return key;
}

// Vertex data of each declared type: components, GL type, normalised.
struct sGlElement {
  GLint size;
  GLenum type;
  GLboolean normalised;
};
constexpr sGlElement glElements[] = {
    {1, GL_FLOAT, GL_FALSE},          {2, GL_FLOAT, GL_FALSE},         {3, GL_FLOAT, GL_FALSE},
    {4, GL_FLOAT, GL_FALSE},          {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},  // D3DCOLOR: BGRA bytes
    {4, GL_UNSIGNED_BYTE, GL_FALSE},  {2, GL_SHORT, GL_FALSE},         {4, GL_SHORT, GL_FALSE},
};

}  // namespace

cGlShaderPrograms::~cGlShaderPrograms() { Clear(); }

void cGlShaderPrograms::Clear() {
  for (auto& entry : programs)
    if (entry.second.program) glDeleteProgram(entry.second.program);
  programs.clear();
}

void cGlShaderPrograms::Forget(DWORD handle) {
  for (auto it = programs.begin(); it != programs.end();) {
    const sShadedKey key = KeyOf(it->first);
    if (key.vertexShader == handle || key.pixelShader == handle) {
      if (it->second.program) glDeleteProgram(it->second.program);
      it = programs.erase(it);
    } else {
      ++it;
    }
  }
}

const sGlShadedProgram* cGlShaderPrograms::Get(const sShadedKey& key, const sShaderProgram* vertex,
                                                const sShaderProgram* pixel) {
  const std::string bytes = KeyBytes(key);
  auto found = programs.find(bytes);
  if (found != programs.end()) return found->second.program ? &found->second : nullptr;
  const std::string vs =
      vertex ? VertexShaderGlsl(*vertex, key.clipControl, key.flat) : FixedVertexSource(key.fixed);
  const std::string fs = pixel ? PixelShaderGlsl(*pixel, key.pixel, key.flat) : FixedFragmentSource(key.fixed);
  sGlShadedProgram program;
  program.program = program.fixed.program = LinkProgram(vs.c_str(), fs.c_str());
  if (program.program) {
    const GLuint p = program.program;
    program.vertexConstants = glGetUniformLocation(p, "uVc");
    program.pixelConstants = glGetUniformLocation(p, "uPc");
    FixedUniformLocations(&program.fixed);
    glUseProgram(p);
    for (unsigned i = 0; i < D3D8_MAX_STAGES; ++i) {
      const GLint unit = glGetUniformLocation(p, ("uTexture" + std::to_string(i)).c_str());
      if (unit >= 0) glUniform1i(unit, GLint(i));
    }
  }
  auto& stored = programs[bytes] = program;
  return stored.program ? &stored : nullptr;
}

void cGlDevice::OnShaderDeleted(DWORD handle) {
  MakeCurrent();
  if (shaderPrograms) shaderPrograms->Forget(handle);
}

HRESULT cGlDevice::DrawShaded(const sDrawCall& draw, sFixedKey& fixed) {
  ForgetPipeline();  // its programs, attributes and switches are its own
  if (!shaderPrograms) shaderPrograms = std::make_unique<cGlShaderPrograms>();
  // Either half may be the fixed pipeline: a vertex shader feeds the texture stages, fixed vertex processing
  // feeds a pixel shader.
  const sVertexShaderObject* vertex = (state.vertexShader & 1) ? shaders.Vertex(state.vertexShader) : nullptr;
  const sPixelShaderObject* pixel = state.pixelShader ? shaders.Pixel(state.pixelShader) : nullptr;
  if (!vertex && !pixel) return D3DERR_INVALIDCALL;
  sShadedKey key;
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  key.vertexShader = vertex ? state.vertexShader : 0;
  key.clipControl = clipControl;
  key.flat = fixed.flat;
  if (pixel) {
    key.pixelShader = state.pixelShader;
    for (unsigned i = 0; i < PsStageCount; ++i) key.pixel.sampler[i] = BindStageTexture(i);
    // Fog applies to the pixel shader's result: the factor comes from a vertex shader's oFog, or from the fixed
    // half's vertex fog (or specular alpha); with table fog the fixed half hands over the eye depth.
    if (vertex) {
      key.pixel.fog = state.renderState[D3DRS_FOGENABLE] ? 1 : 0;
    } else if (fixed.fog != FixedFogNone) {
      key.pixel.fog = 1;
      key.pixel.fogTable = fixed.fog == FixedFogTable ? fixed.fogMode : 0;
    }
    key.pixel.alphaFunc = fixed.alphaFunc;
  }
  if (!vertex) {
    // The pixel shader may read the coordinates of any stage, textured or not and whatever its colour operation
    // (sets the vertex lacks read 0, 0, 0, 1).
    for (unsigned i = 0; i < VsTexOutCount; ++i) {
      if (i >= fixed.stages) FixedStageCoordinates(state, i, fixed.rhw, &fixed.stage[i]);
      fixed.stage[i].sampler = 1;
    }
    fixed.stages = VsTexOutCount;
    key.fixed = fixed;
  } else if (!pixel) {
    // The texture stages read the coordinates, colours and fog factor the shader writes.
    fixed.rhw = 0;
    fixed.diffuse = fixed.specular = 1;
    fixed.specularAdd = state.renderState[D3DRS_SPECULARENABLE] ? 1 : 0;
    fixed.fog = state.renderState[D3DRS_FOGENABLE] ? FixedFogVertex : FixedFogNone;
    fixed.texCount = VsTexOutCount;
    for (uint8_t& size : fixed.texSize) size = 4;
    key.fixed = fixed;
  }
  const sGlShadedProgram* program =
      shaderPrograms->Get(key, vertex ? &vertex->program : nullptr, pixel ? &pixel->program : nullptr);
  if (!program) return D3DERR_INVALIDCALL;
  glUseProgram(program->program);
  glUniform4fv(program->vertexConstants, GLsizei(VsConstCount), &state.vertexConstant[0][0]);
  glUniform4fv(program->pixelConstants, GLsizei(PsConstCount), &state.pixelConstant[0][0]);
  // The fixed half's uniforms; with a vertex shader only the viewport, fog colour, factor and reference matter.
  sFixedKey uniforms = key.fixed;
  if (vertex) uniforms = sFixedKey{.fog = FixedFogVertex};
  SetFixedUniforms(program->fixed, uniforms, state);

  if (!vertex) {
    BindVertices(draw);
    Submit(draw);
    return D3D_OK;
  }
  BindBuffers(draw);
  for (GLuint i = 0; i < VsInputCount; ++i) glDisableVertexAttribArray(i);
  for (const sVertexElement& e : vertex->declaration.elements) {
    const sGlElement& gl = glElements[e.type];
    glEnableVertexAttribArray(e.reg);
    glVertexAttribPointer(e.reg, gl.size, gl.type, gl.normalised, GLsizei(draw.stride),
                          reinterpret_cast<const void*>(intptr_t(e.offset)));
  }
  // The draw state enables program point size and the clip distances for the fixed pipeline; a shader that writes
  // neither must not see them.
  if (!WritesPointSize(vertex->program)) glDisable(GL_PROGRAM_POINT_SIZE);
  for (unsigned i = 0; i < MaxClipPlanes; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
  Submit(draw);
  // The fixed-function path manages its own locations; leave none of ours enabled behind it.
  for (GLuint i = 0; i < VsInputCount; ++i) glDisableVertexAttribArray(i);
  return D3D_OK;
}

}  // namespace platform::d3d8
