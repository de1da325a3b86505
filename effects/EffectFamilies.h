// The particle effect families the scene task owns, with their pool sizes. They draw nothing yet: each call is
// reported to EffectsProbe, so that the scene task's use of them can be checked; the effect families replace these
// with their drawing and keep the names.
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

// Shells until each family draws: every operation the scene task calls is reported to EffectsProbe as
// "<Label>.<Operation>" (the kind, type or slot as value where there is one, else 0).
class cFKEngine : public cEffectFamily {
 public:
  cFKEngine() : cEffectFamily("FKEngine") {}
  void ApplySettings();
  // kind 0: the FK offsets; any other: the HK offsets. Queued for the next Draw.
  void Add(const cMatrix& machine, int kind);
  void Draw();
};
class cHKVolumeLight : public cEffectFamily {
 public:
  cHKVolumeLight() : cEffectFamily("HKVolumeLight") {}
  void ApplySettings();
  void Add(const float origin[3], const float direction[3], float length);
  void Draw();
};
// The scene-placed effects of a level ("scene.fxs").
class cEffects : public cEffectFamily {
 public:
  cEffects() : cEffectFamily("Effects") {}
  void LoadPlacement(const char* path);
  void Draw();
};

class cMuzzleFireLight : public cEffectFamily {
 public:
  cMuzzleFireLight() : cEffectFamily("MuzzleFireLight") {}
  void ApplySettings();
  void Spawn(int slot, int weaponCode, const float pos[3], cPhEngine* engine);
  void Draw();
};

// The FK machine's smoke: it reads the physics world and the scene players through the scene task's pointers.
class cFKSmoke : public cEffectFamily {
 public:
  cFKSmoke() : cEffectFamily("FKSmoke") {}
  using cEffectFamily::Init;
  void Init(void* physicsWorld, void* scenePlayers);
  void Draw();
};

// The families that draw, on the base above.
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
