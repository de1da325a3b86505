// The record of one collision or game event, and the ring the physics world hands them out from. A ring record
// stays valid only until the ring comes back to it, so records posted with an event are copies (cPostedCollisions).
#pragma once
#include <vector>

#include "kernel/Types.h"
#include "kernel/Vector.h"

class cPPoly;

class cCollision {
 public:
  u32 id = 0;           // the object the record is about
  u32 gameId = 0;
  u32 otherId = 0;      // the other party: attacker, shooter or the hit face's owner (face bits for the level)
  u32 otherGameId = 0;
  cVector position{0, 0, 0};
  cVector direction{0, 0, 0};  // shot direction, hit normal or contact normal
  cVector impulse{0, 0, 0};
  int kind = 0;      // weapon type 1-7 or a PH_COLL_ value
  int subtype = 0;   // weapon code of a shot
  float depth = 0;   // the event's extra value: a contact's depth, negative when the point lies inside
  int pointIndex = 0;
  cPPoly* polygon = nullptr;
  float value = 0;   // a float some events carry besides the polygon
  cCollision* next = nullptr;

  cCollision* GetNext() const { return next; }
};

class cCollisionRing {
 public:
  cCollisionRing() = default;
  ~cCollisionRing() { Done(); }
  cCollisionRing(const cCollisionRing&) = delete;
  cCollisionRing& operator=(const cCollisionRing&) = delete;

  cCollisionRing* Init(int count);
  void Done();
  void SetCurrent(cCollision* record) { current = record; }
  cCollision* GetCurrent() const { return current; }
  cCollision* Next() {
    current = current->next;
    return current;
  }
  int GetCount() const { return count; }
  cCollision* GetRecords() const { return records; }

 private:
  cCollision* records = nullptr;
  cCollision* current = nullptr;
  int count = 0;
};

// Copies of the records posted with events. Receivers read them after the world's run, while the ring may already
// have come round many times. A copy stays untouched until no task holds its event queued any more; then it is free
// again, so the store runs out only when more events wait for delivery than it holds.
class cPostedCollisions {
 public:
  cPostedCollisions() = default;
  ~cPostedCollisions() { Done(); }
  cPostedCollisions(const cPostedCollisions&) = delete;
  cPostedCollisions& operator=(const cPostedCollisions&) = delete;
  void Init(int capacity);
  void Done();
  // A copy of the record, or null (counted as dropped) when every copy still waits for delivery.
  cCollision* Copy(const cCollision& record);
  // Frees every copy whose event no task's queue holds.
  void ReleaseDelivered();
  void ReleaseAll();
  int GetUsed() const { return int(inUse.size()); }
  // The copies refused since the last call.
  int TakeDropped() {
    const int n = dropped;
    dropped = 0;
    return n;
  }

 private:
  cCollision* copies = nullptr;
  int capacity = 0;
  std::vector<int> freeSlots;  // taken from the back
  std::vector<int> inUse;
  std::vector<u8> held;
  int dropped = 0;
};
