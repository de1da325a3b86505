// Inside the OpenGL device: GL headers, the format table, the fixed-function program cache and the device class.
// Conventions, settled here once:
// - every colour target (the back buffer too) is a GL texture whose row 0 is the image's top row, so textures
//   rendered to are sampled exactly like uploaded ones; the window sees the image flipped in the present pass;
// - clip z runs 0..1 (glClipControl where present); row-vector matrices are uploaded as they are, which GLSL
//   reads as the transpose, so `m * v` computes the row-vector product;
// - geometry moves half a pixel so that integer coordinates land on pixel centres as on the original interface.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/d3d8/DeviceBase.h"
#include "platform/d3d8/GlFillCounter.h"
#include "platform/d3d8/GlFixedFunction.h"

struct SDL_Window;
typedef void* SDL_GLContext;

namespace platform::d3d8 {

class cGlShaderPrograms;
void glLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- formats
struct sGlFormat {
  D3DFORMAT format;
  GLenum internal, layout, type;  // layout/type: the client bytes as the surface memory holds them
  GLint swizzle[4];
  bool compressed;
  bool renderable;
};
const sGlFormat* GlFormatOf(D3DFORMAT format);

// ---- programs: the fixed-function pipeline and the shared linker live in GlFixedFunction.h

// ---- the device
// The fixed pipeline's GL state as a draw last handed it to the driver. Every field is a value the driver sees, so
// a draw calls GL only for what differs: the software rasterizer copies its whole fragment state on each change.
struct sGlPipeline {
  GLint viewport[4] = {};
  float depthRange[2] = {};
  GLboolean depthTest = GL_FALSE, depthMask = GL_TRUE;
  GLenum depthFunc = GL_LESS;
  GLenum cullFace = GL_NONE;  // GL_NONE: culling off
  GLenum polygonMode = GL_FILL;
  float bias = 0.0f;
  unsigned clipPlanes = 0;
  GLboolean blend = GL_FALSE;
  GLenum blendSrc = GL_ONE, blendDst = GL_ZERO, blendOp = GL_FUNC_ADD;
  DWORD colourWrite = 0xF;
  GLboolean stencilTest = GL_FALSE;
  GLenum stencilFunc = GL_ALWAYS, stencilFail = GL_KEEP, stencilDepthFail = GL_KEEP, stencilPass = GL_KEEP;
  GLint stencilRef = 0;
  GLuint stencilMask = 0xFF, stencilWriteMask = 0xFF;
};

// How many display refreshes a swap waits for: in a window the copy-with-vertical-sync swap waits for one; in full
// screen the presentation interval counts them (the immediate and the default interval wait for none).
int SwapIntervalOf(const D3DPRESENT_PARAMETERS& params);

class cGlDevice final : public cDeviceBase {
 public:
  cGlDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation, const D3DPRESENT_PARAMETERS& params,
            const D3DCAPS8& caps, SDL_Window* window, SDL_GLContext context);
  ~cGlDevice() override;
  bool Init();

  HRESULT OnResourceCreated(cResource* resource) override;
  void OnResourceDestroyed(cResource* resource) override;
  HRESULT OnSurfaceLock(cSurface* surface, DWORD flags) override;
  void OnSurfaceUnlock(cSurface* surface) override;
  void OnBufferLock(cBufferCore* buffer, DWORD flags) override;
  void OnBufferUnlock(cBufferCore* buffer) override;
  void OnShaderDeleted(DWORD handle) override;

 protected:
  HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT DoDraw(const sDrawCall& draw) override;
  HRESULT DoPresent() override;
  HRESULT DoReset(D3DPRESENT_PARAMETERS& params) override;
  HRESULT DoReadFront(cSurface* dest) override;
  void DoCursor() override;
  void SubmitDrawing() override;
  void WarmDraws(bool on) override { warming = on; }

