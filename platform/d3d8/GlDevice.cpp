// The OpenGL device: resources as GL objects mirrored from their memory, targets, clears, present, read-back.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/GlInternal.h"
#include "platform/d3d8/GlShaders.h"
#include "platform/d3d8/PresentHook.h"
#include "platform/win/PresentRect.h"

namespace platform::d3d8 {
namespace {
PresentHook Hook = nullptr;
void* HookUser = nullptr;

const char* const presentVertex =
    "#version 330 core\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "  vUv = vec2(corner.x, 1.0 - corner.y);  // the image's row 0 is its top\n"
    "  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
// The gamma ramp applies here only: read-back and screenshots see the image before it. The ramp texture holds the
// window's 8-bit values, and each level is read at its texel's centre with nearest filtering: on a software
// rasteriser three such reads of an 8-bit texture cost a third less than integer fetches from a 16-bit one, and this
// pass covers every pixel of every frame.
const char* const presentFragment =
    "#version 330 core\n"
    "in vec2 vUv;\n"
    "uniform sampler2D uImage;\n"
    "uniform sampler2D uRamp;\n"
    "out vec4 fragColour;\n"
    "void main() {\n"
    "  vec3 u = clamp(texture(uImage, vUv).rgb, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;\n"
    "  fragColour = vec4(texture(uRamp, vec2(u.r, 0.5)).r, texture(uRamp, vec2(u.g, 0.5)).g,\n"
    "                    texture(uRamp, vec2(u.b, 0.5)).b, 1.0);\n"
    "}\n";

// With no ramp to apply (each entry gives back its level) the frame is copied as it is.
const char* const presentPlainFragment =
    "#version 330 core\n"
    "in vec2 vUv;\n"
    "uniform sampler2D uImage;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = vec4(texture(uImage, vUv).rgb, 1.0); }\n";

// A ramp entry as the window's 8-bit value: its high byte, as an 8-bit display takes it. Both usual straight ramps
// (level x 257, level x 256) and the game's own at its defaults give back every level so; rounding to the nearest
// value would show white as 254.
uint8_t RampLevel(WORD entry) { return uint8_t(entry >> 8); }

GLenum TargetOf(const cTextureCore* texture) {
  return texture->type == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

GLenum LevelTarget(const cTextureCore* texture, UINT face) {
  return texture->type == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

void DefineLevel(GLenum target, const sGlFormat& f, const cSurface* s, const void* data) {
  if (f.compressed)
    glCompressedTexImage2D(target, GLint(s->level), f.internal, GLsizei(s->desc.Width), GLsizei(s->desc.Height), 0,
                           GLsizei(s->desc.Size), data);
  else
    glTexImage2D(target, GLint(s->level), GLint(f.internal), GLsizei(s->desc.Width), GLsizei(s->desc.Height), 0,
                 f.layout, f.type, data);
}

// A standalone colour or depth surface, or the back buffer: one GL texture of one level.
GLuint MakeSurfaceTexture(const sGlFormat& f, UINT width, UINT height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), GLsizei(width), GLsizei(height), 0, f.layout, f.type, nullptr);
  return name;
}

}  // namespace

cGlDevice::cGlDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                     const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps, SDL_Window* window,
                     SDL_GLContext context)
    : cDeviceBase(d3d, creation, params, caps), window(window), context(context) {}

