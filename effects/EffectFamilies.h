// The particle effect families the scene task owns, with their pool sizes. They draw nothing yet: each call is
// reported to EffectsProbe, so that the scene task's use of them can be checked; the effect families replace these
// with their drawing and keep the names.
#pragma once
#include <cstdint>

#include "kernel/Vector.h"

struct sBulletNode;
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

#define RAVX_EFFECT_FAMILY(cls, label) \
  class cls : public cEffectFamily {   \
   public:                             \
    cls() : cEffectFamily(label) {}    \
  };
RAVX_EFFECT_FAMILY(cDust, "Dust")
RAVX_EFFECT_FAMILY(cFKEngine, "FKEngine")
RAVX_EFFECT_FAMILY(cCarSmoke, "CarSmoke")
RAVX_EFFECT_FAMILY(cHKVolumeLight, "HKVolumeLight")
RAVX_EFFECT_FAMILY(cFiredBullet, "FiredBullet")
RAVX_EFFECT_FAMILY(cEffects, "Effects")
#undef RAVX_EFFECT_FAMILY

// The families the scene task spawns into on shots, hits and removals. Each Spawn is reported to EffectsProbe as
// "<Label>.Spawn" with the kind or type (the shooter slot for the per-shooter families, 0 for the EMP blast).
class cCases : public cEffectFamily {
 public:
  cCases() : cEffectFamily("Cases") {}
  void Spawn(int shooter, int weaponCode, int row, const float pos[3], const float dir[3], const float vel[3]);
};
class cMuzzleFire : public cEffectFamily {
 public:
  cMuzzleFire() : cEffectFamily("MuzzleFire") {}
  void Spawn(int slot, int weaponCode, int row, const float pos[3], const float dir[3], bool viewed);
};
class cMuzzleFireLight : public cEffectFamily {
 public:
  cMuzzleFireLight() : cEffectFamily("MuzzleFireLight") {}
  void Spawn(int slot, int weaponCode, const float pos[3], cPhEngine* engine);
};
class cBulletHit : public cEffectFamily {
 public:
  cBulletHit() : cEffectFamily("BulletHit") {}
  void Spawn(int source, int type, const float pos[3], const float dir[3]);
};
class cEMPExplosion : public cEffectFamily {
 public:
  cEMPExplosion() : cEffectFamily("EMPExplosion") {}
  // heightOut (when given) receives the blast's bounding-sphere radius.
  void Spawn(float x, float y, float z, float* heightOut);
};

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
