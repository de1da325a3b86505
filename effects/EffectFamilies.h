// The particle effect families the scene task owns, with their pool sizes. They draw nothing yet: each call is
// reported to EffectsProbe, so that the scene task's use of them can be checked; the effect families replace these
// with their drawing and keep the names.
#pragma once
#include <cstdint>

struct sBulletNode;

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

#define RAVX_EFFECT_FAMILY(cls, label) \
  class cls : public cEffectFamily {   \
   public:                             \
    cls() : cEffectFamily(label) {}    \
  };
RAVX_EFFECT_FAMILY(cCases, "Cases")
RAVX_EFFECT_FAMILY(cMuzzleFire, "MuzzleFire")
RAVX_EFFECT_FAMILY(cMuzzleFireLight, "MuzzleFireLight")
RAVX_EFFECT_FAMILY(cBulletHit, "BulletHit")
RAVX_EFFECT_FAMILY(cEMPExplosion, "EMPExplosion")
RAVX_EFFECT_FAMILY(cDust, "Dust")
RAVX_EFFECT_FAMILY(cFKEngine, "FKEngine")
RAVX_EFFECT_FAMILY(cCarSmoke, "CarSmoke")
RAVX_EFFECT_FAMILY(cHKVolumeLight, "HKVolumeLight")
RAVX_EFFECT_FAMILY(cFiredBullet, "FiredBullet")
RAVX_EFFECT_FAMILY(cEffects, "Effects")
#undef RAVX_EFFECT_FAMILY

// The smoke trails of flying missiles: one global family outside the scene task.
class cMissileSmoke : public cEffectFamily {
 public:
  cMissileSmoke() : cEffectFamily("MissileSmoke") {}
  void AttachTrail(sBulletNode* node);
  void DetachTrail(sBulletNode* node);
};
extern cMissileSmoke MissileSmoke;

// The FK machine's smoke: it reads the physics world and the scene players through the scene task's pointers.
class cFKSmoke : public cEffectFamily {
 public:
  cFKSmoke() : cEffectFamily("FKSmoke") {}
  using cEffectFamily::Init;
  void Init(void* physicsWorld, void* scenePlayers);
};

// The families that draw, on the base above.
#include "effects/Explosion.h"
#include "effects/Glow.h"
