/*
 * Keeps the device state, checks the calls of the interface and passes the real work to hooks such
 * as DoDraw, DoClear, DoPresent and DoReset. Setters store into one state block, whose pointers
 * hold counted references; draws gather that state into an sDrawCall, which ValidateDraw must
 * accept before DoDraw sees it. The device also keeps a list of its living resources, which Reset
 * and the destructor walk. The implicit surfaces must exist before the default state is set,
 * because the default state binds them.
 */
#include "platform/d3d8/DeviceBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/DirectDraw.h"
#include "platform/d3d8/Fvf.h"

namespace platform::d3d8 {
namespace {

// One limit for textures, render targets, depth surfaces and the back buffer, and the one
// CommonCaps reports. Image surfaces may be four times as large.
constexpr UINT MaxTextureEdge = 8192;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Holds a new reference in `slot` and lets go of the old one.
template <class T>
void Rebind(T*& slot, T* value) {
  // The new reference is taken first because `value` may be the object already in `slot`;
  // releasing first could destroy it when the slot holds its last reference.
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

// One render state and its start value. States missing from the table keep the value a new
// sDeviceState has.
struct sDefaultState {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
// The interface's documented start values (floats as their bits).
const sDefaultState defaultStates[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGEND, 0x3F800000},      // 1.0
    {D3DRS_FOGDENSITY, 0x3F800000},  // 1.0
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_POINTSIZE, 0x3F800000},
    {D3DRS_POINTSIZE_MIN, 0x3F800000},
    {D3DRS_POINTSCALE_A, 0x3F800000},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_POINTSIZE_MAX, 0x42800000},  // 64.0
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONORDER, 3},
    {D3DRS_NORMALORDER, 1},
};

}  // namespace

// Maps the scattered transform numbers to a dense index: view 0, projection 1, the eight texture
// matrices 2 to 9 and the four world matrices 10 to 13. D3DTS_TEXTURE3, for example, gives 2 + 3 =
// 5. Anything else gives -1, which callers must refuse before they index state.transform.
int TransformSlot(D3DTRANSFORMSTATETYPE which) {
  if (which == D3DTS_VIEW) return 0;
  if (which == D3DTS_PROJECTION) return 1;
  if (which >= D3DTS_TEXTURE0 && which <= D3DTS_TEXTURE7) return 2 + int(which - D3DTS_TEXTURE0);
  if (which >= D3DTS_WORLD && which <= D3DTS_WORLD3) return 10 + int(which - D3DTS_WORLD);
  return -1;
}

// Render states carry floats as raw bits, so this reinterprets and does not convert: 0x3F800000
// gives 1.0. The copy avoids reading one type through a pointer to another.
float AsFloat(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

DWORD AsBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Lists use separate vertices for each primitive while strips and fans share them: 10 triangles
// take 30 vertices as a list and 12 as a strip. An unknown type gives 0, which ValidateDraw
// refuses.
UINT PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
  }
  return 0;
}

