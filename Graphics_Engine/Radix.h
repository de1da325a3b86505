// A stable least-significant-byte radix sort of an index permutation by unsigned 32-bit keys found at a fixed
// stride in the caller's memory. Successive sorts refine the same permutation, so the last call's key is the most
// significant, until Reset. Buffers are kept between calls; passes whose byte all keys share are skipped.
#pragma once
#include <vector>

#include "kernel/Types.h"

class cRadix {
 public:
  cRadix() { Init(); }
  void Init();
  void Done();
  void Resize(int n);
  void Reset();
  // Only key type 0 (unsigned 32-bit) sorts; other types leave the permutation alone.
  cRadix& Sort(int keyType, const void* keys, int stride, int count);
  const int* GetIndices() const { return indices.data(); }
  int GetIndex(int i) const { return indices[size_t(i)]; }
  int GetCapacity() const { return capacity; }

 private:
  std::vector<u32> histograms;  // 4 x 256
  u32 offsets[256] = {};
  int capacity = 0;
  std::vector<int> indices, spare;
};
