// Fixed-size object pool behind the allocation operators of classes made very often. Each pooled class has its
// own pool class derived from this one (cNetBuffer_MemoryPool, cMesh_MemoryPool, ...). Growth doubles; objects
// are never handed back to the heap before the pool is destroyed.
#pragma once
#include <cstddef>

class cMemoryPool {
 public:
  explicit cMemoryPool(size_t objectSize);
  ~cMemoryPool();
  cMemoryPool(const cMemoryPool&) = delete;
  cMemoryPool& operator=(const cMemoryPool&) = delete;

  void* newObject(size_t size);
  void deleteObject(void* pointer, size_t size);

  // For tests and statistics.
  size_t FreeCount() const { return top; }
  size_t NextGrow() const { return grow; }

 private:
  void* blocks;        // newest block; each block's first word links to the one allocated before it
  size_t header;       // size of that link word
  void** free;         // stack of free objects
  size_t objectSize;
  size_t top;
  size_t grow;
  size_t capacity;     // places on the free stack
};

#include <new>

// The one pool of a class for the whole run. It lives in static storage and is never destroyed, so an object that
// a static object or the at-exit teardown frees after main still finds its pool intact.
template <class Pool>
Pool& LastingPool() {
  alignas(Pool) static unsigned char place[sizeof(Pool)];
  static Pool* pool = new (place) Pool;
  return *pool;
}

// Declares a pool class for T, e.g. DECLARE_MEMORY_POOL(cNetBuffer_MemoryPool, cNetBuffer); its Instance() is the
// class's pool, made before main.
#define DECLARE_MEMORY_POOL(PoolName, T)                           \
  class PoolName : public cMemoryPool {                            \
   public:                                                         \
    PoolName() : cMemoryPool(sizeof(T)) {}                         \
    static PoolName& Instance() { return LastingPool<PoolName>(); } \
  };                                                               \
  inline PoolName& PoolName##_MadeBeforeMain = PoolName::Instance();
