// Zero-filled memory straight from the system (the stand-in for committing fresh pages): a page costs nothing until
// it is first written, so a large table that a load fills only in part is cheap to make and to read.
#pragma once
#include <cstddef>

namespace platform {

// nullptr when the system refuses (or for a size of 0).
void* AllocateZeroPages(size_t size);
// `size` is the one the block was made with; nullptr is ignored.
void FreeZeroPages(void* block, size_t size);

}  // namespace platform