cDeviceBase::cDeviceBase(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                         const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : d3d(d3d), creation(creation), params(params), caps(caps) {
  // The device holds its own reference to the parent interface until the end of the destructor.
  d3d->AddRef();
  // The start ramp is the identity: multiplying by 257 spreads 0 to 255 over the full 16-bit
  // range, with 1 giving 0x0101 and 255 giving 65535.
  for (unsigned i = 0; i < 256; ++i) gamma.red[i] = gamma.green[i] = gamma.blue[i] = WORD(i * 257);
}

cDeviceBase::~cDeviceBase() {
  // Bindings go first and the device's own references next, so that the walk over `living` is left
  // for resources others still hold. The parent interface is released last.
  ReleaseState();
  if (cursorImage) cursorImage->Release();
  if (backBuffer) backBuffer->Release();
  if (autoDepth) autoDepth->Release();
  // What the program still holds outlives us: it must no longer reach back.
  for (cResource* resource : living) resource->DeviceGone();
  d3d->Release();
}

// The list holds plain pointers and takes no reference, so being listed does not keep a resource
// alive.
void cDeviceBase::Register(cResource* resource) { living.push_back(resource); }

// The last entry fills the gap, which avoids shifting the rest but changes the order of the list.
// A resource that is not listed is ignored.
void cDeviceBase::Unregister(cResource* resource) {
  auto it = std::find(living.begin(), living.end(), resource);
  if (it != living.end()) {
    *it = living.back();
    living.pop_back();
  }
}

// Appends one formatted line to the call log, or does nothing when no log is attached. A line
// longer than 255 characters is cut.
void cDeviceBase::Note(const char* format, ...) {
  if (!log) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log->emplace_back(line);
}

// Creates the back buffer and, if asked for, the depth surface from `params`, and binds both. The
// member pointers are overwritten without a release, so old surfaces must be gone before the call,
// as Reset arranges.
void cDeviceBase::MakeImplicitSurfaces() {
  D3DSURFACE_DESC desc{};
  desc.Format = params.BackBufferFormat;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.Width = params.BackBufferWidth;
  desc.Height = params.BackBufferHeight;
  desc.Size = FormatLevelSize(desc.Format, desc.Width, desc.Height);
  backBuffer = new cSurface(this, nullptr, desc, 0, 0);
  OnResourceCreated(backBuffer);
  // The binding takes a reference besides the one in backBuffer, so choosing another render target
  // does not destroy the back buffer.
  Rebind(state.renderTarget, static_cast<IDirect3DSurface8*>(backBuffer));
  if (params.EnableAutoDepthStencil) {
    // The description is reused: size, type and pool stay those of the back buffer, while format,
    // usage and byte size are replaced.
    desc.Format = params.AutoDepthStencilFormat;
    desc.Usage = D3DUSAGE_DEPTHSTENCIL;
    desc.Size = FormatLevelSize(desc.Format, desc.Width, desc.Height);
    autoDepth = new cSurface(this, nullptr, desc, 0, 0);
    OnResourceCreated(autoDepth);
    Rebind(state.depthStencil, static_cast<IDirect3DSurface8*>(autoDepth));
  }
}

// Drops every counted pointer in `state` and leaves it null. This has to happen before the block
// is overwritten as a whole, or those references would leak.
void cDeviceBase::ReleaseState() {
  for (auto& texture : state.texture) Rebind(texture, static_cast<IDirect3DBaseTexture8*>(nullptr));
  for (auto& stream : state.stream) Rebind(stream, static_cast<IDirect3DVertexBuffer8*>(nullptr));
  Rebind(state.indices, static_cast<IDirect3DIndexBuffer8*>(nullptr));
  Rebind(state.renderTarget, static_cast<IDirect3DSurface8*>(nullptr));
  Rebind(state.depthStencil, static_cast<IDirect3DSurface8*>(nullptr));
}

// Puts the whole state block back to its start values and binds the implicit surfaces again. Only
// `state` is replaced, so shader objects, the gamma ramp and the cursor are not touched here.
void cDeviceBase::SetDefaultState() {
  ReleaseState();
  sDeviceState fresh;
  for (const sDefaultState& entry : defaultStates) fresh.renderState[entry.state] = entry.value;
  // Depth testing starts enabled only if the device made its own depth surface.
  fresh.renderState[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  for (unsigned stage = 0; stage < D3D8_MAX_STAGES; ++stage) {
    DWORD* s = fresh.stageState[stage];
    // Stage 0 multiplies the texture colour with the current colour and takes alpha from the
    // texture; the later stages start disabled.
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Each stage starts with the texture coordinate set of its own number.
    s[D3DTSS_TEXCOORDINDEX] = stage;
    s[D3DTSS_ADDRESSU] = s[D3DTSS_ADDRESSV] = s[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    s[D3DTSS_MAGFILTER] = s[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    s[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    s[D3DTSS_MAXANISOTROPY] = 1;
  }
  for (D3DMATRIX& m : fresh.transform) m = Identity();
  fresh.viewport = D3DVIEWPORT8{0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
  // Every light gets a white directional default along +z, so that LightEnable on a light that was
  // never set finds usable values.
  for (D3DLIGHT8& light : fresh.light) {
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
    light.Direction = D3DVECTOR{0, 0, 1};
  }
  // This plain copy counts no references. It relies on ReleaseState having emptied the old
  // pointers, and the two Rebind calls below then take proper references.
  state = fresh;
  Rebind(state.renderTarget, static_cast<IDirect3DSurface8*>(backBuffer));
  Rebind(state.depthStencil, static_cast<IDirect3DSurface8*>(autoDepth));
}

// ---- device, frames and presentation
HRESULT cDeviceBase::TestCooperativeLevel() { return cooperativeLevel; }

UINT cDeviceBase::GetAvailableTextureMem() { return GetVideoMemory().textureTotal; }

HRESULT cDeviceBase::ResourceManagerDiscardBytes(DWORD bytes) {
  Note("ResourceManagerDiscardBytes %u", bytes);
  return D3D_OK;
}

// The caller receives a reference of its own and has to release it; the other getters that return
// an object work the same way.
HRESULT cDeviceBase::GetDirect3D(IDirect3D8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  d3d->AddRef();
  *out = d3d;
  return D3D_OK;
}

HRESULT cDeviceBase::GetDeviceCaps(D3DCAPS8* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = caps;
  return D3D_OK;
}

HRESULT cDeviceBase::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  return d3d->GetAdapterDisplayMode(creation.AdapterOrdinal, mode);
}

HRESULT cDeviceBase::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = creation;
  return D3D_OK;
}

// Keeps a private system-memory copy of the image, so later changes to the caller's surface do not
// alter the cursor. The previous cursor stays in place if a check or the read fails.
HRESULT cDeviceBase::SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface8* image) {
  cSurface* source = AsSurface(image);
  Note("SetCursorProperties %u %u", hotX, hotY);
  // The hot spot must lie inside the image: for a width of 32, hotX may be 0 to 31.
  if (!source || source->desc.Format != D3DFMT_A8R8G8B8 || source->desc.Width > 256 || source->desc.Height > 256 ||
      hotX >= source->desc.Width || hotY >= source->desc.Height)
    return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc = source->desc;
  desc.Pool = D3DPOOL_SYSTEMMEM;
  desc.Usage = 0;
  cSurface* copy = new cSurface(nullptr, nullptr, desc, 0, 0);
  // The source's bytes are read only after this hook succeeds; on failure the new copy is released
  // again.
  const HRESULT read = OnSurfaceLock(source, D3DLOCK_READONLY);
  if (FAILED(read)) {
    copy->Release();
    return read;
  }
  std::memcpy(copy->Bits(), source->Bits(), desc.Size);
  if (cursorImage) cursorImage->Release();
  cursorImage = copy;
  cursorHotX = hotX;
  cursorHotY = hotY;
  DoCursor();
  return D3D_OK;
}

// The position is only stored: unlike a new image or a change of visibility, it does not call
// DoCursor.
void cDeviceBase::SetCursorPosition(int x, int y, DWORD flags) {
  Note("SetCursorPosition %d %d %u", x, y, flags);
  cursorX = x;
  cursorY = y;
}

// Returns the visibility from before the call.
BOOL cDeviceBase::ShowCursor(BOOL show) {
  Note("ShowCursor %d", show);
  const BOOL was = cursorShown;
  cursorShown = show != FALSE;
  DoCursor();
  return was;
}

// Works in a strict order: check the parameters, refuse while foreign DEFAULT-pool resources live,
// let DoReset act, and only then replace parameters, surfaces and state. Up to a failing DoReset,
// the members handled here stay as they were.
HRESULT cDeviceBase::Reset(D3DPRESENT_PARAMETERS* newParams) {
  if (!newParams) return D3DERR_INVALIDCALL;
  Note("Reset %ux%u fmt %u windowed %d", newParams->BackBufferWidth, newParams->BackBufferHeight,
       newParams->BackBufferFormat, newParams->Windowed);
  if (newParams->BackBufferWidth == 0 || newParams->BackBufferHeight == 0 ||
      newParams->BackBufferWidth > MaxTextureEdge || newParams->BackBufferHeight > MaxTextureEdge)
    return D3DERR_INVALIDCALL;
  // DEFAULT-pool resources must be gone first, as on the real interface.
  for (cResource* resource : living)
    if (resource->pool == D3DPOOL_DEFAULT && resource != backBuffer && resource != autoDepth) {
      Note("Reset refused: a DEFAULT-pool resource is alive");
      return D3DERR_INVALIDCALL;
    }
  // This writes into the caller's structure, so the caller sees the count that was used.
  if (newParams->BackBufferCount == 0) newParams->BackBufferCount = 1;
  const HRESULT hr = DoReset(*newParams);
  if (FAILED(hr)) return hr;
  params = *newParams;
  // The state block holds references to the implicit surfaces too, so both its references and the
  // device's own must go before new surfaces take their place.
  ReleaseState();
  if (backBuffer) backBuffer->Release();
  if (autoDepth) autoDepth->Release();
  // Clearing both matters for the depth surface: MakeImplicitSurfaces sets autoDepth only when the
  // new parameters ask for one, and SetDefaultState would otherwise bind the released surface.
  backBuffer = autoDepth = nullptr;
  // The surfaces come first because SetDefaultState binds them, and both calls read the `params`
  // stored above.
  MakeImplicitSurfaces();
  SetDefaultState();
  cooperativeLevel = D3D_OK;
  return D3D_OK;
}

// Every cooperative level other than D3D_OK is reported as a lost device, and DoPresent is not
// reached. The rectangles, the window and the region are ignored.
HRESULT cDeviceBase::Present(const RECT*, const RECT*, HWND, const void*) {
  Note("Present");
  if (cooperativeLevel != D3D_OK) return D3DERR_DEVICELOST;
  return DoPresent();
}

// Only index 0 exists, whatever BackBufferCount says.
HRESULT cDeviceBase::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** out) {
  if (!out || index != 0 || !backBuffer) return D3DERR_INVALIDCALL;
  backBuffer->AddRef();
  *out = backBuffer;
  return D3D_OK;
}

HRESULT cDeviceBase::GetRasterStatus(D3DRASTER_STATUS* status) {
  if (!status) return D3DERR_INVALIDCALL;
  *status = D3DRASTER_STATUS{FALSE, 0};
  return D3D_OK;
}

void cDeviceBase::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) {
  Note("SetGammaRamp %u", flags);
  // A null ramp leaves the stored one unchanged.
  if (ramp) gamma = *ramp;
}

void cDeviceBase::GetGammaRamp(D3DGAMMARAMP* ramp) {
  if (ramp) *ramp = gamma;
}

// ---- resources
HRESULT cDeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                   D3DPOOL pool, IDirect3DTexture8** out) {
  // Calls are noted before the checks here, so the log shows refused creations as well.
  Note("CreateTexture %u %u %u 0x%X %u %u", width, height, levels, usage, format, pool);
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // `out` is already null at this point, so each refusal below leaves the caller with a null
  // pointer. FormatInfo returning null marks a format that is not supported.
  if (width == 0 || height == 0 || width > MaxTextureEdge || height > MaxTextureEdge || !FormatInfo(format))
    return D3DERR_INVALIDCALL;
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Depth format and depth usage must come together; either one without the other is refused.
  if (IsDepthFormat(format) != ((usage & D3DUSAGE_DEPTHSTENCIL) != 0)) return D3DERR_INVALIDCALL;
  // CreationResult can fail the call here, before anything has been allocated that would need
  // releasing.
  const HRESULT injected = CreationResult("CreateTexture");
  if (FAILED(injected)) return injected;
  // A level count of 0 or beyond the full chain selects the full chain, while a smaller count is
  // kept. This also bounds the number of surfaces a texture can have.
  const UINT full = FullMipCount(width, height);
  cTexture* texture = new cTexture(this, width, height, levels == 0 || levels > full ? full : levels, usage, format,
                                   pool);
  return Adopt(texture, out);
}

