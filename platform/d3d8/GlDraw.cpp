// Draws on the OpenGL device: the state block turned into GL state and a fixed-function program, then the draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/Fvf.h"
#include "platform/d3d8/GlInternal.h"

namespace platform::d3d8 {
namespace {

// Tables indexed by the interface's numbers (entry 0 unused).
constexpr GLenum blendFactors[] = {GL_ONE,       GL_ZERO,           GL_ONE,
                                   GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
constexpr GLenum blendOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
// The interface's saturating steps (4 and 5) are GL_INCR and GL_DECR, which clamp; its plain steps
// (7 and 8) are the wrapping ones.
constexpr GLenum stencilOps[] = {GL_KEEP,   GL_KEEP,   GL_ZERO,      GL_REPLACE, GL_INCR,
                                 GL_DECR,   GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
constexpr GLenum addressModes[] = {GL_REPEAT,          GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE,
                                   GL_CLAMP_TO_BORDER, GL_MIRROR_CLAMP_TO_EDGE};
constexpr GLenum primitiveModes[] = {GL_POINTS,    GL_POINTS,    GL_LINES,         GL_LINE_STRIP,
                                     GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// Entry 0 doubles as the fallback for values past the end, so a stray state value can't read
// outside the table: 9 in the six-entry blendOps gives GL_FUNC_ADD.
template <size_t N>
GLenum Lookup(const GLenum (&table)[N], DWORD value) {
  return table[value < N ? value : 0];
}

// Both interfaces number the eight comparisons consecutively in the same order, so an offset is
// enough: D3DCMP_LESSEQUAL is 4 and gives GL_NEVER + 3, GL_LEQUAL. Anything out of range always
// passes.
GLenum CompareFunc(DWORD f) { return f >= D3DCMP_NEVER && f <= D3DCMP_ALWAYS ? GL_NEVER + (f - 1) : GL_ALWAYS; }

// (BOTH)SRCALPHA set both factors from the source factor alone.
void BlendFactors(DWORD src, DWORD dst, GLenum* glSrc, GLenum* glDst) {
  if (src == D3DBLEND_BOTHSRCALPHA) {
    *glSrc = GL_SRC_ALPHA;
    *glDst = GL_ONE_MINUS_SRC_ALPHA;
    return;
  }
  if (src == D3DBLEND_BOTHINVSRCALPHA) {
    *glSrc = GL_ONE_MINUS_SRC_ALPHA;
    *glDst = GL_SRC_ALPHA;
    return;
  }
  *glSrc = Lookup(blendFactors, src);
  *glDst = Lookup(blendFactors, dst);
}

void SetCap(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }

// GL packs both filters into one value. Filters above linear, such as anisotropic, count as
// linear. With no mip filter only the base level is sampled; linear within a level and point
// between levels gives GL_LINEAR_MIPMAP_NEAREST.
GLint MinFilter(DWORD min, DWORD mip) {
  const bool linear = min >= D3DTEXF_LINEAR;
  if (mip == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
  if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

}  // namespace

// Turns the render state into two things: the key that picks a fixed-function program, left for
// DoDraw, and a complete wanted pipeline, passed to HandPipeline. It reads boundDepth and
// boundStencil, so the target must be bound before it runs.
void cGlDevice::ApplyState(const sDrawCall& draw, sFixedKey& key) {
  const DWORD* rs = state.renderState;
  sFvfLayout layout;
  FvfLayout(draw.fvf, &layout);
  // Comes first because the stage count and the clip planes used below are taken from the key.
  FixedKeyOf(state, layout, draw.type == D3DPT_POINTLIST, clipControl, &key);

  for (unsigned i = 0; i < key.stages; ++i) BindStageTexture(i);

  sGlPipeline want;
  const D3DVIEWPORT8& v = state.viewport;
  want.viewport[0] = GLint(v.X);
  want.viewport[1] = GLint(v.Y);
  want.viewport[2] = GLint(v.Width);
  want.viewport[3] = GLint(v.Height);
  want.depthRange[0] = v.MinZ;
  want.depthRange[1] = v.MaxZ;
  // With no depth texture bound the test is off whatever the state says; GL then writes no depth
  // either, so depthMask needs no such condition.
  const bool depth = boundDepth.texture != 0;
  want.depthTest = depth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  want.depthFunc = CompareFunc(rs[D3DRS_ZFUNC]);
  want.depthMask = rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE;
  // Our vertices reach the window with the interface's y; its clockwise is GL's counter-clockwise.
  want.cullFace = rs[D3DRS_CULLMODE] == D3DCULL_NONE ? GL_NONE
                  : rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT
                                                      : GL_BACK;
  want.polygonMode = rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                               : GL_FILL;
  // A larger bias draws nearer: decals win over the surface they lie on.
  want.bias = float(std::min<DWORD>(rs[D3DRS_ZBIAS], 16));
  want.clipPlanes = key.clipPlanes;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &want.blendSrc, &want.blendDst);
  want.blendOp = Lookup(blendOps, rs[D3DRS_BLENDOP]);
  // Blending that gives back the source (one times source plus or minus zero times destination) is no blending:
  // the driver is not told of a change that changes nothing.
  const bool identity = want.blendSrc == GL_ONE && want.blendDst == GL_ZERO &&
                        (want.blendOp == GL_FUNC_ADD || want.blendOp == GL_FUNC_SUBTRACT);
  want.blend = rs[D3DRS_ALPHABLENDENABLE] != 0 && !identity;
  if (!want.blend) {
    // Factors only matter while blending; fixed ones keep an on/off toggle a single change.
    want.blendSrc = GL_ONE;
    want.blendDst = GL_ZERO;
    want.blendOp = GL_FUNC_ADD;
  }
  // Only the four channel bits are kept, so stray higher bits can't make two equal masks look
  // different and cause a needless call.
  want.colourWrite = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  // Without stencil bits in the depth buffer every stencil state is a harmless no-op.
  want.stencilTest = boundStencil && rs[D3DRS_STENCILENABLE];
  // While the test is off these fields keep their initial values, which HandPipeline doesn't send.
  if (want.stencilTest) {
    want.stencilFunc = CompareFunc(rs[D3DRS_STENCILFUNC]);
    want.stencilRef = GLint(rs[D3DRS_STENCILREF] & 0xFF);
    want.stencilMask = rs[D3DRS_STENCILMASK];
    want.stencilFail = Lookup(stencilOps, rs[D3DRS_STENCILFAIL]);
    want.stencilDepthFail = Lookup(stencilOps, rs[D3DRS_STENCILZFAIL]);
    want.stencilPass = Lookup(stencilOps, rs[D3DRS_STENCILPASS]);
    want.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
  }
  HandPipeline(want);
}

// Compares the wanted pipeline with the last one sent and calls GL only for the differences. This
// holds only while `pipeline` mirrors the context: code that changes any of this state elsewhere
// must put it back or clear pipelineKnown, which makes the next draw send everything.
void cGlDevice::HandPipeline(const sGlPipeline& want) {
  sGlPipeline& have = pipeline;
  const bool all = !pipelineKnown;
  if (all) {
    // State no draw changes: front faces and point sprites.
    glFrontFace(GL_CCW);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  }
  if (all || std::memcmp(have.viewport, want.viewport, sizeof want.viewport) != 0)
    glViewport(want.viewport[0], want.viewport[1], want.viewport[2], want.viewport[3]);
  if (all || have.depthRange[0] != want.depthRange[0] || have.depthRange[1] != want.depthRange[1])
    glDepthRange(want.depthRange[0], want.depthRange[1]);
  if (all || have.depthTest != want.depthTest) SetCap(GL_DEPTH_TEST, want.depthTest);
  if (all || have.depthFunc != want.depthFunc) glDepthFunc(want.depthFunc);
  if (all || have.depthMask != want.depthMask) glDepthMask(want.depthMask);
  // GL_NONE stands for culling switched off and is no face glCullFace accepts, so the face is sent
  // only when culling is on.
  if (all || have.cullFace != want.cullFace) {
    SetCap(GL_CULL_FACE, want.cullFace != GL_NONE);
    if (want.cullFace != GL_NONE) glCullFace(want.cullFace);
  }
  if (all || have.polygonMode != want.polygonMode) glPolygonMode(GL_FRONT_AND_BACK, want.polygonMode);
  // The slope factor is 0 and the units are negative, so a bias of 3 moves the surface 3 depth
  // units nearer. Offsets are enabled for filled and wireframe polygons, and both are off at a
  // bias of 0.
  if (all || have.bias != want.bias) {
    SetCap(GL_POLYGON_OFFSET_FILL, want.bias != 0.0f);
    SetCap(GL_POLYGON_OFFSET_LINE, want.bias != 0.0f);
    glPolygonOffset(0.0f, -want.bias);
  }
  // Bit i stands for clip distance i; if any bit changes, all of them are set again. A mask of 5
  // enables distances 0 and 2 and disables the rest.
  if (all || have.clipPlanes != want.clipPlanes)
    for (unsigned i = 0; i < MaxClipPlanes; ++i) SetCap(GL_CLIP_DISTANCE0 + i, (want.clipPlanes >> i) & 1);
  if (all || have.blend != want.blend) SetCap(GL_BLEND, want.blend);
  if (all || have.blendSrc != want.blendSrc || have.blendDst != want.blendDst) glBlendFunc(want.blendSrc, want.blendDst);
  if (all || have.blendOp != want.blendOp) glBlendEquation(want.blendOp);
  // Bits 0 to 3 are red, green, blue and alpha in both interfaces: 7 writes the colour and keeps
  // the target's alpha.
  if (all || have.colourWrite != want.colourWrite) {
    const DWORD w = want.colourWrite;
    glColorMask(w & 1, (w >> 1) & 1, (w >> 2) & 1, (w >> 3) & 1);
  }
  if (all || have.stencilTest != want.stencilTest) SetCap(GL_STENCIL_TEST, want.stencilTest);
  // The stencil values are sent only while the test is on, and all of them when it comes on.
  if (want.stencilTest) {
    // While the test was off, `have` recorded values that were never sent, so comparing with them
    // could skip a call GL still needs. Coming back on therefore counts as all changed.
    const bool fresh = all || !have.stencilTest;
    if (fresh || have.stencilFunc != want.stencilFunc || have.stencilRef != want.stencilRef ||
        have.stencilMask != want.stencilMask)
      glStencilFunc(want.stencilFunc, want.stencilRef, want.stencilMask);
    if (fresh || have.stencilFail != want.stencilFail || have.stencilDepthFail != want.stencilDepthFail ||
        have.stencilPass != want.stencilPass)
      glStencilOp(want.stencilFail, want.stencilDepthFail, want.stencilPass);
    if (fresh || have.stencilWriteMask != want.stencilWriteMask) glStencilMask(want.stencilWriteMask);
  }
  // Recorded only after the calls above, since they compare against the old values.
  have = want;
  pipelineKnown = true;
}

// Binds the stage's texture and sets its sampler from the stage state, returning 0 for no texture,
// 1 for a 2D one and 2 for a cube map. With no texture it returns before touching GL, so the unit
// keeps its earlier binding. Unlike the pipeline, the sampler's values are sent on every call
// without comparison.
uint8_t cGlDevice::BindStageTexture(unsigned i) {
  const cTextureCore* texture = AsTexture(state.texture[i]);
  if (!texture || !texture->handle.name) return 0;
  const DWORD* ts = state.stageState[i];
  const GLenum target = texture->type == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  glActiveTexture(GL_TEXTURE0 + i);
  glBindTexture(target, target == GL_TEXTURE_2D ? SampledName(texture) : texture->handle.name);
  const GLuint sampler = samplers[i];
  // A bound sampler object overrides the texture's own filter and wrap settings, so one texture
  // can be used on two stages with different settings.
  glBindSampler(i, sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(Lookup(addressModes, ts[D3DTSS_ADDRESSU])));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(Lookup(addressModes, ts[D3DTSS_ADDRESSV])));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(Lookup(addressModes, ts[D3DTSS_ADDRESSW])));
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, ts[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER]));
  const float lodBias = AsFloat(ts[D3DTSS_MIPMAPLODBIAS]);  // effect files may carry any bits
  // Infinities and NaN become 0, since std::clamp would let a NaN through; the rest is held to 16
  // levels either way.
  glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::isfinite(lodBias) ? std::clamp(lodBias, -16.0f, 16.0f) : 0.0f);
  // The interface's maximum mip level names the largest image allowed, which is GL's lowest level
  // of detail: 2 keeps sampling from using levels 0 and 1.
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(std::min<DWORD>(ts[D3DTSS_MAXMIPLEVEL], 16)));
  // The colour is packed as ARGB while GL wants RGBA floats: 0x80FF0000 becomes 1, 0, 0 and about
  // 0.5.
  const DWORD border = ts[D3DTSS_BORDERCOLOR];
  const float borderColour[4] = {float((border >> 16) & 0xFF) / 255.0f, float((border >> 8) & 0xFF) / 255.0f,
                                 float(border & 0xFF) / 255.0f, float(border >> 24) / 255.0f};
  glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColour);
  // Leaves unit 0 active, so a later bind that names no unit doesn't land on this stage.
  glActiveTexture(GL_TEXTURE0);
  return texture->type == D3DRTYPE_CUBETEXTURE ? 2 : 1;
}

