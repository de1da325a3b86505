// The state of a thrown projectile as a record: written field by field, and read back by a constructor that checks
// every value it reads. The orientation follows the other fields only in a stored record the constructor reads; the
// writer leaves it out, and a record that ends before it reads as upright.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cFileInfo;
class cPhThrown;

struct sProjectileState {
  sProjectileState() = default;
  explicit sProjectileState(const cPhThrown& shot);
  // Reads a record; a short record or a value out of bounds leaves the defaults and valid false.
  explicit sProjectileState(cFileInfo* stream);
  bool Write(cFileInfo* stream) const;

  cVector position{0, 0, 0};
  cVector velocity{0, 0, 0};
  float fuse = 0;
  float radius = 0;
  float shootableRadius = 0;
  s32 weaponType = 0;
  s32 subtype = 0;
  float innerRadius = 0, outerRadius = 0;
  float secondDamage = 0, firstDamage = 0;
  u32 shooterGameId = 0;
  float orientation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bool valid = true;
};