cGlDevice::~cGlDevice() {
  SDL_GL_MakeCurrent(window, context);
  // Bound objects go while the context lives; what the program still holds is orphaned by the base.
  ReleaseState();
  if (backBuffer) backBuffer->Release();
  if (autoDepth) autoDepth->Release();
  backBuffer = autoDepth = nullptr;
  programs.Clear();
  shaderPrograms.reset();
  if (cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
  SDL_GL_DeleteContext(context);
}

bool cGlDevice::Init() {
  clipControl = SDL_GL_ExtensionSupported("GL_ARB_clip_control") == SDL_TRUE;
  if (clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  s3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
  copyImage = SDL_GL_ExtensionSupported("GL_ARB_copy_image") == SDL_TRUE;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenFramebuffers(1, &drawFbo);
  glGenFramebuffers(1, &readFbo);
  glGenBuffers(1, &streamVertices);
  glGenBuffers(1, &streamIndices);
  glGenSamplers(D3D8_MAX_STAGES, samplers);
  fill.Init(SDL_GL_ExtensionSupported("GL_ARB_pipeline_statistics_query") == SDL_TRUE);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  presentPlainProgram = LinkProgram(presentVertex, presentPlainFragment);
  if (!presentPlainProgram) return false;
  presentPlainImage = glGetUniformLocation(presentPlainProgram, "uImage");
  glGenTextures(1, &rampTexture);
  glBindTexture(GL_TEXTURE_2D, rampTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  ApplyWindowMode(params);
  MakeImplicitSurfaces();
  SetDefaultState();
  if (!backBuffer || !backBuffer->handle.name) return false;
  return glGetError() == GL_NO_ERROR;
}

void cGlDevice::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
}

int SwapIntervalOf(const D3DPRESENT_PARAMETERS& params) {
  if (params.Windowed) return params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ? 1 : 0;
  static constexpr struct {
    UINT interval;
    int refreshes;
  } Intervals[] = {{D3DPRESENT_INTERVAL_ONE, 1},
                   {D3DPRESENT_INTERVAL_TWO, 2},
                   {D3DPRESENT_INTERVAL_THREE, 3},
                   {D3DPRESENT_INTERVAL_FOUR, 4}};
  for (const auto& i : Intervals)
    if (params.FullScreen_PresentationInterval == i.interval) return i.refreshes;
  return 0;
}

// Full screen never changes the display's mode (Wayland and many X servers refuse that): the window covers the
// desktop at the desktop's own mode, the back buffer keeps its size and the present pass scales it in. Where the
// window system refuses even that, the device runs in a window of the back buffer's size and says so by setting
// `Windowed` in the parameters it was given.
void cGlDevice::ApplyWindowMode(D3DPRESENT_PARAMETERS& wanted) {
  swapInterval = SwapIntervalOf(wanted);
  if (SDL_GL_SetSwapInterval(swapInterval) != 0 && swapInterval > 0)
    glLog("the window system offers no vertical sync (%s); the device paces the frames", SDL_GetError());
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
  refreshPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) / hz;
  nextFrame = {};
  if (!wanted.Windowed) {
    // Borderless over the whole display as well: an X server without a window manager ignores the full-screen
    // request itself.
    SDL_Rect desktop{};
    if (display >= 0 && SDL_GetDisplayBounds(display, &desktop) == 0) {
      SDL_SetWindowBordered(window, SDL_FALSE);
      SDL_SetWindowPosition(window, desktop.x, desktop.y);
      SDL_SetWindowSize(window, desktop.w, desktop.h);
      coversDesktop = true;
    }
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return;
    glLog("full screen refused by the window system (%s); running in a window", SDL_GetError());
    wanted.Windowed = TRUE;
  }
  SDL_SetWindowFullscreen(window, 0);
  if (coversDesktop) {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, int(wanted.BackBufferWidth), int(wanted.BackBufferHeight));
    coversDesktop = false;
  }
}

