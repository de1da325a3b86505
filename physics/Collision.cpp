#include "physics/Collision.h"

#include "kernel/Log.h"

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
  used = 0;
}

void cPostedCollisions::Done() {
  delete[] copies;
  copies = nullptr;
  capacity = used = 0;
}

cCollision* cPostedCollisions::Copy(const cCollision& record) {
  if (used >= capacity) {
    logWrite("***\tPHYSICS: more than %d events in one run, event dropped", capacity);
    return nullptr;
  }
  cCollision* copy = &copies[used++];
  *copy = record;
  copy->next = nullptr;
  return copy;
}