HRESULT cDeviceBase::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DCubeTexture8** out) {
  Note("CreateCubeTexture %u %u 0x%X %u %u", edge, levels, usage, format, pool);
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Faces are square, so one edge stands for both sides. Depth formats are refused outright, so no
  // check against the depth usage is needed as in CreateTexture.
  if (edge == 0 || edge > MaxTextureEdge || !FormatInfo(format) || IsDepthFormat(format)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  const HRESULT injected = CreationResult("CreateCubeTexture");
  if (FAILED(injected)) return injected;
  const UINT full = FullMipCount(edge, edge);
  cCubeTexture* texture = new cCubeTexture(this, edge, levels == 0 || levels > full ? full : levels, usage, format,
                                           pool);
  return Adopt(texture, out);
}

HRESULT cDeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                        IDirect3DVertexBuffer8** out) {
  Note("CreateVertexBuffer %u 0x%X 0x%X %u", length, usage, fvf, pool);
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Zero length is refused as well as too much. The vertex format is passed on unchecked, since a
  // draw takes its format from the current vertex shader value.
  if (length == 0 || length > MaxBufferBytes) return D3DERR_INVALIDCALL;
  const HRESULT injected = CreationResult("CreateVertexBuffer");
  if (FAILED(injected)) return injected;
  cVertexBuffer* buffer = new cVertexBuffer(this, length, usage, fvf, pool);
  return Adopt(buffer, out);
}

HRESULT cDeviceBase::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DIndexBuffer8** out) {
  Note("CreateIndexBuffer %u 0x%X %u %u", length, usage, format, pool);
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Draws derive the index width from this format, so nothing but the two index formats may pass.
  if (length == 0 || length > MaxBufferBytes || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  const HRESULT injected = CreationResult("CreateIndexBuffer");
  if (FAILED(injected)) return injected;
  cIndexBuffer* buffer = new cIndexBuffer(this, length, usage, format, pool);
  return Adopt(buffer, out);
}

namespace {
// Fills the description of a stand-alone surface. Size is derived from format and extent here, and
// copies such as the one in SetCursorProperties use it as their byte count.
D3DSURFACE_DESC SurfaceDesc(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool) {
  D3DSURFACE_DESC desc{};
  desc.Format = format;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = usage;
  desc.Pool = pool;
  desc.Width = width;
  desc.Height = height;
  desc.Size = FormatLevelSize(format, width, height);
  return desc;
}
}  // namespace

HRESULT cDeviceBase::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                        BOOL lockable, IDirect3DSurface8** out) {
  Note("CreateRenderTarget %u %u %u", width, height, format);
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0 || width > MaxTextureEdge || height > MaxTextureEdge || !FormatInfo(format) ||
      IsDepthFormat(format))
    return D3DERR_INVALIDCALL;
  const HRESULT injected = CreationResult("CreateRenderTarget");
  if (FAILED(injected)) return injected;
  cSurface* surface =
      new cSurface(this, nullptr, SurfaceDesc(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT), 0, 0);
  return Adopt(surface, out);
}

HRESULT cDeviceBase::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                               IDirect3DSurface8** out) {
  Note("CreateDepthStencilSurface %u %u %u", width, height, format);
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // IsDepthFormat alone decides about the format here, the opposite of CreateRenderTarget, which
  // refuses depth formats.
  if (width == 0 || height == 0 || width > MaxTextureEdge || height > MaxTextureEdge || !IsDepthFormat(format))
    return D3DERR_INVALIDCALL;
  const HRESULT injected = CreationResult("CreateDepthStencilSurface");
  if (FAILED(injected)) return injected;
  cSurface* surface =
      new cSurface(this, nullptr, SurfaceDesc(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT), 0, 0);
  return Adopt(surface, out);
}

