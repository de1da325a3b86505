/*
 * Implements a device that keeps a record of what it is asked to do instead of rendering. Draws
 * land in a list together with the bytes they read, clears fill the target's memory directly, and
 * a present copies the back buffer into a private front picture that can be read back later. One
 * shared setup object feeds the factory, device creation, cooperative-level answers, resets and
 * resource creation, so a test changes it before the call it wants to influence. The factory
 * registers itself during static initialisation.
 */
#include "platform/d3d8/RecordingDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/ListedDirect3D.h"
#include "platform/d3d8/ShaderTokens.h"

namespace platform {
namespace {

using d3d8::cSurface;

sRecordingSetup setup;
bool setupMade = false;

// Makes recording devices, failing where a test injected a failure for the vertex processing asked for.
class cRecordingDirect3D final : public cListedDirect3D {
 public:
  using cListedDirect3D::cListedDirect3D;

 protected:
  HRESULT NewDevice(DWORD processing, const D3DDEVICE_CREATION_PARAMETERS& creation,
                    const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps, IDirect3DDevice8** out) override {
    auto injected = RecordingSetup().createDeviceResult.find(processing);
    // Only a failing code stops creation here; an injected success code still goes on to build the
    // device.
    if (injected != RecordingSetup().createDeviceResult.end() && FAILED(injected->second)) return injected->second;
    *out = new cRecordingDevice(this, creation, params, caps);
    return D3D_OK;
  }
};

// Direct3DCreate8 hands out recording factories in every program that links the tests' doubles.
const bool registered = [] {
  // Only the registration happens at static initialisation. The inner lambda runs when a factory
  // is asked for, so it sees the setup as it stands then.
  RegisterD3D8Backend(eD3D8Backend::Recording, [] {
    return RecordingSetup().direct3DFails ? nullptr : CreateRecordingDirect3D();
  });
  return true;
}();

// Fills a half-open rectangle: right and bottom are not touched. There is no clipping here, so the
// caller passes a rectangle inside the surface. Formats other than the two 32-bit ones keep their
// contents.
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
  sRecordingAdapter a = DefaultListedAdapter();
  std::strcpy(a.identifier.Driver, "recording");
  std::strcpy(a.identifier.Description, "Recording device");
  return a;
}

// Builds the default setup on first use, so callers need no explicit reset beforehand.
sRecordingSetup& RecordingSetup() {
  if (!setupMade) ResetRecordingSetup();
  return setup;
}

void ResetRecordingSetup() {
  // Writes to the variable directly, because going through RecordingSetup() while setupMade is
  // still false would recurse.
  setup = sRecordingSetup{};
  setup.adapters.push_back(DefaultRecordingAdapter());
  setupMade = true;
}

const uint8_t* sRecordedDraw::Vertex(UINT index) const {
  if (!vertices) return nullptr;
  // User memory starts at vertex 0 with no base; a buffer draw counts from its start or base vertex.
  const uint64_t first = call.indexed ? call.baseVertex : call.startVertex;
  // The sum is done in 64 bits. With stride 32, start vertex 10 and index 2 the vertex begins at
  // byte 384, and the block must hold at least 416 bytes for it to be returned.
  const uint64_t at = (first + index) * call.stride;
  return at + call.stride <= vertices->size() ? vertices->data() + at : nullptr;
}

cRecordingDevice::cRecordingDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                                   const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : cDeviceBase(d3d, creation, params, caps) {
  log = &calls;
  // Called from this body and not from the base constructor, so virtual calls made on the way
  // reach this class's overrides.
  MakeImplicitSurfaces();
  SetDefaultState();
}

void cRecordingDevice::ClearRecording() {
  calls.clear();
  draws.clear();
}

HRESULT cRecordingDevice::TestCooperativeLevel() {
  std::deque<HRESULT>& queue = RecordingSetup().cooperativeLevels;
  // One queued result is consumed per call and becomes the device's level before the base class
  // answers; an empty queue leaves the level alone.
  if (!queue.empty()) {
    cooperativeLevel = queue.front();
    queue.pop_front();
  }
  return cDeviceBase::TestCooperativeLevel();
}

// Only the colour target has an effect; depth and stencil requests succeed without touching
// memory.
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
    // Each rectangle is cut to the viewport. With a viewport 100 wide at 0, x from 80 to 150
    // becomes 80 to 100, and one starting at 120 ends up empty and is skipped.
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
    // Sharing the block raises its use count, which makes a later plain or discarding lock of the
    // buffer move to a new block and leave this record's bytes intact.
    record.vertices = draw.vertexBuffer->block;
  } else {
    const uint8_t* begin = draw.userVertices;
    record.vertices = std::make_shared<d3d8::tZeroedBytes>(begin, begin + draw.userVertexBytes);
  }
  if (draw.indexBuffer) {
    record.indices = draw.indexBuffer->block;
  } else if (draw.userIndices) {
    const uint8_t* begin = static_cast<const uint8_t*>(draw.userIndices);
    record.indices =
        std::make_shared<d3d8::tZeroedBytes>(begin, begin + size_t(draw.elementCount) * (draw.index32 ? 4 : 2));
  }
  // The caller's memory may be gone once the draw returns, so the recorded call must not keep
  // pointers to it; user vertices are pointed at the copy instead.
  record.call.userVertices = nullptr;
  record.call.userIndices = nullptr;
  if (!draw.vertexBuffer) record.call.userVertices = record.vertices->data();
  draws.push_back(std::move(record));
  return D3D_OK;
}

HRESULT cRecordingDevice::DoPresent() {
  ++presents;
  // A copy, so drawing after the present does not change what DoReadFront returns.
  if (cSurface* back = backBuffer) front.assign(back->Bits(), back->Bits() + back->desc.Size);
  return D3D_OK;
}

HRESULT cRecordingDevice::DoReset(D3DPRESENT_PARAMETERS&) { return RecordingSetup().resetResult; }

HRESULT cRecordingDevice::DoReadFront(cSurface* dest) {
  // The front buffer as A8R8G8B8: what the last Present showed (black before any).
  const UINT width = params.BackBufferWidth, height = params.BackBufferHeight;
  for (UINT y = 0; y < height; ++y) {
    uint8_t* row = dest->Bits() + size_t(y) * dest->Pitch();
    // A front picture too small for the current back buffer size, such as an empty one before the
    // first present, reads as zeros. At 800x600 it needs 1,920,000 bytes.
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
  // Counts down to one failure. Starting from 2, two creations succeed, the third fails and leaves
  // -1, and from then on creations succeed again.
  if (after-- > 0) return D3D_OK;
  return RecordingSetup().creationFailure;
}

// LockBytes stores the offset and size before calling this, so a lock asked for with size 0 is
// noted with its real byte count.
void cRecordingDevice::OnBufferLock(d3d8::cBufferCore* buffer, DWORD flags) {
  Note("Lock %s %u %u flags 0x%X", buffer->type == D3DRTYPE_INDEXBUFFER ? "index" : "vertex", buffer->lockOffset,
       buffer->lockSize, flags);
}

cRecordingDevice* AsRecordingDevice(IDirect3DDevice8* device) { return dynamic_cast<cRecordingDevice*>(device); }

IDirect3D8* CreateRecordingDirect3D() { return new cRecordingDirect3D(RecordingSetup().adapters); }

}  // namespace platform
