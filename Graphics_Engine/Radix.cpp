/*
 * Sorts element numbers rather than the caller's records, which are only read. Sort creates or
 * enlarges its buffers on demand, so it also works after Done.
 */
#include "Graphics_Engine/Radix.h"

#include <cstring>
#include <numeric>

void cRadix::Init() { histograms.assign(4 * 256, 0); }

void cRadix::Done() {
  histograms.clear();
  histograms.shrink_to_fit();
  indices.clear();
  indices.shrink_to_fit();
  spare.clear();
  spare.shrink_to_fit();
  capacity = 0;
}

// Starts again from the identity order, so when Sort has to grow, the order left by earlier sorts
// is lost.
void cRadix::Resize(int n) {
  capacity = n < 0 ? 0 : n;
  indices.assign(size_t(capacity), 0);
  spare.assign(size_t(capacity), 0);
  Reset();
}

void cRadix::Reset() { std::iota(indices.begin(), indices.end(), 0); }

cRadix& cRadix::Sort(int keyType, const void* keys, int stride, int count) {
  if (!keys || stride <= 0 || count <= 0) return *this;
  if (capacity < count) Resize(count);
  if (keyType != 0) return *this;
  if (histograms.size() != 4 * 256) Init();
  const u8* base = static_cast<const u8*>(keys);
  auto key = [&](int element) {
    u32 k;
    std::memcpy(&k, base + size_t(element) * size_t(stride), sizeof k);
    return k;
  };
  // The permutation covers the first `count` indices; a larger capacity keeps its tail as it is.
  bool sorted = true;
  for (int i = 1; i < count && sorted; ++i) sorted = key(indices[size_t(i - 1)]) <= key(indices[size_t(i)]);
  if (sorted) return *this;
  std::fill(histograms.begin(), histograms.end(), 0u);
  // One pass serves all four bytes, since counts do not depend on order. It counts elements 0 to
  // count - 1, so the first count indices must be a permutation of exactly those.
  for (int i = 0; i < count; ++i) {
    const u32 k = key(i);
    for (int b = 0; b < 4; ++b) ++histograms[size_t(b * 256) + ((k >> (8 * b)) & 0xff)];
  }
  for (int b = 0; b < 4; ++b) {
    const u32* h = &histograms[size_t(b * 256)];
    const u32 firstByte = (key(indices[0]) >> (8 * b)) & 0xff;
    if (h[firstByte] == u32(count)) continue;  // every key shares this byte
    u32 running = 0;
    for (int v = 0; v < 256; ++v) {
      // Counts of 2, 0 and 3 give starting offsets 0, 2 and 2.
      offsets[v] = running;
      running += h[v];
    }
    for (int i = 0; i < count; ++i) {
      const int element = indices[size_t(i)];
      // Taking elements in their current order keeps ties in place, which the later bytes and
      // successive sorts rely on.
      spare[offsets[(key(element) >> (8 * b)) & 0xff]++] = element;
    }
    std::copy(spare.begin(), spare.begin() + count, indices.begin());
  }
  return *this;
}