HRESULT cDeviceBase::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** out) {
  Note("CreateImageSurface %u %u %u", width, height, format);
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Image surfaces lie in system memory and may have sides of up to 4 * 8192 = 32768.
  if (width == 0 || height == 0 || width > 4 * MaxTextureEdge || height > 4 * MaxTextureEdge ||
      !FormatInfo(format) || IsDepthFormat(format))
    return D3DERR_INVALIDCALL;
  const HRESULT injected = CreationResult("CreateImageSurface");
  if (FAILED(injected)) return injected;
  *out = new cSurface(this, nullptr, SurfaceDesc(width, height, format, 0, D3DPOOL_SYSTEMMEM), 0, 0);
  return D3D_OK;
}

// Copies one rectangle row by row. It checks neither bounds nor formats: CopyRects must have made
// sure that both rectangles lie inside their surfaces and that the formats match.
HRESULT cDeviceBase::DoCopy(cSurface* source, const RECT& rect, cSurface* dest, POINT at) {
  HRESULT hr = OnSurfaceLock(source, D3DLOCK_READONLY);
  if (SUCCEEDED(hr)) hr = OnSurfaceLock(dest, 0);
  if (FAILED(hr)) return hr;
  // The pitch of a one-pixel row serves as the pixel size, which is why block formats must not get
  // here. With 4 bytes per pixel, a rectangle 20 wide copies 80 bytes per row.
  const UINT bytes = FormatPitch(source->desc.Format, 1);
  const UINT rowBytes = UINT(rect.right - rect.left) * bytes;
  // A source row keeps its distance from the top of the rectangle: for top = 20 and at.y = 5,
  // source row 22 lands in row 7. Each surface uses its own pitch, as their widths may differ.
  for (LONG y = rect.top; y < rect.bottom; ++y)
    std::memcpy(dest->Bits() + size_t(at.y + (y - rect.top)) * dest->Pitch() + size_t(at.x) * bytes,
                source->Bits() + size_t(y) * source->Pitch() + size_t(rect.left) * bytes, rowBytes);
  // lockRect names the area that was written and must be set before the unlock hook runs.
  dest->lockRect = RECT{at.x, at.y, at.x + (rect.right - rect.left), at.y + (rect.bottom - rect.top)};
  OnSurfaceUnlock(dest);
  return D3D_OK;
}

HRESULT cDeviceBase::CopyRects(IDirect3DSurface8* sourceSurface, const RECT* rects, UINT count,
                               IDirect3DSurface8* destSurface, const POINT* points) {
  Note("CopyRects %u", count);
  cSurface* source = AsSurface(sourceSurface);
  cSurface* dest = AsSurface(destSurface);
  // The copy converts nothing, so the formats must be equal. Refusing the same surface on both
  // sides also keeps the row copies from overlapping, which memcpy does not allow.
  if (!source || !dest || source == dest || source->desc.Format != dest->desc.Format) return D3DERR_INVALIDCALL;
  const sFormatInfo* info = FormatInfo(source->desc.Format);
  if (!info || info->block || info->depthBits) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, LONG(source->desc.Width), LONG(source->desc.Height)};
  // Without rectangles `count` is ignored and the whole source is copied once.
  const UINT n = rects ? count : 1;
  for (UINT i = 0; i < n; ++i) {
    const RECT rect = rects ? rects[i] : whole;
    // Without points a rectangle keeps its position in the destination; with points but no
    // rectangles, the first point places the whole surface.
    const POINT at = points ? points[i] : POINT{rect.left, rect.top};
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Empty and inverted rectangles are refused, not skipped. There is no clipping: a rectangle
    // that crosses an edge of either surface fails.
    if (rect.left < 0 || rect.top < 0 || w <= 0 || h <= 0 || rect.right > whole.right || rect.bottom > whole.bottom ||
        at.x < 0 || at.y < 0 || at.x + w > LONG(dest->desc.Width) || at.y + h > LONG(dest->desc.Height))
      return D3DERR_INVALIDCALL;
    // Rectangles are handled one at a time, so those before a failing one stay copied.
    const HRESULT hr = DoCopy(source, rect, dest, at);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

HRESULT cDeviceBase::UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destTexture) {
  Note("UpdateTexture");
  cTextureCore* source = AsTexture(sourceTexture);
  cTextureCore* dest = AsTexture(destTexture);
  // The two textures must agree in type and format, and data flows only from system memory to the
  // DEFAULT pool. The source needs at least as many levels as the destination, or the subtraction
  // below would wrap.
  if (!source || !dest || source == dest || source->type != dest->type || source->format != dest->format ||
      source->pool != D3DPOOL_SYSTEMMEM || dest->pool != D3DPOOL_DEFAULT || source->levels < dest->levels)
    return D3DERR_INVALIDCALL;
  // The source may hold more levels: its top ones are skipped so that the sizes line up.
  const UINT skip = source->levels - dest->levels;
  for (UINT face = 0; face < dest->Faces(); ++face)
    for (UINT level = 0; level < dest->levels; ++level) {
      // With 5 source and 3 destination levels two are skipped: sizes 64, 32, 16, 8, 4 feed 16, 8,
      // 4.
      cSurface* from = source->Surface(face, level + skip);
      cSurface* to = dest->Surface(face, level);
      if (from->desc.Width != to->desc.Width || from->desc.Height != to->desc.Height) return D3DERR_INVALIDCALL;
      // Format and extent are equal here, so the destination's size in bytes also fits the source.
      std::memcpy(to->Bits(), from->Bits(), to->desc.Size);
      // The whole level is marked as written before the unlock hook runs, as in DoCopy.
      to->lockRect = RECT{0, 0, LONG(to->desc.Width), LONG(to->desc.Height)};
      OnSurfaceUnlock(to);
    }
  return D3D_OK;
}

HRESULT cDeviceBase::GetFrontBuffer(IDirect3DSurface8* destSurface) {
  Note("GetFrontBuffer");
  cSurface* dest = AsSurface(destSurface);
  // The destination may be larger than the back buffer but not smaller, and must be A8R8G8B8.
  if (!dest || dest->desc.Format != D3DFMT_A8R8G8B8 || dest->desc.Width < params.BackBufferWidth ||
      dest->desc.Height < params.BackBufferHeight)
    return D3DERR_INVALIDCALL;
  return DoReadFront(dest);
}

