/*
 * Hands out objects from a stack of free pointers, the last one returned going out first, and
 * allocates a block when the stack is empty. Blocks of 1, 1, 2, 4 and so on objects form a list
 * that the destructor walks to free them.
 */
#include "kernel/MemoryPool.h"

#include "kernel/WindowsMemoryManager.h"

cMemoryPool::cMemoryPool(size_t size)
    : blocks(nullptr), header(sizeof(void*)), free(nullptr), objectSize(size), top(0), grow(1), capacity(1) {
  free = static_cast<void**>(cWindowsMemoryManager::Malloc(sizeof(void*) * capacity));
  char* block = static_cast<char*>(cWindowsMemoryManager::Malloc(header + objectSize));
  *reinterpret_cast<void**>(block) = nullptr;
  blocks = block;
  free[top++] = block + header;
}

cMemoryPool::~cMemoryPool() {
  while (blocks) {
    void* next = *static_cast<void**>(blocks);
    cWindowsMemoryManager::FreeMem(blocks);
    blocks = next;
  }
  cWindowsMemoryManager::FreeMem(free);
}

void* cMemoryPool::newObject(size_t size) {
  if (size != objectSize) return ::operator new(size);
  if (top > 0) return free[--top];

  // Grow: the free stack gets room for every object the pool will own, then a block of `grow` objects.
  const size_t newCapacity = 2 * grow;
  // Nothing is copied because the stack is empty here. With grow at 4 the pool owns 4 objects and
  // gains 4, hence 8 places.
  void** newFree = static_cast<void**>(cWindowsMemoryManager::Malloc(sizeof(void*) * newCapacity));
  cWindowsMemoryManager::FreeMem(free);
  free = newFree;
  capacity = newCapacity;

  char* block = static_cast<char*>(cWindowsMemoryManager::Malloc(header + objectSize * grow));
  *reinterpret_cast<void**>(block) = blocks;
  blocks = block;
  char* first = block + header;
  for (size_t i = 1; i < grow; ++i) free[top++] = first + i * objectSize;
  grow *= 2;
  return first;
}

void cMemoryPool::deleteObject(void* pointer, size_t size) {
  if (!pointer) return;
  // The size must match the one given to newObject, as it decides whether the pool or the global
  // heap takes the object back.
  if (size != objectSize) {
    ::operator delete(pointer);
    return;
  }
  if (top < capacity) free[top++] = pointer;
}
