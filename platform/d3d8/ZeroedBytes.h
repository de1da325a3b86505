// Zero-filled resource memory without a pass over it: a large block comes zeroed from the system (calloc maps fresh
// pages), so a texture level or buffer that is filled right after costs no clearing and no page is touched before
// it is written. Nothing else about the vector changes.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace platform::d3d8 {

template <class T>
struct tZeroedAllocator {
  using value_type = T;
  tZeroedAllocator() = default;
  template <class U>
  tZeroedAllocator(const tZeroedAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* block = std::calloc(n, sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) noexcept { std::free(block); }
  // Value-initialising is left to calloc. A vector that shrinks and grows again inside its capacity would keep
  // the old bytes: the blocks below are sized once, when made.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... A>
  void construct(U* at, A&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<A>(args)...);
  }
  template <class U>
  bool operator==(const tZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

using tZeroedBytes = std::vector<uint8_t, tZeroedAllocator<uint8_t>>;

}  // namespace platform::d3d8