// A null target keeps the current colour surface, while a null depth unbinds the depth surface.
// Everything is checked before the first change, so a refused call leaves both bindings as they
// were.
HRESULT cDeviceBase::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
  Note("SetRenderTarget %p %p", static_cast<void*>(target), static_cast<void*>(depth));
  cSurface* colour = target ? AsSurface(target) : AsSurface(state.renderTarget);
  cSurface* zs = AsSurface(depth);
  if (!colour || !(colour->desc.Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  // The depth surface must cover the colour surface in both directions; it may be larger.
  if (depth && (!zs || !(zs->desc.Usage & D3DUSAGE_DEPTHSTENCIL) || zs->desc.Width < colour->desc.Width ||
                zs->desc.Height < colour->desc.Height))
    return D3DERR_INVALIDCALL;
  Rebind(state.renderTarget, static_cast<IDirect3DSurface8*>(colour));
  Rebind(state.depthStencil, static_cast<IDirect3DSurface8*>(zs));
  // A new target resets the viewport to cover it, as the interface does.
  state.viewport = D3DVIEWPORT8{0, 0, colour->desc.Width, colour->desc.Height, 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT cDeviceBase::GetRenderTarget(IDirect3DSurface8** out) {
  if (!out || !state.renderTarget) return D3DERR_INVALIDCALL;
  state.renderTarget->AddRef();
  *out = state.renderTarget;
  return D3D_OK;
}

// With no depth surface bound the caller gets null and D3DERR_NOTFOUND, which differs from the
// D3DERR_INVALIDCALL for a null `out`.
HRESULT cDeviceBase::GetDepthStencilSurface(IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = state.depthStencil;
  if (!state.depthStencil) return D3DERR_NOTFOUND;
  state.depthStencil->AddRef();
  return D3D_OK;
}

// ---- scene and state
HRESULT cDeviceBase::BeginScene() {
  Note("BeginScene");
  // Scenes do not nest. ValidateDraw relies on this flag and refuses draws outside a scene.
  if (inScene) return D3DERR_INVALIDCALL;
  inScene = true;
  return D3D_OK;
}

HRESULT cDeviceBase::EndScene() {
  Note("EndScene");
  if (!inScene) return D3DERR_INVALIDCALL;
  inScene = false;
  return D3D_OK;
}

HRESULT cDeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  Note("Clear %u 0x%X 0x%08X %g %u", count, flags, color, z, stencil);
  // A depth or stencil clear needs a bound depth surface; without one the whole call fails,
  // including its colour part.
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state.depthStencil) return D3DERR_INVALIDCALL;
  // A count without rectangles is refused, so DoClear can walk as many rectangles as it is told.
  if (count && !rects) return D3DERR_INVALIDCALL;
  return DoClear(rects ? count : 0, rects, flags, color, z, stencil);
}

HRESULT cDeviceBase::SetTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix) {
  const int slot = TransformSlot(which);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  // Noted only after the checks, so a refused transform leaves no line in the log.
  Note("SetTransform %u", which);
  state.transform[slot] = *matrix;
  return D3D_OK;
}

HRESULT cDeviceBase::GetTransform(D3DTRANSFORMSTATETYPE which, D3DMATRIX* matrix) {
  const int slot = TransformSlot(which);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  *matrix = state.transform[slot];
  return D3D_OK;
}

// The stored matrix is the left factor and therefore acts first on a row vector. A stored scaling
// by 2 and a given translation by 3 take x = 1 to 5.
HRESULT cDeviceBase::MultiplyTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix) {
  const int slot = TransformSlot(which);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  Note("MultiplyTransform %u", which);
  // The product is built from a copy into a separate matrix, because each result row needs all the
  // old elements of its row.
  const D3DMATRIX a = state.transform[slot];
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * matrix->m[k][j];
  state.transform[slot] = r;
  return D3D_OK;
}

HRESULT cDeviceBase::SetViewport(const D3DVIEWPORT8* viewport) {
  // The null test has to precede the note, which reads the viewport's fields.
  if (!viewport) return D3DERR_INVALIDCALL;
  Note("SetViewport %u %u %u %u %g %g", viewport->X, viewport->Y, viewport->Width, viewport->Height, viewport->MinZ,
       viewport->MaxZ);
  cSurface* target = AsSurface(state.renderTarget);
  // The viewport must lie inside the current render target, so the target has to be set first. The
  // sums are 64-bit because X = 0xFFFFFFFF with a width of 2 would wrap to 1 in 32 bits and pass.
  if (viewport->Width == 0 || viewport->Height == 0 || !target ||
      uint64_t(viewport->X) + viewport->Width > target->desc.Width ||
      uint64_t(viewport->Y) + viewport->Height > target->desc.Height)
    return D3DERR_INVALIDCALL;
  state.viewport = *viewport;
  return D3D_OK;
}

HRESULT cDeviceBase::GetViewport(D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state.viewport;
  return D3D_OK;
}

HRESULT cDeviceBase::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  Note("SetMaterial %g %g %g %g / %g", material->Diffuse.r, material->Diffuse.g, material->Diffuse.b,
       material->Diffuse.a, material->Power);
  state.material = *material;
  return D3D_OK;
}

HRESULT cDeviceBase::GetMaterial(D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state.material;
  return D3D_OK;
}

HRESULT cDeviceBase::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (!light || index >= MaxLights) return D3DERR_INVALIDCALL;
  Note("SetLight %u %u", index, light->Type);
  state.light[index] = *light;
  // The flag marks the light as known; GetLight and GetLightEnable refuse lights without it.
  state.lightSet[index] = true;
  return D3D_OK;
}

HRESULT cDeviceBase::GetLight(DWORD index, D3DLIGHT8* light) {
  if (!light || index >= MaxLights || !state.lightSet[index]) return D3DERR_INVALIDCALL;
  *light = state.light[index];
  return D3D_OK;
}

HRESULT cDeviceBase::LightEnable(DWORD index, BOOL enable) {
  if (index >= MaxLights) return D3DERR_INVALIDCALL;
  Note("LightEnable %u %d", index, enable);
  state.lightEnabled[index] = enable != FALSE;
  state.lightSet[index] = true;  // enabling an unset light gives it the default light
  return D3D_OK;
}

HRESULT cDeviceBase::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable || index >= MaxLights || !state.lightSet[index]) return D3DERR_INVALIDCALL;
  *enable = state.lightEnabled[index];
  return D3D_OK;
}

HRESULT cDeviceBase::SetClipPlane(DWORD index, const float* plane) {
  if (!plane || index >= MaxClipPlanes) return D3DERR_INVALIDCALL;
  Note("SetClipPlane %u", index);
  // Copies one whole plane, so `plane` must point to as many floats as a stored plane has.
  std::memcpy(state.clipPlane[index], plane, sizeof state.clipPlane[index]);
  return D3D_OK;
}

