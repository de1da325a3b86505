// The layer every projectile body shares: the shot's data taken from the weapon and the firing body, the launch
// with its spread, the nearest contact of a step, and the end of the flight.
#pragma once
#include "physics/PhEngine.h"
#include "physics/PhObject.h"

class cObjectControl;
class cWeapon;

using tHitNotification = void (*)(u32 userValue, int subtype);

constexpr float PROJECTILE_FORCE = 300000.0f;

class cPhProjectile : public cPhObject {
 public:
  ~cPhProjectile() override = default;
  u32 GetParentFlags() override { return shooterId; }
  // The level polygons along the step's path.
  int CollideWithLevel(cPPoly** out, int maximum) override;
  // Keeps the contact nearest to where the projectile was at the start of the step.
  virtual void AddContact(cPhBase* body, cCollision* record);

  // Takes the shot's data, sets the flight off (with the weapon's spread) and posts EV_OBJ_PROJECTILE_LAUNCHED.
  void Launch(cPhEngine* world, cPhObject* shooter, cMatrix* target, const cVector& muzzle, const cVector& direction,
              const cWeapon& weapon, cObjectControl* control);
  void Explode();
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

// The direction of a shot after the weapon's spread: it depends only on the weapon's bullet count, its subtype and
// spread, so every machine that replays the shot gets the same direction.
cVector SpreadDirection(const cVector& direction, const cWeapon& weapon, float accuracy);
