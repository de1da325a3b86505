// The particle effect families the scene task owns: their common base with the pool size, and the probe to which
// every family reports the operations the scene task calls, so that the scene task's use of them can be checked.
#pragma once
#include <cstdint>

#include "kernel/Vector.h"

#include "kernel/Types.h"

struct sBulletNode;
class cLightGrid;
class cMatrix;
class cPhEngine;

typedef void (*tEffectsProbe)(const char* operation, intptr_t value);
extern tEffectsProbe EffectsProbe;

class cEffectFamily {
 public:
  explicit cEffectFamily(const char* name) : name(name) {}
  virtual ~cEffectFamily() = default;
  // Reports the family's name with its capacity; Done reports the name with -1.
  // `second` is the size of a family's second pool (the cases' shells); 0 for the others.
  virtual bool Init(int capacity, int second = 0);
  virtual void Done();
  const char* GetName() const { return name; }
  int GetCapacity() const { return capacity; }
  bool IsReady() const { return ready != 0; }

 private:
  const char* name;
  int capacity = 0;
  int secondCapacity = 0;
  unsigned char ready = 0;
};

// The families, each on the base above., on the base above.
#include "effects/Explosion.h"
#include "effects/Glow.h"
#include "effects/CarSmoke.h"
#include "effects/Cases.h"
#include "effects/EMPExplosion.h"
#include "effects/Dust.h"
#include "effects/BulletHit.h"
#include "effects/FiredBullet.h"
#include "effects/MissileSmoke.h"
#include "effects/MuzzleFire.h"
#include "effects/FKEngine.h"
#include "effects/HKVolumeLight.h"
#include "effects/MuzzleFireLight.h"
#include "effects/Effects.h"
#include "effects/FKSmoke.h"
