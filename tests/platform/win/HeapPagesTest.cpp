// The heap after UseLargeHeapPages: blocks up to 32 MB come from it, in a stretch marked for 2 MB pages, also
// those of a thread started after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win/HeapPages.h"
#include "tests/common/TestCommon.h"

namespace {

// The VmFlags of the mapping that holds `address` in /proc/self/smaps ("" when none does), and where it starts.
std::string MappingFlags(const void* address, uintptr_t* start = nullptr) {
  std::ifstream in("/proc/self/smaps");
  const uintptr_t at = uintptr_t(address);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    unsigned long long from = 0, to = 0;
    // A mapping's first line is its address range; the lines below it are named fields ("Rss:", "VmFlags:").
    if (std::sscanf(line.c_str(), "%llx-%llx", &from, &to) == 2) {
      inside = at >= from && at < to;
      if (inside && start) *start = uintptr_t(from);
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

TEST(HeapPages, BlocksComeFromAHeapMarkedForLargePages) {
  if (test::SANITIZED) GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
  platform::UseLargeHeapPages();
  platform::UseLargeHeapPages();  // a second call changes nothing
  // Sizes the allocator would otherwise map on their own (above its 128 KB default), up to the new ceiling.
  for (const size_t size : {size_t(1) << 20, size_t(4) << 20, size_t(24) << 20}) {
    SCOPED_TRACE(size);
    char* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    uintptr_t start = 0;
    const std::string flags = MappingFlags(block + size / 2, &start);
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    // The marked stretch starts on a 2 MB boundary, so that its first 2 MB can be one page too.
    EXPECT_EQ(start % (uintptr_t(2) << 20), 0u) << std::hex << start;
    std::free(block);
  }
  // A thread started after the call has no heap of its own in small pages.
  std::string threadFlags;
  std::thread([&] {
    char* block = static_cast<char*>(std::malloc(size_t(1) << 20));
    std::memset(block, 1, size_t(1) << 20);
    threadFlags = MappingFlags(block + (size_t(1) << 19));
    std::free(block);
  }).join();
  EXPECT_NE(threadFlags.find(" hg"), std::string::npos) << threadFlags;
}

}  // namespace
