// A small world for projectile tests: a floor and ramp level, a car-typed
// thrower armed with one weapon, and the physics events it posts, recorded.
#pragma once
#include <vector>

#include "physics/Collision.h"
#include "physics/ObjectControl.h"
#include "physics/PhProjectile.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/PhysicsFixtures.h"

namespace test {
struct sPost {
  u32 id;
  cCollision record;
};
inline std::vector<sPost> posts;
inline void Record(u32 id, void *data) {
  sPost p{id, cCollision()};
  if (id == EV_OBJ_HIT || id == EV_COLL_COLLISION) p.record = *static_cast<cCollision *>(data);
  posts.push_back(p);
}
inline int Count(u32 id) {
  int n = 0;
  for (const auto &p : posts) n += p.id == id;
  return n;
}

// The first projectile in the world, as the class asked for (null when it is
// none of that class).
template <class T>
T *FirstShot(cPhEngine &world) {
  for (cPhObject *b = world.GetObjectA(); b; b = b->next) {
    if (b->id & PH_TYPE_PROJECTILE) return dynamic_cast<T *>(b);
  }
  return nullptr;
}

struct sYard {
  cPhEngine world;
  std::vector<u8> block;
  cPhObject *thrower;
  cObjectControl *control;
  explicit sYard(const char *weapon) {
    posts.clear();
    SetPhysicsEventSink(Record);
    world.Init(cBox3d(cVector(-30, -10, -30), cVector(30, 20, 30)), 1000, 10000);
    AddLevel(world, FloorAndRamp(5), block);
    thrower = MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
    thrower->id = PH_TYPE_CAR | PH_ID_NETMAIN | 1;
    thrower->position.Set(-15, 0.5f, 0);
    thrower->gravity.Set(0, 0, 0);
    thrower->locatorPoint[0].Set(0, 1, 0);
    thrower->locatorDirection[0] = ~cVector(1, 1, 0);
    world.AddObject(thrower, true);
    control = Arm(thrower, weapon);
  }
  ~sYard() { SetPhysicsEventSink(nullptr); }
  // A heavy car-typed box that floats where it is put.
  cPhObject *AddBox(u32 number, const cVector &at) {
    cPhObject *box = MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1e6f);
    box->id = PH_TYPE_CAR | PH_ID_NETMAIN | number;
    box->gravity.Set(0, 0, 0);
    box->maxDamage = 100;
    box->position = at;
    world.AddObject(box, true);
    return box;
  }
};
}  // namespace test
