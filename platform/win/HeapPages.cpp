#include "platform/win/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace platform {
namespace {
constexpr uintptr_t SMALL_PAGE = 4096;
constexpr uintptr_t LARGE_PAGE = uintptr_t(2) << 20;
constexpr int HEAP_STEP = 64 << 20;  // what the heap grows by beyond a request, and keeps free at its top
constexpr int BIG_BLOCK = 32 << 20;  // the largest block the heap serves (the allocator's own ceiling)
}  // namespace

void UseLargeHeapPages() {
  static bool done = false;
  if (done) return;
  done = true;
  // One heap for every thread: a thread's first block would otherwise open a heap of its own in small pages (the
  // sound output's thread writes some 9 MB of mixer voices there, 2,300 faults). Set before the first thread.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, BIG_BLOCK);
  mallopt(M_TRIM_THRESHOLD, HEAP_STEP);
  mallopt(M_TOP_PAD, HEAP_STEP);
  // One block larger than what the heap has free makes it grow now, by the step. Freed, it is the heap's free top,
  // where the next blocks come from: marked from its first page to the heap's end.
  // The system maps a 2 MB page only for a whole aligned 2 MB of the marked stretch: the heap's end is moved to
  // such a boundary first, or the blocks that fill the stretch's first 2 MB would take its 4 KB pages one by one.
  // The allocator takes the gap as memory not its own.
  uintptr_t before = uintptr_t(sbrk(0));
  if (before != uintptr_t(-1) && (before & (LARGE_PAGE - 1)) &&
      sbrk(intptr_t(LARGE_PAGE - (before & (LARGE_PAGE - 1)))) != reinterpret_cast<void*>(-1))
    before = uintptr_t(sbrk(0));
  void* volatile grow = std::malloc(size_t(16) << 20);
  const uintptr_t top = uintptr_t(grow) & ~uintptr_t(SMALL_PAGE - 1);
  std::free(grow);
  const uintptr_t end = uintptr_t(sbrk(0));
  if (before != uintptr_t(-1) && top && top <= before && end > before) {
    madvise(reinterpret_cast<void*>(top), end - top, MADV_HUGEPAGE);
    // The allocator has written its records in the first 2 MB already, in small pages, which stay so: made one
    // large page now. A system without the call leaves them as they are.
    if (!(top & (LARGE_PAGE - 1)) && end - top >= LARGE_PAGE)
      madvise(reinterpret_cast<void*>(top), LARGE_PAGE, MADV_COLLAPSE);
  }
}

}  // namespace platform
