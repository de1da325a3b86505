/*
 * Implements the memory-backed surfaces, textures and buffers that belong to a device. Standalone
 * resources register with the device and report their own destruction, while a texture owns its
 * level surfaces and stands in for them in both respects, including their reference count. Locks
 * hand out pointers straight into the stored bytes, one lock at a time per surface or buffer, and
 * the device is told of a lock and, unless it was read-only, of the unlock. Buffer bytes sit in a
 * shared block, so a draw can hold on to the version it read while the buffer moves on to another.
 */
#include "platform/d3d8/Resources.h"

#include <cstring>

#include "platform/d3d8/DeviceBase.h"
#include "platform/d3d8/Formats.h"

namespace platform::d3d8 {
namespace {

// The device comes back with an added reference that the caller must release. Without a device the
// output is set to null and the call fails.
HRESULT HandDevice(cDeviceBase* device, IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = device;
  if (!device) return D3DERR_INVALIDCALL;
  device->AddRef();
  return D3D_OK;
}

}  // namespace

// ---- cResource
cResource::cResource(cDeviceBase* device, D3DRESOURCETYPE type, DWORD usage, D3DPOOL pool)
    : device(device), type(type), usage(usage), pool(pool) {
  if (device) device->Register(this);
}

cResource::~cResource() {
  if (device) {
    // The device hears of the destruction while the resource is still registered with it.
    device->OnResourceDestroyed(this);
    device->Unregister(this);
  }
}

// ---- cSurface
cSurface::cSurface(cDeviceBase* device, cTextureCore* owner, const D3DSURFACE_DESC& desc, UINT level, UINT face)
    // A texture's level is part of its texture: only standalone surfaces register on their own.
    : cResource(owner ? nullptr : device, D3DRTYPE_SURFACE, desc.Usage, desc.Pool),
      desc(desc), owner(owner), level(level), face(face) {
  // Set after the base constructor has seen null, so the level knows its device without having
  // been registered.
  if (owner) this->device = device;
}

cSurface::~cSurface() {
  // The base destructor runs after this body and skips its notice and Unregister when the device
  // is null, which suits a level that was never registered.
  if (owner) device = nullptr;  // the texture's destruction speaks for its levels
}

// A reference to a level counts on its texture, so holding one level keeps the whole texture and
// its sibling levels alive.
ULONG cSurface::AddRef() {
  if (owner) return owner->Self()->AddRef();
  return ++refs;
}

ULONG cSurface::Release() {
  if (owner) return owner->Self()->Release();
  // Decrementing zero would wrap the unsigned count, so a further release just answers 0.
  if (refs == 0) return 0;
  const ULONG left = --refs;
  if (left == 0) delete this;
  return left;
}

HRESULT cSurface::GetDevice(IDirect3DDevice8** out) { return HandDevice(owner ? owner->device : device, out); }

HRESULT cSurface::GetDesc(D3DSURFACE_DESC* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = desc;
  return D3D_OK;
}

UINT cSurface::Pitch() const { return FormatPitch(desc.Format, desc.Width); }

uint8_t* cSurface::Bits() {
  // Memory is allocated on first access, so a surface nobody reads or writes costs none.
  if (bits.empty()) bits = tZeroedBytes(FormatLevelSize(desc.Format, desc.Width, desc.Height));
  return bits.data();
}

// A null rectangle locks the whole surface. The lock state is written only after the checks and
// the device's own answer have passed, so a refused lock leaves the surface unlocked.
HRESULT cSurface::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
  if (!out || locked) return D3DERR_INVALIDCALL;
  // Only the lockable depth format has a memory layout the caller may rely on; the others are the driver's own.
  if (IsDepthFormat(desc.Format) && desc.Format != D3DFMT_D16_LOCKABLE) return D3DERR_INVALIDCALL;
  RECT area{0, 0, LONG(desc.Width), LONG(desc.Height)};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    const sFormatInfo* info = FormatInfo(desc.Format);
    // Block formats can only be addressed by whole 4x4 blocks. ORing the edges tests both at once:
    // left 8 and top 4 pass, left 6 does not. Right and bottom are not tested, since a level's
    // size need not be a multiple of 4.
    if (info && info->block && ((rect->left | rect->top) & 3)) return D3DERR_INVALIDCALL;
    area = *rect;
  }
  cDeviceBase* dev = owner ? owner->device : device;
  if (!dev) return D3DERR_INVALIDCALL;
  const HRESULT hr = dev->OnSurfaceLock(this, flags);
  if (FAILED(hr)) return hr;
  const sFormatInfo* info = FormatInfo(desc.Format);
  const UINT pitch = Pitch();
  // In block formats a row is a row of blocks, and bitsPerPixel * 2 is the bytes of one block (16
  // pixels / 8 bits). At 4 bits per pixel, left 8 and top 4 give row 1 and column 2 * 8 = 16
  // bytes. At 32 bits without blocks, left 10 gives column 40.
  const UINT row = info && info->block ? UINT(area.top) / 4 : UINT(area.top);
  const UINT column = info && info->block ? UINT(area.left) / 4 * info->bitsPerPixel * 2
                                          : UINT(area.left) * (info ? info->bitsPerPixel / 8 : 0);
  out->Pitch = INT(pitch);
  out->pBits = Bits() + size_t(row) * pitch + column;
  locked = true;
  lockRect = area;
  lockFlags = flags;
  return D3D_OK;
}

