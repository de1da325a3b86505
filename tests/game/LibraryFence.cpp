/*
 * Finds a loaded library's address range by walking the loader's list, and later blocks that range
 * with an inaccessible mapping. LibraryRange has to run while the library is loaded, FenceOff
 * after it is unloaded, because a fence doesn't replace a live mapping.
 */
#include "tests/game/LibraryFence.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace test {
namespace {
struct sQuery {
  const char* name;
  sLibraryRange range;
};

int VisitLibrary(dl_phdr_info* info, size_t, void* data) {
  auto* q = static_cast<sQuery*>(data);
  const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
  if (!slash || std::strcmp(slash + 1, q->name) != 0) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD) continue;
    const uintptr_t first = info->dlpi_addr + p.p_vaddr, end = first + p.p_memsz;
    // The range grows to the lowest start and highest end, so gaps between segments are covered
    // too.
    if (!q->range.first || first < q->range.first) q->range.first = first;
    if (end > q->range.end) q->range.end = end;
  }
  // Nonzero ends the walk at the first match.
  return 1;
}
}  // namespace

sLibraryRange LibraryRange(const char* fileName) {
  sQuery q{fileName, {}};
  dl_iterate_phdr(VisitLibrary, &q);
  if (q.range.Empty()) return {};
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  // Rounds outwards to whole pages: with 4096-byte pages, 0x1234 to 0x5001 becomes 0x1000 to
  // 0x6000.
  return {q.range.first & ~(page - 1), (q.range.end + page - 1) & ~(page - 1)};
}

bool FenceOff(const sLibraryRange& range) {
  if (range.Empty()) return false;
  void* at = mmap(reinterpret_cast<void*>(range.first), range.end - range.first, PROT_NONE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (at == MAP_FAILED) return false;
  if (at == reinterpret_cast<void*>(range.first)) return true;
  munmap(at, range.end - range.first);  // a kernel without MAP_FIXED_NOREPLACE took it as a hint
  return false;
}

void RemoveFence(const sLibraryRange& range) {
  if (!range.Empty()) munmap(reinterpret_cast<void*>(range.first), range.end - range.first);
}
}  // namespace test