// ---- resources
HRESULT cGlDevice::OnResourceCreated(cResource* resource) {
  MakeCurrent();
  if (auto* buffer = dynamic_cast<cBufferCore*>(resource)) {
    glGenBuffers(1, &buffer->handle.name);
    const GLenum target = buffer->type == D3DRTYPE_INDEXBUFFER ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    if (target == GL_ELEMENT_ARRAY_BUFFER) glBindVertexArray(0);  // keep the VAO's index binding untouched
    glBindBuffer(target, buffer->handle.name);
    // Storage only, as after a discard: a draw reads what a lock wrote, and every unlock uploads its range. Copying
    // the new block's zeros in would touch every page of a large pool before the game writes any of it.
    glBufferData(target, buffer->length, nullptr,
                 (buffer->usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    glBindVertexArray(vao);
    return glGetError() == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
  }
  if (auto* texture = dynamic_cast<cTextureCore*>(resource)) {
    const sGlFormat* f = GlFormatOf(texture->format);
    if (!f) return D3DERR_INVALIDCALL;
    if (texture->pool == D3DPOOL_SYSTEMMEM) return D3D_OK;  // only ever a copy source: memory is enough
    if ((texture->usage & D3DUSAGE_RENDERTARGET) && !f->renderable) return D3DERR_INVALIDCALL;
    // Without S3TC the caller decodes the blocks itself (the image loaders fall back to A8R8G8B8).
    if (f->compressed && !s3tc) return D3DERR_NOTAVAILABLE;
    const GLenum target = TargetOf(texture);
    glGenTextures(1, &texture->handle.name);
    glBindTexture(target, texture->handle.name);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(texture->levels - 1));
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f->swizzle);
    for (UINT face = 0; face < texture->Faces(); ++face)
      for (UINT level = 0; level < texture->levels; ++level) {
        cSurface* s = texture->Surface(face, level);
        // Compressed levels need their bytes to be defined; the others start empty.
        DefineLevel(LevelTarget(texture, face), *f, s, f->compressed ? s->Bits() : nullptr);
      }
    const bool copied = copyImage && (texture->usage & D3DUSAGE_RENDERTARGET) && texture->type == D3DRTYPE_TEXTURE &&
                        texture->levels == 1 && !f->compressed;
    if (copied) {
      sSampledCopy& c = sampledCopies[texture->handle.name];
      c.width = GLsizei(texture->Surface(0, 0)->desc.Width);
      c.height = GLsizei(texture->Surface(0, 0)->desc.Height);
      glGenTextures(1, &c.copy);
      glBindTexture(GL_TEXTURE_2D, c.copy);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f->swizzle);
      DefineLevel(GL_TEXTURE_2D, *f, texture->Surface(0, 0), nullptr);
    }
    return glGetError() == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
  }
  if (auto* surface = dynamic_cast<cSurface*>(resource)) {
    if (!(surface->desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) return D3D_OK;
    const sGlFormat* f = GlFormatOf(surface->desc.Format);
    if (!f || !f->renderable) return D3DERR_INVALIDCALL;
    surface->handle.name = MakeSurfaceTexture(*f, surface->desc.Width, surface->desc.Height);
    if (surface == backBuffer) {
      // A flip may have left the frame buffer object holding the old front image.
      if (boundColour.texture == frontTexture) boundColour = sAttachment{};
      if (frontTexture) glDeleteTextures(1, &frontTexture);
      frontTexture = MakeSurfaceTexture(*f, surface->desc.Width, surface->desc.Height);
    }
    return glGetError() == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
  }
  return D3D_OK;
}

void cGlDevice::OnResourceDestroyed(cResource* resource) {
  MakeCurrent();
  if (!resource->handle.name) return;
  if (resource->type == D3DRTYPE_VERTEXBUFFER || resource->type == D3DRTYPE_INDEXBUFFER) {
    glDeleteBuffers(1, &resource->handle.name);
  } else {
    if (boundColour.texture == resource->handle.name) boundColour = sAttachment{};
    if (boundDepth.texture == resource->handle.name) boundDepth = sAttachment{};
    if (auto c = sampledCopies.find(resource->handle.name); c != sampledCopies.end()) {
      glDeleteTextures(1, &c->second.copy);
      sampledCopies.erase(c);
    }
    glDeleteTextures(1, &resource->handle.name);
  }
  resource->handle.name = 0;
}

cGlDevice::sAttachment cGlDevice::AttachmentOf(const cSurface* surface) {
  sAttachment a;
  if (!surface) return a;
  if (surface->owner) {
    a.texture = surface->owner->handle.name;
    a.target = LevelTarget(surface->owner, surface->face);
    a.level = GLint(surface->level);
  } else {
    a.texture = surface->handle.name;
  }
  return a;
}

void cGlDevice::ReadSurface(const cSurface* surface, void* out, GLenum layout, GLenum type) {
  const sAttachment a = AttachmentOf(surface);
  const bool depth = IsDepthFormat(surface->desc.Format);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, a.target,
                         a.texture, a.level);
  glReadPixels(0, 0, GLsizei(surface->desc.Width), GLsizei(surface->desc.Height), layout, type, out);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, a.target, 0, 0);
}