 private:
  struct sAttachment {
    GLuint texture = 0;
    GLenum target = GL_TEXTURE_2D;
    GLint level = 0;
  };
  static sAttachment AttachmentOf(const cSurface* surface);
  bool BindTarget();
  void ReadSurface(const cSurface* surface, void* out, GLenum layout, GLenum type);
  void UploadLevel(cTextureCore* texture, cSurface* surface);
  void ApplyState(const sDrawCall& draw, sFixedKey& key);
  void HandPipeline(const sGlPipeline& want);
  // Paths that set GL state of their own (clear, present, shader draws) make the next draw hand everything again.
  void ForgetPipeline() {
    pipelineKnown = false;
    currentProgram = 0;
    attributesKnown = false;
  }
  void BindVertices(const sDrawCall& draw);
  uint8_t BindStageTexture(unsigned stage);  // the sampler kind: 0 none, 1 2D, 2 cube
  // The texture a draw samples for a render-target texture: its copy, brought up to date first where it was drawn
  // into since (sampling the target itself makes llvmpipe finish all the work queued so far).
  GLuint SampledName(const cTextureCore* texture);
  void RefreshCopy(GLuint target);
  void BindBuffers(const sDrawCall& draw);
  void Submit(const sDrawCall& draw);
  HRESULT DrawShaded(const sDrawCall& draw, sFixedKey& fixed);  // GlShaders.cpp
  void ApplyWindowMode(D3DPRESENT_PARAMETERS& wanted);
  // Where the window system's swap does not wait for the refresh it was asked to wait for (Xvfb, some software
  // drivers), the device waits: frames asked to wait come no faster than the display refreshes.
  void PaceFrame();
  // Other GL users in the process (the logo's renderer, the dialog overlay) leave their own context current; every
  // entry that touches GL takes the device's back first.
  void MakeCurrent();

  SDL_Window* window;
  SDL_GLContext context;
  sGlPipeline pipeline;  // valid while pipelineKnown
  bool pipelineKnown = false;
  GLuint currentProgram = 0;  // 0: not known
  // The fixed-function vertex layout last pointed at: buffer, vertex format and stride.
  bool attributesKnown = false;
  GLuint attributeBuffer = 0;
  DWORD attributeFvf = 0, attributeStride = 0;
  bool coversDesktop = false;  // full screen made the window borderless over the display
  bool clipControl = false;
  bool s3tc = false;  // compressed DXT textures can be sampled
  GLuint vao = 0, drawFbo = 0, readFbo = 0;
  GLuint streamVertices = 0, streamIndices = 0;
  GLuint samplers[D3D8_MAX_STAGES] = {};
  // The last frame shown, before the gamma ramp, for GetFrontBuffer. A discarding or flipping swap hands the drawn
  // image over to it and draws the next frame into the one it held; a copying swap copies the frame into it.
  GLuint frontTexture = 0;
  bool backDrawn = false;  // the back buffer was drawn, cleared or written since the last present
  bool warming = false;    // draws cover no pixel (platform::WarmDraws)
  // The frame through the gamma ramp: linked at the first present whose ramp changes a level, which most runs
  // never have; a link that failed leaves such frames plain.
  GLuint presentProgram = 0, rampTexture = 0;
  bool presentProgramTried = false;
  uint8_t rampShown[256 * 4] = {};  // the ramp texture's contents, valid while rampKnown
  bool rampKnown = false;
  GLint presentRamp = -1, presentImage = -1;
  GLuint presentPlainProgram = 0;  // the frame copied as it is, for a ramp that gives back every level
  GLint presentPlainImage = -1;
  sAttachment boundColour, boundDepth;
  // A 2D colour render-target texture of one level is sampled from a copy of its own, taken when the frame buffer
  // leaves it: the software rasteriser then never waits for the whole frame queued so far at a draw that samples it
  // (the shadow atlas drawn at the frame's start waited 7-8 ms at the first shadow projected on the ground), only
  // for the target's own small pass. Keyed by the target's GL name; none without glCopyImageSubData.
  struct sSampledCopy {
    GLuint copy = 0;
    GLsizei width = 0, height = 0;
    bool stale = false;  // drawn into (or written) since the copy was taken
  };
  std::unordered_map<GLuint, sSampledCopy> sampledCopies;
  bool copyImage = false;
  bool boundStencil = false;
  cGlPrograms programs;
  cGlFillCounter fill;
  std::unique_ptr<cGlShaderPrograms> shaderPrograms;
  void* cursor = nullptr;  // SDL_Cursor
  int swapInterval = 0;
  std::chrono::steady_clock::duration refreshPeriod{};
  std::chrono::steady_clock::time_point nextFrame{};
};

}  // namespace platform::d3d8
