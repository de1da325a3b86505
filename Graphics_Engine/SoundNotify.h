// The sound cue made from a soldier's animation notify (a footstep or a reload phase) and posted to the sound
// task, which owns it from then on and gives it back to the pool.
#pragma once
#include <cstddef>

#include "kernel/MemoryPool.h"
#include "kernel/Types.h"

class cSoundNotify_MemoryPool;

class cSoundNotify {
 public:
  s32 owner;  // object id of the soldier
  float x, y, z;
  s32 subKind;  // reload phase 0..4; 0 for footsteps

  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);
  static void operator delete(void* pointer);
  static cSoundNotify_MemoryPool& mem_pool();
};
static_assert(sizeof(cSoundNotify) == 20, "cSoundNotify is a 20-byte record");
DECLARE_MEMORY_POOL(cSoundNotify_MemoryPool, cSoundNotify)
