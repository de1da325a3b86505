/*
 * Serves cSoundNotify allocations from one shared pool, which is built on the first call.
 */
#include "Graphics_Engine/SoundNotify.h"

#include <cstring>

cSoundNotify_MemoryPool& cSoundNotify::mem_pool() {
  static cSoundNotify_MemoryPool pool;
  return pool;
}
void* cSoundNotify::operator new(size_t size) {
  void* object = mem_pool().newObject(size);
  // Zeroes the block, so fields nobody sets read as 0.
  std::memset(object, 0, size);
  return object;
}
void cSoundNotify::operator delete(void* pointer, size_t size) { mem_pool().deleteObject(pointer, size); }
void cSoundNotify::operator delete(void* pointer) { mem_pool().deleteObject(pointer, sizeof(cSoundNotify)); }
