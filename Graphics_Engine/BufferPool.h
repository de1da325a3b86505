// What the vertex and index pools share: a device buffer cut into ranges. Static pools hand out first-fit ranges
// of one managed buffer; dynamic pools give every range the whole buffer and fill it as a ring.
#pragma once
#include "kernel/Types.h"
#include "platform/d3d8/D3D8.h"

class cBufferPool;

// A range of a pool buffer, as callers hold it (cVBuffer, cIBuffer).
class cBufferRange {
 public:
  u32 stride = 0;
  int count = 0;
  int size = 0;                  // bytes
  int start = 0;                 // first element in the pool buffer
  cBufferPool* pool = nullptr;   // null once the manager has shut down
  cBufferRange* next = nullptr;  // sorted by start
  cBufferRange* prev = nullptr;
};

class cBufferPool {
 public:
  virtual ~cBufferPool() = default;

  u32 stride = 0;
  IDirect3DDevice8* device = nullptr;
  u32 format = 0;  // vertex format, or index format code
  u8 dynamic = 0;
  u8 software = 0;
  int capacity = 0;
  int free = 0;
  int ring = 0;
  cBufferRange* first = nullptr;
  u8 locked = 0;
  cBufferPool* next = nullptr;
  cBufferPool* prev = nullptr;

  // Makes the device buffer for capacity x stride bytes: managed when static, default pool when dynamic.
  bool Create();
  void ReleaseBuffer();
  bool HasBuffer() const { return BufferHandle() != nullptr; }

  // A new range of `count` elements, or null when this pool has no room for it.
  cBufferRange* Take(int count, cBufferRange* range);
  // Unlinks the range; static pools get its space back. True when no range is left.
  bool Remove(cBufferRange* range);
  // Locks `count` elements: static at the range's start + offset, dynamic at the ring (which discards when it
  // would reach the end). Returns the first element of the locked data, or -1 with a null pointer.
  int Lock(cBufferRange* range, void** data, int offset, int count);
  void Unlock();

 protected:
  virtual HRESULT CreateBuffer(UINT bytes, DWORD usage, D3DPOOL where) = 0;
  virtual HRESULT LockBuffer(UINT offset, UINT bytes, BYTE** data, DWORD flags) = 0;
  virtual void UnlockBuffer() = 0;
  virtual void DropBuffer() = 0;
  virtual const void* BufferHandle() const = 0;
};

// A list of pool buffers of one kind: ranges come from the first pool with room, else from a new one.
struct sPoolList {
  cBufferPool* first = nullptr;

  cBufferRange* Take(int count, cBufferRange* range) const;
  void Append(cBufferPool* pool);
  void Unlink(cBufferPool* pool);
  // Releases and frees every pool; ranges still held by their owners are left detached (no pool).
  void FreeAll();
};
