#include "platform/d3d8/RecordingDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/HeadlessDevice.h"
#include "platform/d3d8/ShaderTokens.h"

namespace platform {
namespace {

using d3d8::cSurface;

sRecordingSetup setup;
bool setupMade = false;

// The GL device's capabilities, so that what is tested here is what the game gets; a test may change them.
D3DCAPS8 FullCaps() { return d3d8::CommonCaps(); }

// Lists the configured adapters; makes recording devices, or for a headless program devices that keep nothing.
class cRecordingDirect3D final : public d3d8::tComObject<IDirect3D8> {
 public:
  cRecordingDirect3D(std::vector<sRecordingAdapter> listed, bool headless)
      : adapters(std::move(listed)), headless(headless) {}

  UINT GetAdapterCount() override { return UINT(adapters.size()); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* out) override {
    if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
    *out = adapters[adapter].identifier;
    return D3D_OK;
  }
  UINT GetAdapterModeCount(UINT adapter) override {
    return adapter < adapters.size() ? UINT(adapters[adapter].modes.size()) : 0;
  }
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size() || !out) return D3DERR_INVALIDCALL;
    *out = adapters[adapter].modes[mode];
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
    *out = adapters[adapter].desktop;
    return D3D_OK;
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, BOOL) override {
    if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    return Has(adapters[adapter].displayFormats, display) && Has(adapters[adapter].displayFormats, backBuffer)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                            D3DFORMAT format) override {
    if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    const sRecordingAdapter& a = adapters[adapter];
    const bool found = (usage & D3DUSAGE_DEPTHSTENCIL) ? Has(a.depthFormats, format) : Has(a.textureFormats, format);
    return found ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                     D3DMULTISAMPLE_TYPE samples) override {
    if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (samples == D3DMULTISAMPLE_NONE) return D3D_OK;
    return Has(adapters[adapter].multiSamples, samples) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                 D3DFORMAT depth) override {
    if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    return Has(adapters[adapter].depthFormats, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* out) override {
    if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL || !out) return D3DERR_INVALIDCALL;
    *out = adapters[adapter].caps;
    out->AdapterOrdinal = adapter;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL || !params || params->BackBufferWidth == 0 ||
        params->BackBufferHeight == 0 || !d3d8::FormatInfo(params->BackBufferFormat) ||
        (params->EnableAutoDepthStencil && !d3d8::IsDepthFormat(params->AutoDepthStencilFormat)))
      return D3DERR_INVALIDCALL;
    const DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                         D3DCREATE_MIXED_VERTEXPROCESSING);
    auto injected = RecordingSetup().createDeviceResult.find(processing);
    if (!headless && injected != RecordingSetup().createDeviceResult.end() && FAILED(injected->second))
      return injected->second;
    if (params->BackBufferCount == 0) params->BackBufferCount = 1;
    D3DCAPS8 caps = adapters[adapter].caps;
    caps.AdapterOrdinal = adapter;
    const D3DDEVICE_CREATION_PARAMETERS creation{adapter, type, focus, behavior};
    if (headless)
      *out = new cHeadlessDevice(this, creation, *params, caps);
    else
      *out = new cRecordingDevice(this, creation, *params, caps);
    return D3D_OK;
  }

 private:
  template <class T>
  static bool Has(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  }
  std::vector<sRecordingAdapter> adapters;
  bool headless;
};

void FillColour(cSurface* surface, const RECT& rect, D3DCOLOR color) {
  const D3DFORMAT format = surface->desc.Format;
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return;
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    uint8_t* row = surface->Bits() + size_t(y) * surface->Pitch();
    for (LONG x = rect.left; x < rect.right; ++x) std::memcpy(row + 4 * size_t(x), &color, 4);
  }
}

}  // namespace

sRecordingAdapter DefaultRecordingAdapter() {
  sRecordingAdapter a;
  std::strcpy(a.identifier.Driver, "recording");
  std::strcpy(a.identifier.Description, "Recording device");
  a.identifier.VendorId = 0x1234;
  a.identifier.DeviceId = 0x5678;
  a.desktop = D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8};
  const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& size : sizes)
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
      a.modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, format});
  a.caps = FullCaps();
  a.displayFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
  a.depthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
  a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                      D3DFMT_A4R4G4B4, D3DFMT_DXT1,     D3DFMT_DXT3,   D3DFMT_DXT5};
  return a;
}

sRecordingSetup& RecordingSetup() {
  if (!setupMade) ResetRecordingSetup();
  return setup;
}

void ResetRecordingSetup() {
  setup = sRecordingSetup{};
  setup.adapters.push_back(DefaultRecordingAdapter());
  setupMade = true;
}

const uint8_t* sRecordedDraw::Vertex(UINT index) const {
  if (!vertices) return nullptr;
  // User memory starts at vertex 0 with no base; a buffer draw counts from its start or base vertex.
  const uint64_t first = call.indexed ? call.baseVertex : call.startVertex;
  const uint64_t at = (first + index) * call.stride;
  return at + call.stride <= vertices->size() ? vertices->data() + at : nullptr;
}