HRESULT cGlDevice::OnSurfaceLock(cSurface* surface, DWORD) {
  MakeCurrent();
  // Images the GPU draws into are read back; every other surface's memory is already the truth.
  const bool drawn = (surface->desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
  if (!drawn || !AttachmentOf(surface).texture) return D3D_OK;
  const sGlFormat* f = GlFormatOf(surface->desc.Format);
  if (!f || f->compressed) return D3DERR_INVALIDCALL;
  ReadSurface(surface, surface->Bits(), f->layout, f->type);
  return D3D_OK;
}

void cGlDevice::UploadLevel(cTextureCore* texture, cSurface* s) {
  const sGlFormat* f = GlFormatOf(texture->format);
  if (!f || !texture->handle.name) return;
  if (auto c = sampledCopies.find(texture->handle.name); c != sampledCopies.end()) c->second.stale = true;
  const GLenum target = TargetOf(texture);
  glBindTexture(target, texture->handle.name);
  const GLenum level = LevelTarget(texture, s->face);
  if (f->compressed) {
    glCompressedTexSubImage2D(level, GLint(s->level), 0, 0, GLsizei(s->desc.Width), GLsizei(s->desc.Height),
                              f->internal, GLsizei(s->desc.Size), s->Bits());
    return;
  }
  // Only the locked rows and columns travel.
  const RECT r = s->lockRect;
  const UINT bytes = FormatPitch(s->desc.Format, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(s->desc.Width));
  glTexSubImage2D(level, GLint(s->level), r.left, r.top, r.right - r.left, r.bottom - r.top, f->layout, f->type,
                  s->Bits() + size_t(r.top) * s->Pitch() + size_t(r.left) * bytes);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void cGlDevice::OnSurfaceUnlock(cSurface* surface) {
  MakeCurrent();
  if (surface->owner) {
    UploadLevel(surface->owner, surface);
    return;
  }
  if (!surface->handle.name || IsDepthFormat(surface->desc.Format)) return;
  const sGlFormat* f = GlFormatOf(surface->desc.Format);
  if (!f) return;
  if (surface == backBuffer) backDrawn = true;
  glBindTexture(GL_TEXTURE_2D, surface->handle.name);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(surface->desc.Width), GLsizei(surface->desc.Height), f->layout,
                  f->type, surface->Bits());
}

void cGlDevice::OnBufferLock(cBufferCore* buffer, DWORD flags) {
  MakeCurrent();
  if (!(flags & D3DLOCK_DISCARD) || !buffer->handle.name) return;
  // Orphan the storage: draws in flight keep the old one, the new contents start on unlock.
  const GLenum target = buffer->type == D3DRTYPE_INDEXBUFFER ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
  if (target == GL_ELEMENT_ARRAY_BUFFER) glBindVertexArray(0);
  glBindBuffer(target, buffer->handle.name);
  glBufferData(target, buffer->length, nullptr, GL_STREAM_DRAW);
  glBindVertexArray(vao);
}

void cGlDevice::OnBufferUnlock(cBufferCore* buffer) {
  MakeCurrent();
  if (!buffer->handle.name) return;
  const GLenum target = buffer->type == D3DRTYPE_INDEXBUFFER ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
  if (target == GL_ELEMENT_ARRAY_BUFFER) glBindVertexArray(0);
  glBindBuffer(target, buffer->handle.name);
  glBufferSubData(target, buffer->lockOffset, buffer->lockSize, buffer->Data() + buffer->lockOffset);
  glBindVertexArray(vao);
}

// ---- targets, clear, present
bool cGlDevice::BindTarget() {
  const cSurface* colourSurface = AsSurface(state.renderTarget);
  const cSurface* depthSurface = AsSurface(state.depthStencil);
  const sAttachment colour = AttachmentOf(colourSurface);
  const sAttachment depth = AttachmentOf(depthSurface);
  if (colourSurface && colourSurface == backBuffer) backDrawn = true;
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
  if (colour.texture != boundColour.texture || colour.target != boundColour.target ||
      colour.level != boundColour.level) {
    // The target left behind is copied now, while its own pass is all that is queued.
    if (boundColour.texture != colour.texture) RefreshCopy(boundColour.texture);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour.target, colour.texture, colour.level);
    boundColour = colour;
  }
  if (auto c = sampledCopies.find(colour.texture); c != sampledCopies.end()) c->second.stale = true;
  if (depth.texture != boundDepth.texture || depth.target != boundDepth.target || depth.level != boundDepth.level) {
    const sFormatInfo* info = depthSurface ? FormatInfo(depthSurface->desc.Format) : nullptr;
    const bool stencil = info && info->stencilBits > 0;
    if (boundDepth.texture)
      glFramebufferTexture2D(GL_FRAMEBUFFER, boundStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                             boundDepth.target, 0, 0);
    if (depth.texture)
      glFramebufferTexture2D(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                             depth.target, depth.texture, depth.level);
    boundDepth = depth;
    boundStencil = stencil;
  }
  return colour.texture && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void cGlDevice::RefreshCopy(GLuint target) {
  const auto c = sampledCopies.find(target);
  if (c == sampledCopies.end() || !c->second.stale) return;
  glCopyImageSubData(target, GL_TEXTURE_2D, 0, 0, 0, 0, c->second.copy, GL_TEXTURE_2D, 0, 0, 0, 0, c->second.width,
                     c->second.height, 1);
  c->second.stale = false;
}

GLuint cGlDevice::SampledName(const cTextureCore* texture) {
  const GLuint name = texture->handle.name;
  const auto c = sampledCopies.find(name);
  if (c == sampledCopies.end()) return name;
  // A target sampled while it is drawn into reads itself, as before.
  if (boundColour.texture == name) return name;
  RefreshCopy(name);
  return c->second.copy;
}

HRESULT cGlDevice::DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                           DWORD stencil) {
  MakeCurrent();
  if (!BindTarget()) return D3DERR_INVALIDCALL;
  ForgetPipeline();
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
  }
  if ((flags & D3DCLEAR_STENCIL) && boundStencil) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    glClearStencil(GLint(stencil & 0xFF));
  }
  // The clear covers the viewport, or the given rectangles inside it.
  const D3DVIEWPORT8& v = state.viewport;
  glEnable(GL_SCISSOR_TEST);
  if (count == 0) {
    glScissor(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    glClear(mask);
  }
  for (DWORD i = 0; i < count; ++i) {
    const LONG left = std::max<LONG>(rects[i].x1, LONG(v.X)), top = std::max<LONG>(rects[i].y1, LONG(v.Y));
    const LONG right = std::min<LONG>(rects[i].x2, LONG(v.X + v.Width));
    const LONG bottom = std::min<LONG>(rects[i].y2, LONG(v.Y + v.Height));
    if (left >= right || top >= bottom) continue;
    glScissor(left, top, right - left, bottom - top);
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

HRESULT cGlDevice::DoPresent() {
  MakeCurrent();
  if (!backBuffer || !backBuffer->handle.name) return D3DERR_INVALIDCALL;
  ForgetPipeline();
  const UINT w = params.BackBufferWidth, h = params.BackBufferHeight;
  // The front image keeps the frame as drawn, before the ramp, for GetFrontBuffer. A copying swap keeps the back
  // buffer's picture, so the frame is copied; otherwise the drawn image itself becomes the front one and the next
  // frame is drawn into the old front image: a frame-sized copy less, and the rasteriser is not waited for at it. A
  // present with nothing drawn since the last one shows that frame again.
  const bool copies = params.SwapEffect == D3DSWAPEFFECT_COPY || params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
  if (copies) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->handle.name, 0);
    glBindTexture(GL_TEXTURE_2D, frontTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(w), GLsizei(h));
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  } else if (backDrawn && frontTexture) {
    std::swap(backBuffer->handle.name, frontTexture);
  }
  backDrawn = false;

  uint8_t ramp[sizeof rampShown];
  bool plain = true;
  for (int i = 0; i < 256; ++i) {
    ramp[4 * i] = RampLevel(gamma.red[i]);
    ramp[4 * i + 1] = RampLevel(gamma.green[i]);
    ramp[4 * i + 2] = RampLevel(gamma.blue[i]);
    ramp[4 * i + 3] = 0xFF;
    plain = plain && ramp[4 * i] == i && ramp[4 * i + 1] == i && ramp[4 * i + 2] == i;
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, rampTexture);
  // The ramp changes with the settings only: sent again then, not every frame.
  if (!rampKnown || std::memcmp(ramp, rampShown, sizeof ramp) != 0) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, ramp);
    std::memcpy(rampShown, ramp, sizeof ramp);
    rampKnown = true;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frontTexture);
  glBindSampler(0, 0);
  glBindSampler(1, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The frame is scaled into the window with its aspect kept; the bars beside it are black.
  int drawableW = 0, drawableH = 0;
  SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
  const sPresentRect into = PresentRect(w, h, UINT(std::max(drawableW, 0)), UINT(std::max(drawableH, 0)));
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Bars are cleared only where the frame leaves some: the pass writes every pixel it covers, opaque.
  if (into.x != 0 || into.y != 0 || into.width != drawableW || into.height != drawableH) {
    glViewport(0, 0, drawableW, drawableH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glViewport(into.x, into.y, into.width, into.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (!plain && !presentProgramTried) {
    presentProgramTried = true;
    presentProgram = LinkProgram(presentVertex, presentFragment);
    presentImage = presentProgram ? glGetUniformLocation(presentProgram, "uImage") : -1;
    presentRamp = presentProgram ? glGetUniformLocation(presentProgram, "uRamp") : -1;
  }
  if (plain || !presentProgram) {
    glUseProgram(presentPlainProgram);
    glUniform1i(presentPlainImage, 0);
  } else {
    glUseProgram(presentProgram);
    glUniform1i(presentImage, 0);
    glUniform1i(presentRamp, 1);
  }
  // Counted as the draws are (shader 0, 0): it covers the whole window each frame.
  if (fill.On()) fill.Begin();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (fill.On()) fill.End(sFillKey{}, 1);
  fill.Frame();
  if (Hook) Hook(window, drawableW, drawableH, HookUser);
  SDL_GL_SwapWindow(window);
  PaceFrame();
  return D3D_OK;
}

// The software rasteriser shades a frame's queued draws only when they are flushed, and until then its threads
// wait; a flush in the middle of the frame sets them to work while the caller submits the rest.
void cGlDevice::SubmitDrawing() {
  MakeCurrent();
  glFlush();
}

void cGlDevice::PaceFrame() {
  if (swapInterval <= 0) return;
  const auto period = refreshPeriod * swapInterval;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextFrame) {
    std::this_thread::sleep_until(nextFrame);
    nextFrame += period;
    return;
  }
  // Late, or the swap itself waited for the refresh: the next frame may come a little early, so that a swap that
  // waits is never held past its refresh.
  nextFrame = now + period - period / 8;
}

HRESULT cGlDevice::DoReset(D3DPRESENT_PARAMETERS& newParams) {
  MakeCurrent();
  ApplyWindowMode(newParams);
  ForgetPipeline();
  boundColour = boundDepth = sAttachment{};
  return D3D_OK;
}

HRESULT cGlDevice::DoReadFront(cSurface* dest) {
  MakeCurrent();
  const UINT w = params.BackBufferWidth, h = params.BackBufferHeight;
  // Rows of the destination's width are read in place: no second frame-sized block to fill and copy.
  const bool inPlace = dest->Pitch() == w * 4;
  std::vector<uint8_t> pixels(inPlace ? 0 : size_t(w) * h * 4);
  uint8_t* const into = inPlace ? dest->Bits() : pixels.data();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frontTexture, 0);
  glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, into);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  for (UINT y = 0; y < h; ++y) {
    uint8_t* row = dest->Bits() + size_t(y) * dest->Pitch();
    if (!inPlace) std::memcpy(row, pixels.data() + size_t(y) * w * 4, size_t(w) * 4);
    for (UINT x = 0; x < w; ++x) row[4 * x + 3] = 0xFF;
  }
  return D3D_OK;
}

void cGlDevice::DoCursor() {
  if (cursorImage && cursorImage->HasBits()) {
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
        cursorImage->Bits(), int(cursorImage->desc.Width), int(cursorImage->desc.Height), 32,
        int(cursorImage->Pitch()), SDL_PIXELFORMAT_ARGB8888);
    if (image) {
      SDL_Cursor* made = SDL_CreateColorCursor(image, int(cursorHotX), int(cursorHotY));
      SDL_FreeSurface(image);
      if (made) {
        SDL_SetCursor(made);
        if (cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
        cursor = made;
      }
    }
  }
  SDL_ShowCursor(cursorShown ? SDL_ENABLE : SDL_DISABLE);
}

void SetPresentHook(PresentHook hook, void* user) {
  Hook = hook;
  HookUser = user;
}

}  // namespace platform::d3d8