// Binds the draw's own buffers, or copies caller memory into the shared stream buffers. Each such
// draw replaces the stream buffer's whole contents but keeps its name, so the attribute pointers
// recorded for that name stay usable.
void cGlDevice::BindBuffers(const sDrawCall& draw) {
  if (draw.vertexBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, draw.vertexBuffer->handle.name);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, streamVertices);
    glBufferData(GL_ARRAY_BUFFER, draw.userVertexBytes, draw.userVertices, GL_STREAM_DRAW);
  }
  if (!draw.indexed) return;
  if (draw.indexBuffer) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indexBuffer->handle.name);
  } else {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices);
    // The size follows from the index width: 300 indices take 600 bytes at 16 bits and 1200 at 32.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(draw.elementCount) * (draw.index32 ? 4 : 2), draw.userIndices,
                 GL_STREAM_DRAW);
  }
}

// The buffers are bound before the early return because caller memory must be uploaded for each
// draw even when the layout is unchanged, and because glVertexAttribPointer records whichever
// array buffer is bound at that moment.
void cGlDevice::BindVertices(const sDrawCall& draw) {
  BindBuffers(draw);
  // The VAO keeps the pointers: a draw from the same buffer with the same layout needs none again.
  const GLuint buffer = draw.vertexBuffer ? draw.vertexBuffer->handle.name : streamVertices;
  // These four fields describe what the VAO holds, so code that changes its attribute pointers
  // elsewhere must clear attributesKnown.
  if (attributesKnown && attributeBuffer == buffer && attributeFvf == draw.fvf && attributeStride == draw.stride)
    return;
  attributesKnown = true;
  attributeBuffer = buffer;
  attributeFvf = draw.fvf;
  attributeStride = draw.stride;
  sFvfLayout layout;
  FvfLayout(draw.fvf, &layout);
  const GLsizei stride = GLsizei(draw.stride);
  auto attribute = [&](GLuint location, int offset, GLint size, GLenum type, GLboolean normalised) {
    // A negative offset means the layout lacks this element. Its array is switched off so that an
    // earlier layout's pointer isn't read; the shader then gets the attribute's constant value.
    if (offset < 0) {
      glDisableVertexAttribArray(location);
      return;
    }
    glEnableVertexAttribArray(location);
    // With a buffer bound, GL takes the pointer argument as a byte offset into it.
    glVertexAttribPointer(location, size, type, normalised, stride, reinterpret_cast<const void*>(intptr_t(offset)));
  };
  attribute(0, 0, layout.positionCount, GL_FLOAT, GL_FALSE);
  attribute(3, layout.normalOffset, 3, GL_FLOAT, GL_FALSE);
  attribute(4, layout.pointSizeOffset, 1, GL_FLOAT, GL_FALSE);
  // D3DCOLOR is a BGRA byte quadruple in memory.
  attribute(5, layout.diffuseOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  // GL accepts GL_BGRA as a component count only for normalised attributes, hence the unsigned
  // bytes with GL_TRUE.
  attribute(6, layout.specularOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  // Texture coordinates use locations 7 to 14. Sets past texCount pass -1 and are disabled: with
  // two sets, 7 and 8 are on and 9 to 14 off.
  for (int i = 0; i < 8; ++i)
    attribute(GLuint(7 + i), i < layout.texCount ? layout.texOffset[i] : -1, layout.texSize[i], GL_FLOAT, GL_FALSE);
}

// The order matters: the context is made current before any GL call, the target is bound before
// ApplyState asks about its depth and stencil, and ApplyState fills the key that picks the
// program. Without a target or a program the draw fails and nothing is submitted.
HRESULT cGlDevice::DoDraw(const sDrawCall& draw) {
  MakeCurrent();
  if (!BindTarget()) return D3DERR_INVALIDCALL;
  sFixedKey key;
  ApplyState(draw, key);
  // Program selection: a vertex or pixel shader set by the program picks its translated program; every other draw
  // takes the fixed-function program of its state.
  if ((state.vertexShader & 1) || state.pixelShader) return DrawShaded(draw, key);
  const sGlProgram* program = programs.Get(key);
  if (!program) return D3DERR_INVALIDCALL;
  // The uniforms set next go to the program in use, so the switch comes first. currentProgram
  // spares a repeated switch and must match what GL has.
  if (currentProgram != program->program) glUseProgram(program->program);
  currentProgram = program->program;
  SetFixedUniforms(*program, key, state);

  BindVertices(draw);
  Submit(draw);
  return D3D_OK;
}

// Issues the draw with the state, program and buffers already bound.
void cGlDevice::Submit(const sDrawCall& draw) {
  const GLenum mode = Lookup(primitiveModes, draw.type);
  // A warming draw goes through the whole pipeline, the rasteriser's state and code included; the empty scissor
  // leaves it no pixel. Scissoring is no part of that code, so the draws in play find it built.
  if (warming) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
  }
  if (fill.On()) fill.Begin();
  if (!draw.indexed) {
    // Caller memory is uploaded from its first vertex, so such a draw starts at 0; startVertex
    // applies only to a real vertex buffer.
    glDrawArrays(mode, draw.vertexBuffer ? GLint(draw.startVertex) : 0, GLsizei(draw.elementCount));
  } else {
    const size_t indexSize = draw.index32 ? 4 : 2;
    // GL wants a byte offset: start index 100 is byte 200 with 16-bit indices and 400 with 32-bit
    // ones. Uploaded indices start at 0.
    const size_t first = draw.indexBuffer ? draw.startIndex * indexSize : 0;
    glDrawElementsBaseVertex(mode, GLsizei(draw.elementCount), draw.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(first), draw.indexBuffer ? GLint(draw.baseVertex) : 0);
  }
  // Scissoring is not among the states HandPipeline tracks, so it must be switched off here or the
  // empty rectangle would swallow later draws too.
  if (warming) glDisable(GL_SCISSOR_TEST);
  if (fill.On()) {
    sFillKey key;
    key.vertexShader = uint32_t(state.vertexShader);
    key.pixelShader = uint32_t(state.pixelShader);
    // The factors enter the key only while blending is enabled, so opaque draws aren't split by
    // leftover factors that have no effect.
    if (state.renderState[D3DRS_ALPHABLENDENABLE]) {
      key.blendSrc = uint32_t(state.renderState[D3DRS_SRCBLEND]);
      key.blendDst = uint32_t(state.renderState[D3DRS_DESTBLEND]);
    }
    key.depthWrite = state.renderState[D3DRS_ZWRITEENABLE] != 0;
    fill.End(key, uint32_t(draw.elementCount / 3));
  }
}

}  // namespace platform::d3d8
