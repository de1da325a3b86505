/*
 * Shares device buffers out as ranges and locks parts of them for filling. sPoolList asks its
 * pools in turn, and the first whose Take succeeds links the caller's range into its own list.
 * Static ranges own a fixed stretch, so their lock offsets are stable; dynamic ranges own none,
 * and callers must draw from the element Lock returns. Ranges belong to their callers: the pools
 * link and unlink them but do not delete them.
 */
#include "Graphics_Engine/BufferPool.h"

#include "kernel/Log.h"

namespace {
// Write-only, no clipping; software-processing buffers say so, dynamic ones too.
constexpr DWORD POOL_USAGE = D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP;
}  // namespace

bool cBufferPool::Create() {
  DWORD usage = POOL_USAGE | (software ? D3DUSAGE_SOFTWAREPROCESSING : 0);
  D3DPOOL where = D3DPOOL_MANAGED;
  if (dynamic) {
    // Default-pool memory first comes back from the managed resources.
    device->ResourceManagerDiscardBytes(0);
    usage |= D3DUSAGE_DYNAMIC;
    where = D3DPOOL_DEFAULT;
  }
  ring = 0;
  return SUCCEEDED(CreateBuffer(UINT(capacity) * stride, usage, where)) && HasBuffer();
}

void cBufferPool::ReleaseBuffer() {
  if (locked && HasBuffer()) UnlockBuffer();
  locked = 0;
  DropBuffer();
}

cBufferRange* cBufferPool::Take(int count, cBufferRange* range) {
  if (count < 1 || free < count) return nullptr;
  cBufferRange* before = nullptr;  // the new range goes after this one
  int at = 0;
  if (dynamic) {
    // Every dynamic range spans the ring from 0; the free count stays.
    for (before = first; before && before->next; before = before->next) {
    }
  } else {
    // First fit over the gaps between sorted ranges. With ranges at 0 to 9 and 25 to 39, a request
    // for 15 stops at the second one, since 25 - 10 = 15, and starts at element 10.
    cBufferRange* r = first;
    for (; r; before = r, r = r->next) {
      if (r->start - at >= count) break;
      at = r->start + r->count;
    }
    // Space freed by deletions is counted, so the free count alone does not prove a gap at the end.
    if (!r && at + count > capacity) return nullptr;
    free -= count;
  }
  range->stride = stride;
  range->count = count;
  range->size = count * int(stride);
  range->start = at;
  range->pool = this;
  range->prev = before;
  range->next = before ? before->next : first;
  if (range->next) range->next->prev = range;
  if (before)
    before->next = range;
  else
    first = range;
  return range;
}

bool cBufferPool::Remove(cBufferRange* range) {
  if (range->prev)
    range->prev->next = range->next;
  else
    first = range->next;
  if (range->next) range->next->prev = range->prev;
  if (!dynamic) free += range->count;
  range->pool = nullptr;
  range->next = range->prev = nullptr;
  // True tells the caller that the pool is now empty; the pool itself stays in its list.
  return first == nullptr;
}

int cBufferPool::Lock(cBufferRange* range, void** data, int offset, int count) {
  *data = nullptr;
  if (!HasBuffer() || offset < 0 || count < 0) return -1;
  if (count == 0) count = range->count;
  BYTE* bytes = nullptr;
  int firstElement;
  if (dynamic) {
    // The offset plays no part in a dynamic lock, as the data goes wherever the ring stands.
    if (count > capacity) return -1;
    DWORD flags = D3DLOCK_NOOVERWRITE;
    // Reaching the end exactly also wraps. With capacity 100 and the ring at 60, a lock of 39
    // continues at 60, while one of 40 discards the buffer and starts at 0. Without the discard
    // the new data could overwrite elements the device has yet to draw.
    if (ring + count >= capacity) {
      ring = 0;
      flags = D3DLOCK_DISCARD;
    }
    if (FAILED(LockBuffer(UINT(ring) * stride, UINT(count) * stride, &bytes, flags)) || !bytes) return -1;
    firstElement = ring;
    ring += count;
  } else {
    // A lock never reaches into a neighbour's range.
    if (offset + count > range->count) return -1;
    firstElement = range->start + offset;
    if (FAILED(LockBuffer(UINT(firstElement) * stride, UINT(count) * stride, &bytes, 0)) || !bytes) return -1;
  }
  locked = 1;
  *data = bytes;
  return firstElement;
}

void cBufferPool::Unlock() {
  if (!locked) return;
  locked = 0;
  if (HasBuffer()) UnlockBuffer();
}

cBufferRange* sPoolList::Take(int count, cBufferRange* range) const {
  for (cBufferPool* p = first; p; p = p->next)
    if (p->Take(count, range)) return range;
  return nullptr;
}

void sPoolList::Append(cBufferPool* pool) {
  cBufferPool* last = first;
  while (last && last->next) last = last->next;
  pool->prev = last;
  pool->next = nullptr;
  if (last)
    last->next = pool;
  else
    first = pool;
}

void sPoolList::Unlink(cBufferPool* pool) {
  if (pool->prev)
    pool->prev->next = pool->next;
  else
    first = pool->next;
  if (pool->next) pool->next->prev = pool->prev;
  pool->next = pool->prev = nullptr;
}

void sPoolList::FreeAll() {
  while (cBufferPool* p = first) {
    Unlink(p);
    // Owners may still hold these ranges, so they lose their pool pointer before the pool is
    // deleted; otherwise it would dangle.
    for (cBufferRange* r = p->first; r; r = r->next) r->pool = nullptr;
    p->ReleaseBuffer();
    delete p;
  }
}
