// Vertex arrays as ranges of pooled vertex buffers, one list of pools per (format, dynamic, software processing).
#pragma once
#include "Graphics_Engine/BufferPool.h"
#include "Graphics_Engine/VertexFormat.h"

class cVBuffer : public cBufferRange {};

class cVBufferPool final : public cBufferPool {
 public:
  IDirect3DVertexBuffer8* vb = nullptr;

 protected:
  HRESULT CreateBuffer(UINT bytes, DWORD usage, D3DPOOL where) override;
  HRESULT LockBuffer(UINT offset, UINT bytes, BYTE** data, DWORD flags) override;
  void UnlockBuffer() override;
  void DropBuffer() override;
  const void* BufferHandle() const override { return vb; }
};

class cVBufferManager {
 public:
  void Init(IDirect3DDevice8* device);
  void Done();
  // Null for a count below 1; a pool buffer that cannot be made is fatal.
  cVBuffer* Create(u32 vertexFormat, int count, bool dynamic, bool software);
  void Delete(cVBuffer* buffer);
  // A count of 0 locks the whole range. Returns the first vertex for the draw, or -1 with a null pointer.
  int Lock(cVBuffer* buffer, void** data, int offset, int count);
  void Unlock(cVBuffer* buffer);
  void Set(cVBuffer* buffer);
  void NewFrame();
  void SetLastFVF() { lastFVF = 0; }
  // Makes `fvf` the device's vertex format unless it already is; false when the device refuses it.
  bool BindFormat(u32 fvf);
  void UseVertexShader(bool on) { vertexShaderInUse = on; }
  void Invalidate();
  void Restore();

  int GetPoolNumber() const { return poolNumber; }
  int GetMaxPoolNumber() const { return maxPoolNumber; }

 private:
  struct sList {
    u32 fvf;
    u8 dynamic;
    u8 software;
    sPoolList pools;
    sList* next;
  };
  sList* FindList(u32 fvf, bool dynamic, bool software, bool make);

  IDirect3DDevice8* device = nullptr;
  sList* lists = nullptr;
  u8 vertexShaderInUse = 0;
  u32 lastFVF = 0;
  cBufferPool* lastPool = nullptr;
  int poolNumber = 0;
  int maxPoolNumber = 0;
};
