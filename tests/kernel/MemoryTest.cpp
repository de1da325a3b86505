#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "kernel/MemoryPool.h"
#include "kernel/WindowsMemoryManager.h"

namespace {
struct sPooled {
  char bytes[24];
};
}  // namespace

TEST(MemoryPool, GrowsByDoublingAndServesTheFreeStack) {
  cMemoryPool pool(sizeof(sPooled));
  EXPECT_EQ(pool.FreeCount(), 1u);
  void* a = pool.newObject(sizeof(sPooled));  // the object made at construction
  EXPECT_EQ(pool.FreeCount(), 0u);
  EXPECT_EQ(pool.NextGrow(), 1u);
  void* b = pool.newObject(sizeof(sPooled));  // block of one
  EXPECT_EQ(pool.NextGrow(), 2u);
  EXPECT_EQ(pool.FreeCount(), 0u);
  void* c = pool.newObject(sizeof(sPooled));  // block of two, one left free
  EXPECT_EQ(pool.NextGrow(), 4u);
  EXPECT_EQ(pool.FreeCount(), 1u);
  void* d = pool.newObject(sizeof(sPooled));
  EXPECT_EQ(pool.FreeCount(), 0u);
  for (void* p : {a, b, c, d}) {
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, sizeof(sPooled));  // every object is usable in full
  }
  EXPECT_TRUE(a != b && b != c && c != d && a != d);

  // Returning every object fills the free stack exactly, and objects come back last-in first-out.
  for (void* p : {a, b, c, d}) pool.deleteObject(p, sizeof(sPooled));
  EXPECT_EQ(pool.FreeCount(), 4u);
  EXPECT_EQ(pool.newObject(sizeof(sPooled)), d);
}

TEST(MemoryPool, OtherSizesBypassThePool) {
  cMemoryPool pool(sizeof(sPooled));
  void* big = pool.newObject(100);
  ASSERT_NE(big, nullptr);
  std::memset(big, 1, 100);
  pool.deleteObject(big, 100);
  EXPECT_EQ(pool.FreeCount(), 1u);
}

TEST(MemoryManager, EveryNewBlockReadsAsZeros) {
  for (size_t size : {1u, 17u, 4096u, 1u << 20}) {
    // Dirty the heap first so a reused block would show.
    {
      std::unique_ptr<unsigned char[]> dirty(new unsigned char[size]);
      std::memset(dirty.get(), 0xCD, size);
    }
    std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << "size " << size << " byte " << i;
  }
  struct alignas(64) sAligned {
    int v[40];
  };
  std::unique_ptr<sAligned> aligned(new sAligned);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.get()) % 64, 0u);
  for (int v : aligned->v) EXPECT_EQ(v, 0);
  void* raw = cWindowsMemoryManager::Malloc(0);
  EXPECT_NE(raw, nullptr);
  cWindowsMemoryManager::FreeMem(raw);
  cWindowsMemoryManager::FreeMem(nullptr);
}