HRESULT cDeviceBase::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= MaxClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(plane, state.clipPlane[index], sizeof state.clipPlane[index]);
  return D3D_OK;
}

HRESULT cDeviceBase::SetRenderState(D3DRENDERSTATETYPE which, DWORD value) {
  Note("SetRenderState %u %u", which, value);
  // The number is compared as unsigned, so a negative value cast to the enum is refused too. Only
  // the state's number is checked, not its value.
  if (DWORD(which) >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
  state.renderState[which] = value;
  return D3D_OK;
}

HRESULT cDeviceBase::GetRenderState(D3DRENDERSTATETYPE which, DWORD* value) {
  if (!value || DWORD(which) >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
  *value = state.renderState[which];
  return D3D_OK;
}

// An empty stage is a success with a null pointer; a bound texture gets a reference for the
// caller.
HRESULT cDeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture8** out) {
  if (!out || stage >= D3D8_MAX_STAGES) return D3DERR_INVALIDCALL;
  *out = state.texture[stage];
  if (*out) (*out)->AddRef();
  return D3D_OK;
}

HRESULT cDeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  Note("SetTexture %u %p", stage, static_cast<void*>(texture));
  // A null texture unbinds the stage. An object that AsTexture does not recognise is refused
  // before it can enter the state.
  if (stage >= D3D8_MAX_STAGES || (texture && !AsTexture(texture))) return D3DERR_INVALIDCALL;
  Rebind(state.texture[stage], texture);
  return D3D_OK;
}

HRESULT cDeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= D3D8_MAX_STAGES || DWORD(type) >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
  *value = state.stageState[stage][type];
  return D3D_OK;
}

HRESULT cDeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Note("SetTextureStageState %u %u %u", stage, type, value);
  if (stage >= D3D8_MAX_STAGES || DWORD(type) >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
  state.stageState[stage][type] = value;
  return D3D_OK;
}

// Reports one pass for any state, without looking at the stage settings.
HRESULT cDeviceBase::ValidateDevice(DWORD* passes) {
  if (passes) *passes = 1;
  return D3D_OK;
}

// ---- draws
HRESULT cDeviceBase::ValidateDraw(sDrawCall& draw) {
  // Checks a draw against the current state and fills in its derived fields: elementCount, fvf
  // and, for user memory, userVertexBytes. The callers must have set stride, index width and
  // buffers before. It changes nothing in the device, so a refused draw leaves all bindings alone.
  if (!inScene) return D3DERR_INVALIDCALL;
  draw.elementCount = PrimitiveVertexCount(draw.type, draw.primitiveCount);
  // An unknown primitive type shows up as a count of 0. The limit on primitives also catches
  // counts whose vertex number wrapped in 32 bits, before that number is used.
  if (draw.elementCount == 0 || draw.primitiveCount > (1u << 24)) return D3DERR_INVALIDCALL;
  UINT vertexSize;
  // The lowest bit tells the two kinds of value apart: odd values are shader handles, even ones
  // are vertex formats. With a shader, its declaration gives the vertex size and fvf is 0.
  if (state.vertexShader & 1) {
    const sVertexShaderObject* shader = shaders.Vertex(state.vertexShader);
    if (!shader) return D3DERR_INVALIDCALL;
    draw.fvf = 0;
    vertexSize = shader->declaration.size;
  } else {
    draw.fvf = state.vertexShader;
    sFvfLayout layout;
    if (!FvfLayout(draw.fvf, &layout)) return D3DERR_INVALIDCALL;
    vertexSize = layout.size;
  }
  // Vertices may be further apart than their size but must not overlap. The separate test for 0
  // matters when the vertex size itself is 0.
  if (draw.stride < vertexSize || draw.stride == 0) return D3DERR_INVALIDCALL;

  // The highest vertex read decides whether the vertex data covers the draw.
  uint64_t lastVertex = 0;
  if (draw.indexed) {
    const uint8_t* indexBytes;
    if (draw.indexBuffer) {
      // 64-bit arithmetic keeps a large startIndex from wrapping. Two listed triangles from index
      // 6 on end at index 12, so 16-bit indices need 24 bytes.
      const uint64_t end = (uint64_t(draw.startIndex) + draw.elementCount) * draw.indexBuffer->IndexSize();
      if (end > draw.indexBuffer->length) return D3DERR_INVALIDCALL;
      indexBytes = draw.indexBuffer->Data() + size_t(draw.startIndex) * draw.indexBuffer->IndexSize();
    } else {
      // User memory comes without a length, so the caller must supply at least elementCount
      // indices.
      indexBytes = static_cast<const uint8_t*>(draw.userIndices);
    }
    // Every index of the draw is read to find the highest one, so the cost grows with the draw.
    // The values are copied out bytewise because user memory need not be aligned.
    uint32_t highest = 0;
    if (draw.index32) {
      for (UINT i = 0; i < draw.elementCount; ++i) {
        uint32_t index;
        std::memcpy(&index, indexBytes + 4 * size_t(i), 4);
        highest = std::max(highest, index);
      }
    } else {
      for (UINT i = 0; i < draw.elementCount; ++i) {
        uint16_t index;
        std::memcpy(&index, indexBytes + 2 * size_t(i), 2);
        highest = std::max<uint32_t>(highest, index);
      }
    }
    lastVertex = uint64_t(draw.baseVertex) + highest;
    // For user vertices the range given by minIndex and numVertices is the only statement of how
    // many there are, so an index beyond it is refused. With a vertex buffer the real length
    // decides below.
    if (!draw.vertexBuffer && lastVertex >= uint64_t(draw.minIndex) + draw.numVertices) return D3DERR_INVALIDCALL;
  } else {
    lastVertex = uint64_t(draw.startVertex) + draw.elementCount - 1;
  }
  // The last vertex needs only its own size, not a full stride: 4 vertices of 24 bytes at a stride
  // of 32 need 3 * 32 + 24 = 120 bytes.
  const uint64_t needed = lastVertex * draw.stride + vertexSize;
  if (draw.vertexBuffer) {
    if (needed > draw.vertexBuffer->length) return D3DERR_INVALIDCALL;
  } else {
    // Records how many bytes the draw reads from user memory, capped to what the 32-bit field can
    // hold.
    draw.userVertexBytes = UINT(std::min<uint64_t>(needed, UINT32_MAX));
  }
  return D3D_OK;
}

