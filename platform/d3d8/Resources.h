// Memory-backed resources shared by both devices: every surface and buffer keeps its bytes so that Lock works the
// same everywhere; the device sees locks and unlocks through its hooks and mirrors the bytes where it needs to.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/ZeroedBytes.h"

namespace platform::d3d8 {

class cDeviceBase;

// Vertex and index buffers larger than this are refused rather than attempted.
constexpr UINT MaxBufferBytes = 256u << 20;

// Reference counting of one interface; the object deletes itself at 0.
template <class I>
class tComObject : public I {
 public:
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    if (refs == 0) return 0;
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ULONG refs = 1;
};

// What a device keeps of a resource (GL names); the recording device leaves it empty.
struct sBackendHandle {
  uint32_t name = 0;
  uint32_t aux = 0;
};

// The part of every resource the device knows: owner device, pool, usage, backend handle. Resources register with
// their device so that a device going first leaves them orphaned rather than dangling.
class cResource {
 public:
  cResource(cDeviceBase* device, D3DRESOURCETYPE type, DWORD usage, D3DPOOL pool);
  virtual ~cResource();
  cResource(const cResource&) = delete;
  cResource& operator=(const cResource&) = delete;
  void DeviceGone() { device = nullptr; }

  cDeviceBase* device;
  const D3DRESOURCETYPE type;
  const DWORD usage;
  const D3DPOOL pool;
  DWORD priority = 0;
  sBackendHandle handle;
};

class cTextureCore;

// One image: a texture level, a cube face level, or a standalone surface (render target, depth, image, back
// buffer). A level shares its texture's reference count, as the interface requires.
class cSurface : public IDirect3DSurface8, public cResource {
 public:
  cSurface(cDeviceBase* device, cTextureCore* owner, const D3DSURFACE_DESC& desc, UINT level, UINT face);
  ~cSurface() override;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  UINT Pitch() const;
  uint8_t* Bits();  // the level's bytes, allocated on first use
  bool HasBits() const { return !bits.empty(); }

  D3DSURFACE_DESC desc;
  cTextureCore* const owner;
  const UINT level, face;
  bool locked = false;
  RECT lockRect{};
  DWORD lockFlags = 0;

 private:
  ULONG refs = 1;
  tZeroedBytes bits;
};

// Levels (and faces) of a 2D or cube texture.
class cTextureCore : public cResource {
 public:
  cTextureCore(cDeviceBase* device, D3DRESOURCETYPE type, UINT width, UINT height, UINT levels, DWORD usage,
               D3DFORMAT format, D3DPOOL pool);
  ~cTextureCore() override;
  virtual IDirect3DBaseTexture8* Self() = 0;
  cSurface* Surface(UINT face, UINT level) const;
  UINT Faces() const { return type == D3DRTYPE_CUBETEXTURE ? 6 : 1; }
  HRESULT LevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
  HRESULT LockLevel(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockLevel(UINT face, UINT level);
  HRESULT SurfaceOf(UINT face, UINT level, IDirect3DSurface8** surface);

  const UINT width, height, levels;
  const D3DFORMAT format;
  DWORD lod = 0;

 private:
  std::vector<std::unique_ptr<cSurface>> surfaces;  // face * levels + level
};

class cTexture final : public tComObject<IDirect3DTexture8>, public cTextureCore {
 public:
  cTexture(cDeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : cTextureCore(device, D3DRTYPE_TEXTURE, width, height, levels, usage, format, pool) {}
  IDirect3DBaseTexture8* Self() override { return this; }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD p) override { return std::exchange(priority, p); }
  DWORD GetPriority() override { return priority; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD l) override { return std::exchange(lod, l); }
  DWORD GetLOD() override { return lod; }
  DWORD GetLevelCount() override { return levels; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return LevelDesc(level, desc); }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override { return SurfaceOf(0, level, surface); }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    return LockLevel(0, level, locked, rect, flags);
  }
  HRESULT UnlockRect(UINT level) override { return UnlockLevel(0, level); }
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }
};

class cCubeTexture final : public tComObject<IDirect3DCubeTexture8>, public cTextureCore {
 public:
  cCubeTexture(cDeviceBase* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : cTextureCore(device, D3DRTYPE_CUBETEXTURE, edge, edge, levels, usage, format, pool) {}
  IDirect3DBaseTexture8* Self() override { return this; }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD p) override { return std::exchange(priority, p); }
  DWORD GetPriority() override { return priority; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD SetLOD(DWORD l) override { return std::exchange(lod, l); }
  DWORD GetLOD() override { return lod; }
  DWORD GetLevelCount() override { return levels; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return LevelDesc(level, desc); }
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) override {
    return SurfaceOf(face, level, surface);
  }
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                   DWORD flags) override {
    return LockLevel(face, level, locked, rect, flags);
  }
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override { return UnlockLevel(face, level); }
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return D3D_OK; }
};

// Vertex or index bytes with the interface's lock rules. A draw in flight holds the block it read (the recording
// device keeps it; a GPU copy stands for it in GL): DISCARD hands out a fresh block, NOOVERWRITE writes into the
// block in flight, and a plain lock of a block in flight copies it first, as a stalled lock would see.
class cBufferCore : public cResource {
 public:
  cBufferCore(cDeviceBase* device, D3DRESOURCETYPE type, UINT length, DWORD usage, D3DFORMAT format, DWORD fvf,
              D3DPOOL pool);
  HRESULT LockBytes(UINT offset, UINT size, BYTE** data, DWORD flags);
  HRESULT UnlockBytes();
  const uint8_t* Data() const { return block->data(); }

  const UINT length;
  const D3DFORMAT format;  // VERTEXDATA, INDEX16 or INDEX32
  const DWORD fvf;
  std::shared_ptr<tZeroedBytes> block;
  bool locked = false;
  UINT lockOffset = 0, lockSize = 0;
  DWORD lockFlags = 0;
};

template <class I>
class tBuffer : public tComObject<I>, public cBufferCore {
 public:
  using cBufferCore::cBufferCore;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD p) override { return std::exchange(priority, p); }
  DWORD GetPriority() override { return priority; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return type; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return LockBytes(offset, size, data, flags);
  }
  HRESULT Unlock() override { return UnlockBytes(); }
};

class cVertexBuffer final : public tBuffer<IDirect3DVertexBuffer8> {
 public:
  cVertexBuffer(cDeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : tBuffer(device, D3DRTYPE_VERTEXBUFFER, length, usage, D3DFMT_VERTEXDATA, fvf, pool) {}
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
};

class cIndexBuffer final : public tBuffer<IDirect3DIndexBuffer8> {
 public:
  cIndexBuffer(cDeviceBase* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : tBuffer(device, D3DRTYPE_INDEXBUFFER, length, usage, format, 0, pool) {}
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  UINT IndexSize() const { return format == D3DFMT_INDEX32 ? 4 : 2; }
};

cSurface* AsSurface(IDirect3DSurface8* surface);
cTextureCore* AsTexture(IDirect3DBaseTexture8* texture);
cVertexBuffer* AsVertexBuffer(IDirect3DVertexBuffer8* buffer);
cIndexBuffer* AsIndexBuffer(IDirect3DIndexBuffer8* buffer);

}  // namespace platform::d3d8
