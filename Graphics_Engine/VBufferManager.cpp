/*
 * Packs vertex ranges into shared Direct3D vertex buffers and skips device calls that would set
 * what is already set. Create looks in the list for the range's format, dynamic and software
 * settings, and takes room in one of its pools or makes a new one. Lock, Unlock and Set then reach
 * the buffer through the range's pool. lastPool and lastFVF remember what was last sent to the
 * device.
 */
#include "Graphics_Engine/VBufferManager.h"

#include "kernel/Log.h"

namespace {
constexpr int STATIC_POOL_BYTES = 524288;
constexpr int MAX_POOL_VERTICES = 65535;
}  // namespace

HRESULT cVBufferPool::CreateBuffer(UINT bytes, DWORD usage, D3DPOOL where) {
  return device->CreateVertexBuffer(bytes, usage, format, where, &vb);
}
HRESULT cVBufferPool::LockBuffer(UINT offset, UINT bytes, BYTE** data, DWORD flags) {
  return vb->Lock(offset, bytes, data, flags);
}
void cVBufferPool::UnlockBuffer() { vb->Unlock(); }
void cVBufferPool::DropBuffer() {
  if (vb) vb->Release();
  vb = nullptr;
}

void cVBufferManager::Init(IDirect3DDevice8* d) {
  device = d;
  lastFVF = 0;
  lastPool = nullptr;
}

cVBufferManager::sList* cVBufferManager::FindList(u32 fvf, bool dynamic, bool software, bool make) {
  for (sList* l = lists; l; l = l->next)
    if (l->fvf == fvf && l->dynamic == dynamic && l->software == software) return l;
  if (!make) return nullptr;
  sList* l = new sList{fvf, u8(dynamic), u8(software), {}, lists};
  lists = l;
  return l;
}

cVBuffer* cVBufferManager::Create(u32 vertexFormat, int count, bool dynamic, bool software) {
  if (count < 1) return nullptr;
  const u32 fvf = ConvertVertexFormat(vertexFormat);
  sList* list = FindList(fvf, dynamic, software, true);
  cVBuffer* range = new cVBuffer;
  if (list->pools.Take(count, range)) return range;

  if (++poolNumber > maxPoolNumber) maxPoolNumber = poolNumber;
  auto* pool = new cVBufferPool;
  pool->stride = VertexFormatStride(vertexFormat);
  pool->device = device;
  pool->format = fvf;
  pool->dynamic = dynamic;
  pool->software = software;
  int capacity = count;
  // A static pool is made large to be shared: stride 32 gives 524288 / 32 = 16384 vertices. Stride
  // 4 would give 131072 and is cut to 65535, and a larger count wins over both. A dynamic pool
  // holds just the count asked for.
  if (!dynamic) {
    capacity = pool->stride ? STATIC_POOL_BYTES / int(pool->stride) : count;
    if (capacity > MAX_POOL_VERTICES) capacity = MAX_POOL_VERTICES;
    if (capacity < count) capacity = count;
  }
  if (count > MAX_POOL_VERTICES) logWrite("Potential error!");
  pool->capacity = pool->free = capacity;
  if (!device || !pool->Create()) FatalError("Can't create a vertex buffer");
  list->pools.Append(pool);
  pool->Take(count, range);
  return range;
}

void cVBufferManager::Delete(cVBuffer* buffer) {
  if (!buffer) return;
  cBufferPool* pool = buffer->pool;
  if (pool && pool->Remove(buffer)) {
    for (sList* l = lists; l; l = l->next)
      if (l->fvf == pool->format && l->dynamic == pool->dynamic && l->software == pool->software) l->pools.Unlink(pool);
    --poolNumber;
    pool->ReleaseBuffer();
    delete pool;
  }
  // A new pool could get the deleted one's address, and Set would then take its buffer for bound.
  lastPool = nullptr;
  delete buffer;
}

// A result of -1 with null data means there is no range to lock.
int cVBufferManager::Lock(cVBuffer* buffer, void** data, int offset, int count) {
  *data = nullptr;
  if (!buffer || !buffer->pool) return -1;
  return buffer->pool->Lock(buffer, data, offset, count);
}

void cVBufferManager::Unlock(cVBuffer* buffer) {
  if (buffer && buffer->pool) buffer->pool->Unlock();
}

void cVBufferManager::Set(cVBuffer* buffer) {
  if (!buffer || !buffer->pool || !device) return;
  auto* pool = static_cast<cVBufferPool*>(buffer->pool);
  // While a vertex shader is in use, the stream is set every time and the format is left alone.
  if (pool == lastPool && !vertexShaderInUse) return;
  lastPool = pool;
  if (!vertexShaderInUse && pool->format != lastFVF) device->SetVertexShader(pool->format);
  device->SetStreamSource(0, pool->vb, pool->stride);
  lastFVF = pool->format;
}

bool cVBufferManager::BindFormat(u32 fvf) {
  if (!device) return false;
  if (fvf == lastFVF) return true;
  // Makes the next Set send its stream source again, even for the pool used last.
  lastPool = nullptr;
  if (FAILED(device->SetVertexShader(fvf))) return false;
  lastFVF = fvf;
  return true;
}

void cVBufferManager::NewFrame() {
  // Software-processing rings start each frame with a discard; hardware ones wrap only when full.
  for (sList* l = lists; l; l = l->next)
    if (l->software)
      for (cBufferPool* p = l->pools.first; p; p = p->next) p->ring = p->capacity + 1;
  lastFVF = 0;
}

// Only the buffers go; pools and their ranges stay, so the cVBuffer pointers callers hold remain
// valid for Restore.
void cVBufferManager::Invalidate() {
  for (sList* l = lists; l; l = l->next)
    if (l->dynamic)
      for (cBufferPool* p = l->pools.first; p; p = p->next) p->ReleaseBuffer();
}

void cVBufferManager::Restore() {
  for (sList* l = lists; l; l = l->next)
    if (l->dynamic)
      for (cBufferPool* p = l->pools.first; p; p = p->next)
        if (!p->Create()) FatalError("Can't create a vertex buffer");
  // After a reset nothing is known to be bound, so the first Set must send everything.
  lastPool = nullptr;
  lastFVF = 0;
}

void cVBufferManager::Done() {
  while (sList* l = lists) {
    lists = l->next;
    l->pools.FreeAll();
    delete l;
  }
  logWrite("---\tVertexBufferPool Number: %d", maxPoolNumber);
  poolNumber = 0;
  lastPool = nullptr;
  lastFVF = 0;
  device = nullptr;
}