HRESULT cDeviceBase::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  Note("DrawPrimitive %u %u %u", type, startVertex, primitiveCount);
  // An empty draw succeeds at once, even outside a scene or with nothing bound. The other draw
  // calls do the same.
  if (primitiveCount == 0) return D3D_OK;
  sDrawCall draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  // Vertices come from stream 0 only.
  draw.vertexBuffer = AsVertexBuffer(state.stream[0]);
  draw.stride = state.streamStride[0];
  draw.startVertex = startVertex;
  if (!draw.vertexBuffer) return D3DERR_INVALIDCALL;
  const HRESULT hr = ValidateDraw(draw);
  return FAILED(hr) ? hr : DoDraw(draw);
}

HRESULT cDeviceBase::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                          UINT primitiveCount) {
  Note("DrawIndexedPrimitive %u %u %u %u %u", type, minIndex, numVertices, startIndex, primitiveCount);
  if (primitiveCount == 0) return D3D_OK;
  sDrawCall draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  draw.vertexBuffer = AsVertexBuffer(state.stream[0]);
  draw.stride = state.streamStride[0];
  draw.indexed = true;
  draw.indexBuffer = AsIndexBuffer(state.indices);
  draw.startIndex = startIndex;
  // The base vertex set with SetIndices is added to each index; ValidateDraw includes it in the
  // highest vertex.
  draw.baseVertex = state.baseVertex;
  draw.minIndex = minIndex;
  draw.numVertices = numVertices;
  if (!draw.vertexBuffer || !draw.indexBuffer) return D3DERR_INVALIDCALL;
  // This has to be set before ValidateDraw, which reads the indices in this width, and after the
  // null test, since it reads the index buffer.
  draw.index32 = draw.indexBuffer->format == D3DFMT_INDEX32;
  const HRESULT hr = ValidateDraw(draw);
  return FAILED(hr) ? hr : DoDraw(draw);
}

HRESULT cDeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                     UINT stride) {
  Note("DrawPrimitiveUP %u %u %u", type, primitiveCount, stride);
  if (primitiveCount == 0) return D3D_OK;
  if (!vertices) return D3DERR_INVALIDCALL;
  sDrawCall draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  draw.userVertices = static_cast<const uint8_t*>(vertices);
  draw.stride = stride;
  // Validation comes before the unbinding below, so a refused draw leaves stream 0 as it was.
  const HRESULT hr = ValidateDraw(draw);
  if (FAILED(hr)) return hr;
  // The interface leaves stream 0 and the indices unset after a draw from user memory.
  Rebind(state.stream[0], static_cast<IDirect3DVertexBuffer8*>(nullptr));
  state.streamStride[0] = 0;
  return DoDraw(draw);
}

HRESULT cDeviceBase::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                            UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                            const void* vertices, UINT stride) {
  Note("DrawIndexedPrimitiveUP %u %u %u %u %u %u", type, minIndex, numVertices, primitiveCount, indexFormat, stride);
  if (primitiveCount == 0) return D3D_OK;
  if (!vertices || !indices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  sDrawCall draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  draw.userVertices = static_cast<const uint8_t*>(vertices);
  draw.stride = stride;
  draw.indexed = true;
  draw.userIndices = indices;
  draw.index32 = indexFormat == D3DFMT_INDEX32;
  draw.minIndex = minIndex;
  draw.numVertices = numVertices;
  // As in DrawPrimitiveUP, nothing is unbound unless the draw is accepted. The draw carries its
  // own pointers, so clearing the stream and the indices before DoDraw does not affect it.
  const HRESULT hr = ValidateDraw(draw);
  if (FAILED(hr)) return hr;
  Rebind(state.stream[0], static_cast<IDirect3DVertexBuffer8*>(nullptr));
  state.streamStride[0] = 0;
  Rebind(state.indices, static_cast<IDirect3DIndexBuffer8*>(nullptr));
  state.baseVertex = 0;
  return DoDraw(draw);
}

// ---- shaders and streams
HRESULT cDeviceBase::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                        DWORD usage) {
  Note("CreateVertexShader 0x%X", usage);
  // A capability set with vertex shader version 0 turns shader creation off.
  if (!declaration || !handle || !caps.VertexShaderVersion) return D3DERR_INVALIDCALL;
  // Handles are always odd, which separates them from vertex formats: counter 5 gives 11. Vertex
  // and pixel shaders share the counter, so their handles do not coincide, and a failed creation
  // does not use up a number.
  const DWORD made = (nextShaderHandle << 1) | 1;
  const HRESULT hr = shaders.AddVertex(made, declaration, function, usage);
  if (FAILED(hr)) return hr;
  ++nextShaderHandle;
  *handle = made;
  return D3D_OK;
}

HRESULT cDeviceBase::SetVertexShader(DWORD handle) {
  Note("SetVertexShader 0x%X", handle);
  // An even value is stored as a vertex format without a check; an unusable one is refused when
  // something is drawn.
  if (handle & 1) {
    const sVertexShaderObject* shader = shaders.Vertex(handle);
    if (!shader) return D3DERR_INVALIDCALL;
    // Constants of the declaration load when the shader is set.
    for (const sDeclaredConstant& constant : shader->declaration.constants)
      std::memcpy(state.vertexConstant[constant.reg], constant.value, sizeof constant.value);
  }
  state.vertexShader = handle;
  return D3D_OK;
}

HRESULT cDeviceBase::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = state.vertexShader;
  return D3D_OK;
}

HRESULT cDeviceBase::DeleteVertexShader(DWORD handle) {
  Note("DeleteVertexShader 0x%X", handle);
  // Even values are vertex formats and cannot be deleted.
  if (!(handle & 1) || !shaders.RemoveVertex(handle)) return D3DERR_INVALIDCALL;
  // The state must not keep a handle that no longer leads to a shader, so the current one falls
  // back to 0 before the hook is told.
  if (state.vertexShader == handle) state.vertexShader = 0;
  OnShaderDeleted(handle);
  return D3D_OK;
}

namespace {
// Serves the setters and getters of both constant tables. A register is four floats, 16 bytes, and
// the direction depends on `write`; the const is cast away only for reading back, where the
// callers pass writable memory.
HRESULT CopyConstants(float (*table)[4], unsigned size, DWORD reg, const void* data, DWORD count, bool write) {
  // Comparing with size - reg avoids a sum that could wrap. For a table of 96, register 95 with
  // count 1 passes and with count 2 fails.
  if (!data || reg >= size || count > size - reg) return D3DERR_INVALIDCALL;
  if (write)
    std::memcpy(table[reg], data, sizeof(float) * 4 * count);
  else
    std::memcpy(const_cast<void*>(data), table[reg], sizeof(float) * 4 * count);
  return D3D_OK;
}
}  // namespace

