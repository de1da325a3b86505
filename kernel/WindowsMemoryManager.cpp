/*
 * Routes the global new and delete operators to the C heap. The plain forms go through Malloc and
 * FreeMem, the over-aligned ones through AlignedMalloc and std::free. Both allocators look at the
 * shared Clear flag to decide on zero-filling, and both end in FatalError when the heap gives
 * nothing.
 */
#include "kernel/WindowsMemoryManager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/Log.h"

// Set at load time, so blocks allocated before Init runs, by static constructors for instance, are
// zero-filled too.
bool cWindowsMemoryManager::Clear = true;
bool cWindowsMemoryManager::Inited = false;
size_t cWindowsMemoryManager::ActUsedMemory = 0;
size_t cWindowsMemoryManager::MaxUsedMemory = 0;
sMemoryPiece* cWindowsMemoryManager::FirstPiece = nullptr;
eAllocType cWindowsMemoryManager::AllocType = ALLOC_NEW;
const char* cWindowsMemoryManager::File = nullptr;
int cWindowsMemoryManager::Line = 0;

void cWindowsMemoryManager::Init() {
  FirstPiece = nullptr;
  ActUsedMemory = 0;
  MaxUsedMemory = 0;
  Inited = true;
  Clear = true;
  logWrite("---\tWindows32 compatible memory managger inited.");
}

void cWindowsMemoryManager::Done() {}
void cWindowsMemoryManager::Integrity_Check() {}
void cWindowsMemoryManager::Debug_ShowAllocations() {}
// Affects later allocations alone; a further Init switches clearing on again.
void cWindowsMemoryManager::SetAutomaticClear(bool clear) { Clear = clear; }

void* cWindowsMemoryManager::Malloc(size_t size) {
  // The C heap may answer a request for 0 bytes with null, which the check below would take for
  // exhausted memory.
  if (size == 0) size = 1;
  // calloc zero-fills for us; when clearing is switched off malloc saves the pass.
  void* block = Clear ? std::calloc(1, size) : std::malloc(size);
  if (!block) {
    logWrite("Can't alloc more memory!");
    FatalError("Can't alloc more memory!");
  }
  return block;
}

void cWindowsMemoryManager::FreeMem(void* block) {
  if (block) std::free(block);
}

// The program's global operators. Over-aligned requests keep their alignment and are zero-filled as well.
namespace {
void* AlignedMalloc(size_t size, std::align_val_t align) {
  const size_t a = size_t(align);
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16 give (20 +
  // 15) / 16 * 16 = 32. A size of 0 stays 0, and one alignment unit is requested instead.
  const size_t rounded = (size + a - 1) / a * a;
  void* block = std::aligned_alloc(a, rounded ? rounded : a);
  if (!block) {
    logWrite("Can't alloc more memory!");
    FatalError("Can't alloc more memory!");
  }
  if (cWindowsMemoryManager::Clear) std::memset(block, 0, rounded);
  return block;
}
}  // namespace

void* operator new(size_t size) { return cWindowsMemoryManager::Malloc(size); }
void* operator new[](size_t size) { return cWindowsMemoryManager::Malloc(size); }
// The nothrow forms share Malloc, so running out of memory reaches FatalError here as well.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return cWindowsMemoryManager::Malloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return cWindowsMemoryManager::Malloc(size); }
void* operator new(size_t size, std::align_val_t a) { return AlignedMalloc(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return AlignedMalloc(size, a); }
void operator delete(void* p) noexcept { cWindowsMemoryManager::FreeMem(p); }
void operator delete[](void* p) noexcept { cWindowsMemoryManager::FreeMem(p); }
void operator delete(void* p, size_t) noexcept { cWindowsMemoryManager::FreeMem(p); }
void operator delete[](void* p, size_t) noexcept { cWindowsMemoryManager::FreeMem(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { cWindowsMemoryManager::FreeMem(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { cWindowsMemoryManager::FreeMem(p); }
// These blocks come from aligned_alloc, whose partner is free.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
