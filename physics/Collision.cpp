/*
 * Keeps two stores of collision records: a circular chain that is reused endlessly, and a fixed
 * array of copies tracked by slot number. A slot moves from the free stack to the in-use list when
 * a record is copied, and returns once a scan of the queued events no longer finds it. Copy runs
 * that scan only when the stack is empty.
 */
#include "physics/Collision.h"

#include "kernel/Log.h"
#include "physics/PhysicsEvents.h"

cCollisionRing* cCollisionRing::Init(int count_) {
  Done();
  count = count_ > 0 ? count_ : 1;
  records = new cCollision[count];
  for (int i = 0; i < count; ++i) records[i].next = &records[(i + 1) % count];
  current = records;
  return this;
}

void cCollisionRing::Done() {
  delete[] records;
  records = nullptr;
  current = nullptr;
  count = 0;
}

void cPostedCollisions::Init(int capacity_) {
  Done();
  capacity = capacity_ > 0 ? capacity_ : 1;
  copies = new cCollision[capacity];
  held.assign(size_t(capacity), 0);
  ReleaseAll();
}

void cPostedCollisions::Done() {
  delete[] copies;
  copies = nullptr;
  capacity = 0;
  freeSlots.clear();
  held.clear();
  dropped = 0;
}

void cPostedCollisions::ReleaseAll() {
  inUse.clear();
  freeSlots.clear();
  // Pushed from high to low so that slot 0 is at the back: a capacity of 3 hands out 0, 1, 2.
  for (int i = capacity - 1; i >= 0; --i) freeSlots.push_back(i);
}

void cPostedCollisions::ReleaseDelivered() {
  if (inUse.empty()) return;
  ForEachQueuedEventData([this](const void* data) {
    const auto* record = static_cast<const cCollision*>(data);
    // An event's data may point elsewhere, so only pointers inside the copies array become slot
    // numbers.
    if (record >= copies && record < copies + capacity) held[size_t(record - copies)] = 1;
  });
  // Freed in reverse order of handing out, so that the next copies come in the same order every run.
  size_t kept = 0;
  for (size_t k = inUse.size(); k-- > 0;) {
    const int i = inUse[k];
    if (!held[size_t(i)]) freeSlots.push_back(i);
  }
  for (const int i : inUse) {
    if (held[size_t(i)]) {
      held[size_t(i)] = 0;
      inUse[kept++] = i;
    }
  }
  inUse.resize(kept);
}

cCollision* cPostedCollisions::Copy(const cCollision& record) {
  if (freeSlots.empty()) ReleaseDelivered();
  if (freeSlots.empty()) {
    ++dropped;
    return nullptr;
  }
  const int slot = freeSlots.back();
  freeSlots.pop_back();
  inUse.push_back(slot);
  cCollision* copy = &copies[slot];
  *copy = record;
  copy->next = nullptr;
  return copy;
}
