/*
 * Maps zero-filled pages straight from the kernel, bypassing the heap.
 */
#include "platform/win/ZeroPages.h"

#include <sys/mman.h>

namespace platform {

void* AllocateZeroPages(size_t size) {
  if (size == 0) return nullptr;
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void FreeZeroPages(void* block, size_t size) {
  // The caller must pass the allocated size, as nothing here records it.
  if (block && size) ::munmap(block, size);
}

}  // namespace platform
