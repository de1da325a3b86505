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
class cDust : public cEffectFamily {
 public:
  cDust() : cEffectFamily("Dust") {}
  void ApplySettings();
  // kind 0-6 (stance 0-3, DUST_VEHICLE_ROLL 4, DUST_VEHICLE_DIFF 5, DUST_HK_SMOKE 6); material: a collision-face
  // flag word; frame: the scene task's frame counter.
  void Spawn(int kind, u32 material, int frame, cVector position, float intensity);
  void Draw();
};
class cCarSmoke : public cEffectFamily {
 public:
  cCarSmoke() : cEffectFamily("CarSmoke") {}
  void ApplySettings();
  // vehicle 0..capacity-1, type 0-8 (size base CARSMOKE_SMALL/MEDIUM/BIG plus the damage step), world position.
  void Update(int vehicle, int type, const float position[3]);
  void Stop(int vehicle);
  void Draw();
};
class cFiredBullet : public cEffectFamily {
 public:
  cFiredBullet() : cEffectFamily("FiredBullet") {}
  void ApplySettings();
  void Add(sBulletNode* node);
  void Draw();
};

// The families the scene task spawns into on shots, hits and removals. Each Spawn is reported to EffectsProbe as
// "<Label>.Spawn" with the kind or type (the shooter slot for the per-shooter families, 0 for the EMP blast).
class cCases : public cEffectFamily {
 public:
  cCases() : cEffectFamily("Cases") {}
  void ApplySettings();
  void Spawn(int shooter, int weaponCode, int row, const float pos[3], const float dir[3], const float vel[3]);
  void Draw();
};
class cMuzzleFire : public cEffectFamily {
 public:
  cMuzzleFire() : cEffectFamily("MuzzleFire") {}
  void Spawn(int slot, int weaponCode, int row, const float pos[3], const float dir[3], bool viewed);
  // Keeps the live flash of entry slot + row x capacity on the gun.
  void Move(int slot, int row, const float pos[3], const float dir[3]);
  // Adds the light of slot-table entry `entry`'s live flash to the grid's point lights.
  void PushLight(int entry, cLightGrid* grid);
  void Draw();
};
class cBulletHit : public cEffectFamily {
 public:
  cBulletHit() : cEffectFamily("BulletHit") {}
  void ApplySettings();
  void Spawn(int source, int type, const float pos[3], const float dir[3]);
  void Draw();
};
class cEMPExplosion : public cEffectFamily {
 public:
  cEMPExplosion() : cEffectFamily("EMPExplosion") {}
  // heightOut (when given) receives the blast's bounding-sphere radius.
  void Spawn(float x, float y, float z, float* heightOut);
  void ApplySettings();
  void Draw();
};

// The smoke trails of flying missiles: one global family outside the scene task.
class cMissileSmoke : public cEffectFamily {
 public:
  cMissileSmoke() : cEffectFamily("MissileSmoke") {}
  void AttachTrail(sBulletNode* node);
  void DetachTrail(sBulletNode* node);
  void ApplySettings();
  void Draw();
};
extern cMissileSmoke MissileSmoke;

// The families that draw, on the base above.
#include "effects/Explosion.h"
#include "effects/Glow.h"
#include "effects/FKEngine.h"
#include "effects/HKVolumeLight.h"
#include "effects/MuzzleFireLight.h"
#include "effects/Effects.h"
#include "effects/FKSmoke.h"