HRESULT cSurface::UnlockRect() {
  if (!locked) return D3DERR_INVALIDCALL;
  locked = false;
  cDeviceBase* dev = owner ? owner->device : device;
  // A read-only lock promised no changes, so the device is not told of one.
  if (dev && !(lockFlags & D3DLOCK_READONLY)) dev->OnSurfaceUnlock(this);
  return D3D_OK;
}

// ---- textures
cTextureCore::cTextureCore(cDeviceBase* device, D3DRESOURCETYPE type, UINT width, UINT height, UINT levels,
                           DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : cResource(device, type, usage, pool), width(width), height(height), levels(levels), format(format) {
  // Surfaces are stored face by face, with the levels of a face together; Surface() relies on this
  // order.
  for (UINT face = 0; face < Faces(); ++face)
    for (UINT level = 0; level < levels; ++level) {
      D3DSURFACE_DESC desc{};
      desc.Format = format;
      desc.Type = D3DRTYPE_SURFACE;
      desc.Usage = usage;
      desc.Pool = pool;
      desc.Width = LevelExtent(width, level);
      desc.Height = LevelExtent(height, level);
      desc.Size = FormatLevelSize(format, desc.Width, desc.Height);
      surfaces.push_back(std::make_unique<cSurface>(device, this, desc, level, face));
    }
}

cTextureCore::~cTextureCore() = default;

cSurface* cTextureCore::Surface(UINT face, UINT level) const {
  if (face >= Faces() || level >= levels) return nullptr;
  // With 3 levels, face 1 level 2 is entry 1 * 3 + 2 = 5.
  return surfaces[size_t(face) * levels + level].get();
}

HRESULT cTextureCore::LevelDesc(UINT level, D3DSURFACE_DESC* out) const {
  // Face 0 can answer for any face, because the constructor gives a level the same description on
  // each.
  const cSurface* surface = Surface(0, level);
  if (!surface || !out) return D3DERR_INVALIDCALL;
  *out = surface->desc;
  return D3D_OK;
}

HRESULT cTextureCore::LockLevel(UINT face, UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
  cSurface* surface = Surface(face, level);
  return surface ? surface->LockRect(out, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT cTextureCore::UnlockLevel(UINT face, UINT level) {
  cSurface* surface = Surface(face, level);
  return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT cTextureCore::SurfaceOf(UINT face, UINT level, IDirect3DSurface8** out) {
  cSurface* surface = Surface(face, level);
  if (!surface || !out) return D3DERR_INVALIDCALL;
  // This reference lands on the texture, and the caller gives it back by releasing the surface.
  surface->AddRef();
  *out = surface;
  return D3D_OK;
}

HRESULT cTexture::GetDevice(IDirect3DDevice8** out) { return HandDevice(device, out); }
HRESULT cCubeTexture::GetDevice(IDirect3DDevice8** out) { return HandDevice(device, out); }

// ---- buffers
cBufferCore::cBufferCore(cDeviceBase* device, D3DRESOURCETYPE type, UINT length, DWORD usage, D3DFORMAT format,
                         DWORD fvf, D3DPOOL pool)
    : cResource(device, type, usage, pool), length(length), format(format), fvf(fvf),
      block(std::make_shared<tZeroedBytes>(length <= MaxBufferBytes ? length : 0)) {}

// Size 0 means from the offset to the end: offset 40 in a 100-byte buffer locks 60 bytes. The
// output pointer is cleared before the range checks, so a bad range leaves it null.
HRESULT cBufferCore::LockBytes(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (!data || locked || !device) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (size == 0) {
    if (offset > length) return D3DERR_INVALIDCALL;
    size = length - offset;
  }
  // Compared by subtraction because offset + size could wrap: 16 + 0xFFFFFFF8 is 8 in 32 bits and
  // would pass. The first test keeps length - offset from going below zero.
  if (offset > length || size > length - offset) return D3DERR_INVALIDCALL;
  if (block.use_count() > 1) {
    // A draw in flight still reads this block.
    if (flags & D3DLOCK_DISCARD) {
      // The caller gives up the old contents, so nothing is copied and the new block starts out
      // filled with 0xCD. The draw keeps the old block.
      block = std::make_shared<tZeroedBytes>(length, uint8_t(0xCD));
    } else if (!(flags & (D3DLOCK_NOOVERWRITE | D3DLOCK_READONLY))) {
      // A plain lock must still show the current contents, so they are copied and the draw keeps
      // the original. No-overwrite and read-only locks stay on the shared block, where the caller
      // has promised not to disturb bytes in use.
      block = std::make_shared<tZeroedBytes>(*block);
    }
  }
  locked = true;
  lockOffset = offset;
  lockSize = size;
  lockFlags = flags;
  // Told last, once the block is settled and the lock fields hold the resolved range, so the
  // device can read them from the buffer.
  device->OnBufferLock(this, flags);
  *data = block->data() + offset;
  return D3D_OK;
}

HRESULT cBufferCore::UnlockBytes() {
  if (!locked) return D3DERR_INVALIDCALL;
  locked = false;
  if (device && !(lockFlags & D3DLOCK_READONLY)) device->OnBufferUnlock(this);
  return D3D_OK;
}

template <class I>
HRESULT tBuffer<I>::GetDevice(IDirect3DDevice8** out) {
  return HandDevice(device, out);
}
// The template's body is visible only in this source file, so both buffer kinds are instantiated
// here for the other files to link against.
template class tBuffer<IDirect3DVertexBuffer8>;
template class tBuffer<IDirect3DIndexBuffer8>;

HRESULT cVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
  return D3D_OK;
}

HRESULT cIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
  return D3D_OK;
}

// These casts give null for a null pointer and for an object of another class, so callers test the
// result before use.
cSurface* AsSurface(IDirect3DSurface8* surface) { return dynamic_cast<cSurface*>(surface); }
cTextureCore* AsTexture(IDirect3DBaseTexture8* texture) { return dynamic_cast<cTextureCore*>(texture); }
cVertexBuffer* AsVertexBuffer(IDirect3DVertexBuffer8* buffer) { return dynamic_cast<cVertexBuffer*>(buffer); }
cIndexBuffer* AsIndexBuffer(IDirect3DIndexBuffer8* buffer) { return dynamic_cast<cIndexBuffer*>(buffer); }

}  // namespace platform::d3d8