cRecordingDevice::cRecordingDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                                   const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : cDeviceBase(d3d, creation, params, caps) {
  log = &calls;
  MakeImplicitSurfaces();
  SetDefaultState();
}

void cRecordingDevice::ClearRecording() {
  calls.clear();
  draws.clear();
}

HRESULT cRecordingDevice::TestCooperativeLevel() {
  std::deque<HRESULT>& queue = RecordingSetup().cooperativeLevels;
  if (!queue.empty()) {
    cooperativeLevel = queue.front();
    queue.pop_front();
  }
  return cDeviceBase::TestCooperativeLevel();
}

HRESULT cRecordingDevice::DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
  cSurface* target = d3d8::AsSurface(state.renderTarget);
  if (!(flags & D3DCLEAR_TARGET) || !target) return D3D_OK;
  const D3DVIEWPORT8& v = state.viewport;
  const RECT viewport{LONG(v.X), LONG(v.Y), LONG(v.X + v.Width), LONG(v.Y + v.Height)};
  if (count == 0) {
    FillColour(target, viewport, color);
    return D3D_OK;
  }
  for (DWORD i = 0; i < count; ++i) {
    const RECT r{std::max(rects[i].x1, viewport.left), std::max(rects[i].y1, viewport.top),
                 std::min(rects[i].x2, viewport.right), std::min(rects[i].y2, viewport.bottom)};
    if (r.left < r.right && r.top < r.bottom) FillColour(target, r, color);
  }
  return D3D_OK;
}

HRESULT cRecordingDevice::DoDraw(const d3d8::sDrawCall& draw) {
  sRecordedDraw record;
  record.call = draw;
  record.state = state;
  if (draw.vertexBuffer) {
    record.vertices = draw.vertexBuffer->block;
  } else {
    const uint8_t* begin = draw.userVertices;
    record.vertices = std::make_shared<std::vector<uint8_t>>(begin, begin + draw.userVertexBytes);
  }
  if (draw.indexBuffer) {
    record.indices = draw.indexBuffer->block;
  } else if (draw.userIndices) {
    const uint8_t* begin = static_cast<const uint8_t*>(draw.userIndices);
    record.indices =
        std::make_shared<std::vector<uint8_t>>(begin, begin + size_t(draw.elementCount) * (draw.index32 ? 4 : 2));
  }
  record.call.userVertices = nullptr;
  record.call.userIndices = nullptr;
  if (!draw.vertexBuffer) record.call.userVertices = record.vertices->data();
  draws.push_back(std::move(record));
  return D3D_OK;
}

HRESULT cRecordingDevice::DoPresent() {
  ++presents;
  if (cSurface* back = backBuffer) front.assign(back->Bits(), back->Bits() + back->desc.Size);
  return D3D_OK;
}

HRESULT cRecordingDevice::DoReset(D3DPRESENT_PARAMETERS&) { return RecordingSetup().resetResult; }

HRESULT cRecordingDevice::DoReadFront(cSurface* dest) {
  // The front buffer as A8R8G8B8: what the last Present showed (black before any).
  const UINT width = params.BackBufferWidth, height = params.BackBufferHeight;
  for (UINT y = 0; y < height; ++y) {
    uint8_t* row = dest->Bits() + size_t(y) * dest->Pitch();
    if (front.size() >= size_t(height) * width * 4) {
      std::memcpy(row, front.data() + size_t(y) * width * 4, size_t(width) * 4);
      for (UINT x = 0; x < width; ++x) row[4 * x + 3] = 0xFF;
    } else {
      std::memset(row, 0, size_t(width) * 4);
    }
  }
  return D3D_OK;
}

HRESULT cRecordingDevice::CreationResult(const char*) {
  int& after = RecordingSetup().failCreationAfter;
  if (after < 0) return D3D_OK;
  if (after-- > 0) return D3D_OK;
  return RecordingSetup().creationFailure;
}

void cRecordingDevice::OnBufferLock(d3d8::cBufferCore* buffer, DWORD flags) {
  Note("Lock %s %u %u flags 0x%X", buffer->type == D3DRTYPE_INDEXBUFFER ? "index" : "vertex", buffer->lockOffset,
       buffer->lockSize, flags);
}

cRecordingDevice* AsRecordingDevice(IDirect3DDevice8* device) { return dynamic_cast<cRecordingDevice*>(device); }

IDirect3D8* CreateRecordingDirect3D() { return new cRecordingDirect3D(RecordingSetup().adapters, false); }

IDirect3D8* CreateHeadlessDirect3D() {
  sRecordingAdapter adapter = DefaultRecordingAdapter();
  std::strcpy(adapter.identifier.Driver, "headless");
  std::strcpy(adapter.identifier.Description, "Headless device");
  return new cRecordingDirect3D({adapter}, true);
}

}  // namespace platform
