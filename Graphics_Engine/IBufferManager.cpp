/*
 * Hands out index arrays as ranges cut from shared Direct3D index buffers. Create looks for room
 * in the list that matches the index width and the dynamic and software flags, and opens a new
 * pool when that list has none; Delete works out the same list again from the pool's own fields.
 * Invalidate gives up the buffers of the dynamic lists while their pools and ranges stay, so
 * Restore must run before those ranges are locked or drawn again.
 */
#include "Graphics_Engine/IBufferManager.h"

#include "kernel/Log.h"

namespace {
constexpr int STATIC_POOL_BYTES = 131072;

// A 32-bit dynamic hardware range gives 4 + 2 + 0 = 6. Invalidate and Restore find the dynamic
// lists by testing bit 2 of this number, so the weights must change together with them.
int ListIndex(bool index32, bool dynamic, bool software) {
  return (index32 ? 4 : 0) + (dynamic ? 2 : 0) + (software ? 1 : 0);
}
}  // namespace

HRESULT cIBufferPool::CreateBuffer(UINT bytes, DWORD usage, D3DPOOL where) {
  return device->CreateIndexBuffer(bytes, usage, D3DFORMAT(format), where, &ib);
}
HRESULT cIBufferPool::LockBuffer(UINT offset, UINT bytes, BYTE** data, DWORD flags) {
  return ib->Lock(offset, bytes, data, flags);
}
void cIBufferPool::UnlockBuffer() { ib->Unlock(); }
void cIBufferPool::DropBuffer() {
  if (ib) ib->Release();
  ib = nullptr;
}

void cIBufferManager::Init(IDirect3DDevice8* d) { device = d; }

cIBuffer* cIBufferManager::Create(u32 indexFormat, int count, bool dynamic, bool software) {
  if (count < 1) return nullptr;
  const bool index32 = (indexFormat & VF_INDEX32) != 0;
  sPoolList& list = lists[ListIndex(index32, dynamic, software)];
  cIBuffer* range = new cIBuffer;
  if (list.Take(count, range)) return range;

  auto* pool = new cIBufferPool;
  pool->stride = index32 ? 4 : 2;
  pool->device = device;
  pool->format = index32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  pool->dynamic = dynamic;
  pool->software = software;
  int capacity = count;
  // A static pool is opened larger than asked so later ranges can share it: 65536 16-bit or 32768
  // 32-bit indices. A bigger request, or a dynamic one, gets exactly its own count.
  if (!dynamic && STATIC_POOL_BYTES / int(pool->stride) > count) capacity = STATIC_POOL_BYTES / int(pool->stride);
  pool->capacity = pool->free = capacity;
  if (!device || !pool->Create()) FatalError("Can't create an index buffer");
  list.Append(pool);
  pool->Take(count, range);
  return range;
}

void cIBufferManager::Delete(cIBuffer* buffer) {
  if (!buffer) return;
  cBufferPool* pool = buffer->pool;
  if (pool && pool->Remove(buffer)) {
    lists[ListIndex(pool->stride == 4, pool->dynamic, pool->software)].Unlink(pool);
    pool->ReleaseBuffer();
    delete pool;
  }
  delete buffer;
}

int cIBufferManager::Lock(cIBuffer* buffer, void** data) {
  *data = nullptr;
  if (!buffer || !buffer->pool) return -1;
  return buffer->pool->Lock(buffer, data, 0, buffer->count);
}

void cIBufferManager::Unlock(cIBuffer* buffer) {
  if (buffer && buffer->pool) buffer->pool->Unlock();
}

void cIBufferManager::Set(cIBuffer* buffer, int baseVertex) {
  if (!buffer || !buffer->pool || !device || baseVertex < 0) return;
  // Direct3D adds baseVertex to each index, so indices counted from 0 work wherever the vertex
  // range starts.
  device->SetIndices(static_cast<cIBufferPool*>(buffer->pool)->ib, UINT(baseVertex));
}

void cIBufferManager::Invalidate() {
  for (int i = 0; i < IBUFFER_LISTS; ++i)
    if (i & 2)
      for (cBufferPool* p = lists[i].first; p; p = p->next) p->ReleaseBuffer();
}

void cIBufferManager::Restore() {
  for (int i = 0; i < IBUFFER_LISTS; ++i)
    if (i & 2)
      for (cBufferPool* p = lists[i].first; p; p = p->next)
        if (!p->Create()) FatalError("Can't create an index buffer");
}

void cIBufferManager::Done() {
  for (sPoolList& list : lists) list.FreeAll();
  device = nullptr;
}