HRESULT cDeviceBase::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  Note("SetVertexShaderConstant %u %u", reg, count);
  return CopyConstants(state.vertexConstant, MaxVertexConstants, reg, data, count, true);
}

HRESULT cDeviceBase::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
  return CopyConstants(state.vertexConstant, MaxVertexConstants, reg, data, count, false);
}

HRESULT cDeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  Note("SetStreamSource %u %p %u", stream, static_cast<void*>(buffer), stride);
  // A null buffer unbinds the stream. The stride is only stored here; a draw compares it with the
  // vertex size.
  if (stream >= MaxStreams || (buffer && !AsVertexBuffer(buffer))) return D3DERR_INVALIDCALL;
  Rebind(state.stream[stream], buffer);
  state.streamStride[stream] = stride;
  return D3D_OK;
}

// An unbound stream is a success with a null buffer, together with the stored stride.
HRESULT cDeviceBase::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (stream >= MaxStreams || !buffer || !stride) return D3DERR_INVALIDCALL;
  *buffer = state.stream[stream];
  if (*buffer) (*buffer)->AddRef();
  *stride = state.streamStride[stream];
  return D3D_OK;
}

HRESULT cDeviceBase::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) {
  Note("SetIndices %p %u", static_cast<void*>(buffer), baseVertex);
  if (buffer && !AsIndexBuffer(buffer)) return D3DERR_INVALIDCALL;
  // The buffer and its base vertex are replaced together, so indices are never combined with the
  // base of an earlier buffer.
  Rebind(state.indices, buffer);
  state.baseVertex = baseVertex;
  return D3D_OK;
}

HRESULT cDeviceBase::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertex) {
  if (!buffer || !baseVertex) return D3DERR_INVALIDCALL;
  *buffer = state.indices;
  if (*buffer) (*buffer)->AddRef();
  *baseVertex = state.baseVertex;
  return D3D_OK;
}

HRESULT cDeviceBase::CreatePixelShader(const DWORD* function, DWORD* handle) {
  Note("CreatePixelShader");
  if (!function || !handle || !caps.PixelShaderVersion) return D3DERR_INVALIDCALL;
  // Takes its number from the counter that CreateVertexShader uses and advances it only on
  // success.
  const DWORD made = (nextShaderHandle << 1) | 1;
  const HRESULT hr = shaders.AddPixel(made, function);
  if (FAILED(hr)) return hr;
  ++nextShaderHandle;
  *handle = made;
  return D3D_OK;
}

HRESULT cDeviceBase::SetPixelShader(DWORD handle) {
  Note("SetPixelShader 0x%X", handle);
  // 0 is valid and means that no pixel shader is set; any other value must be a living handle.
  if (handle && !shaders.Pixel(handle)) return D3DERR_INVALIDCALL;
  state.pixelShader = handle;
  return D3D_OK;
}

HRESULT cDeviceBase::GetPixelShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = state.pixelShader;
  return D3D_OK;
}

HRESULT cDeviceBase::DeletePixelShader(DWORD handle) {
  Note("DeletePixelShader 0x%X", handle);
  if (!shaders.RemovePixel(handle)) return D3DERR_INVALIDCALL;
  // As with vertex shaders, a deleted handle is removed from the state before the hook runs.
  if (state.pixelShader == handle) state.pixelShader = 0;
  OnShaderDeleted(handle);
  return D3D_OK;
}

HRESULT cDeviceBase::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  Note("SetPixelShaderConstant %u %u", reg, count);
  return CopyConstants(state.pixelConstant, MaxPixelConstants, reg, data, count, true);
}

HRESULT cDeviceBase::GetPixelShaderConstant(DWORD reg, void* data, DWORD count) {
  return CopyConstants(state.pixelConstant, MaxPixelConstants, reg, data, count, false);
}

// The one capability set of both devices, saying what the GL device really draws, so that code tested on the
// recording device sees what the game will get: fixed function with transform and lighting (every kind of light,
// texture coordinate generation, material sources, the local viewer, six user clip planes, projected textures),
// 8 texture stages, one vertex stream, vertex shaders 1.1 and pixel shaders 1.4; no vertex blending and no
// anisotropic filtering.
D3DCAPS8 CommonCaps() {
  // Everything starts at zero, so a capability that is not set below is reported as absent.
  D3DCAPS8 caps{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_DYNAMICTEXTURES;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  caps.CursorCaps = D3DCURSORCAPS_COLOR;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
  caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;
  caps.SrcBlendCaps = caps.DestBlendCaps = 0x1FFF;
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_CUBEMAP |
                     D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_PROJECTED;
  // The creation functions enforce the same limit, so a program that obeys it is not refused for
  // size.
  caps.MaxTextureWidth = caps.MaxTextureHeight = MaxTextureEdge;
  caps.MaxTextureAspectRatio = MaxTextureEdge;
  caps.MaxAnisotropy = 1;
  caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                              D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  // SetClipPlane and GetClipPlane use this same bound for their index.
  caps.MaxUserClipPlanes = MaxClipPlanes;
  caps.MaxVertexBlendMatrices = 0;
  // One less than the 1 << 24 primitives that ValidateDraw still accepts.
  caps.MaxPrimitiveCount = 0xFFFFFF;
  caps.TextureFilterCaps = caps.CubeTextureFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
      D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  caps.TextureAddressCaps =
      D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
  caps.MaxTextureRepeat = 8192;
  caps.MaxVertexW = 1e10f;
  caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE;
  caps.FVFCaps = 8;  // texture coordinate sets
  caps.TextureOpCaps = 0x03FFFFFF;
  caps.MaxTextureBlendStages = D3D8_MAX_STAGES;
  caps.MaxSimultaneousTextures = D3D8_MAX_STAGES;
  caps.MaxActiveLights = 8;
  caps.MaxPointSize = 64.0f;
  caps.MaxVertexIndex = 0xFFFFFF;
  // Matches the draw calls, which read stream 0 only.
  caps.MaxStreams = 1;
  caps.MaxStreamStride = 255;
  // Must not be zero, and neither must the pixel shader version below: the creation functions
  // refuse shaders when the version is 0.
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.MaxVertexShaderConst = VsConstCount;
  caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
  caps.MaxPixelShaderValue = MaxPixelShaderValue;
  return caps;
}

}  // namespace platform::d3d8
