// Index arrays as ranges of pooled index buffers; lists by (32-bit, dynamic, software processing).
#pragma once
#include "Graphics_Engine/BufferPool.h"
#include "Graphics_Engine/VertexFormat.h"

class cIBuffer : public cBufferRange {};

class cIBufferPool final : public cBufferPool {
 public:
  IDirect3DIndexBuffer8* ib = nullptr;

 protected:
  HRESULT CreateBuffer(UINT bytes, DWORD usage, D3DPOOL where) override;
  HRESULT LockBuffer(UINT offset, UINT bytes, BYTE** data, DWORD flags) override;
  void UnlockBuffer() override;
  void DropBuffer() override;
  const void* BufferHandle() const override { return ib; }
};

constexpr int IBUFFER_LISTS = 8;

class cIBufferManager {
 public:
  void Init(IDirect3DDevice8* device);
  void Done();
  // `indexFormat` is VF_INDEX16 or VF_INDEX32; null for a count below 1.
  cIBuffer* Create(u32 indexFormat, int count, bool dynamic, bool software);
  void Delete(cIBuffer* buffer);
  // Locks the whole range; returns its first index position, or -1 with a null pointer.
  int Lock(cIBuffer* buffer, void** data);
  void Unlock(cIBuffer* buffer);
  void Set(cIBuffer* buffer, int baseVertex);
  void Invalidate();
  void Restore();

 private:
  IDirect3DDevice8* device = nullptr;
  sPoolList lists[IBUFFER_LISTS];
};
