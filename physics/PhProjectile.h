// The layer every projectile body shares: the shot's data taken from the weapon and the firing body, the launch
// with its spread, the nearest contact of a step, and the end of the flight.
#pragma once
#include "physics/PhEngine.h"
#include "physics/PhObject.h"

class cObjectControl;
class cWeapon;

using tHitNotification = void (*)(u32 userValue, int subtype);

constexpr float PROJECTILE_FORCE = 300000.0f;

// A soldier body (not an FK character) decides its contacts with projectiles itself.
inline bool IsSoldierBody(u32 id) { return (id & PH_TYPE_HUMAN) && !(id & PH_FLAG_FK); }

class cPhProjectile : public cPhObject {
 public:
  ~cPhProjectile() override = default;
  u32 GetParentFlags() override { return shooterId; }
  cPhProjectile* AsProjectile() override { return this; }
  // The level polygons along the step's path.
  int CollideWithLevel(cPPoly** out, int maximum) override;
  // Keeps the contact nearest to where the projectile was at the start of the step.
  virtual void AddContact(cPhBase* body, cCollision* record);

  // Takes the shot's data, sets the flight off (with the weapon's spread) and posts EV_OBJ_PROJECTILE_LAUNCHED.
  void Launch(cPhEngine* world, cPhObject* shooter, cMatrix* target, const cVector& muzzle, const cVector& direction,
              const cWeapon& weapon, cObjectControl* control);
  void Explode();
  // The step's path against the level polygons: each hit shortens it; the last hit becomes a contact record.
  int LevelContact(cPPoly** polygons, int count);
  // The step's path against a body (its faces, or its sphere without faces): where it first meets it, with the
  // normal there; the path's end moves to the hit.
  bool PathHits(cPhObject& other, cVector& normal);
  // PathHits made a contact record for AddContact: 2 when the path met the body, else 0.
  int BodyContact(cPhObject& other);
  // Gives the graphics node back to the firing control, once.
  void ReleaseGraphics();

  u32 identifier = 0;
  u32 userValue = 0;
  float shootableRadius = 0;
  u32 shooterId = 0, shooterGameId = 0;
  u32 hitId = 0, hitGameId = 0;
  tBulletFreed freed = nullptr;
  tHitNotification hitNotification = nullptr;
  int weaponType = 0, weaponSubtype = 0;
  float innerRadius = 0, outerRadius = 0;
  float secondDamage = 0, firstDamage = 0;
  cVector launchDirection{0, 0, 1};
  u8 exploded = 0, explodedBefore = 0;
  cCollision* nearest = nullptr;
  cPhBase* nearestBody = nullptr;
  float nearestDistance = -1;
};

// A unit vector perpendicular to the unit vector d: the world X axis made perpendicular, or Y when d is close to X,
// or Z when d is also close to Y.
cVector PerpendicularTo(const cVector& d);
// The direction of a shot after the weapon's spread: it depends only on the weapon's bullet count, its subtype and
// spread, so every machine that replays the shot gets the same direction.
cVector SpreadDirection(const cVector& direction, const cWeapon& weapon, float accuracy);
