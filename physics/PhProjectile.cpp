#include "physics/PhProjectile.h"

#include <cmath>
#include <cstdint>

#include "kernel/Events.h"
#include "physics/ObjectControl.h"
#include "physics/Weapon.h"

namespace {
constexpr float MIN_LAUNCH_SPEED = 0.1f;
constexpr float STEP_REACH = 0.0101f;  // one 10 ms step and 1%
constexpr u32 PROJECTILE_MASK = 0x7D20000;
constexpr double TWO_PI = 6.283185307179586;
}  // namespace

cVector SpreadDirection(const cVector& direction, const cWeapon& weapon, float accuracy) {
  if (!(weapon.throwTangent > 0.0f)) return direction;
  cVector reference(1, 0, 0);
  if (std::fabs(direction.x) > 0.95f) {
    reference.Set(0, 1, 0);
    if (std::fabs(direction.y) > 0.95f) reference.Set(0, 0, 1);
  }
  cVector p = reference - direction * reference.Dotproduct(direction);
  p.Norm();
  // n differs for every shot; n * n * subtype in 64 bits and the turn reduced to one revolution, so that no count
  // overflows and every machine turns by the same angle.
  const int64_t n = int64_t(weapon.bullets) + weapon.spare;
  const double turn = -std::fmod(double(n * n) * double(weapon.subtype), TWO_PI);
  const float c = float(std::cos(turn)), s = float(std::sin(turn));
  p = p * c + (direction % p) * s;
  const int64_t step = ((11 * n) % 13 + 13) % 13;
  const float length = accuracy * float(step - 6) / 12.0f * weapon.throwTangent;
  cVector out = direction + p * length;
  out.Norm();
  return out;
}

int cPhProjectile::CollideWithLevel(cPPoly** out, int maximum) {
  return QueryLevelSegment(previousPosition, position, out, maximum);
}

void cPhProjectile::AddContact(cPhBase* body, cCollision* record) {
  const float d = (record->position - previousPosition).SqrLen();
  if (nearest && !(d < nearestDistance)) return;
  nearest = record;
  nearestBody = body;
  nearestDistance = d;
}

void cPhProjectile::Launch(cPhEngine* world, cPhObject* shooter, cMatrix* target, const cVector& muzzle,
                           const cVector& direction, const cWeapon& weapon, cObjectControl* control) {
  engine = world;
  shooterId = shooter ? shooter->id : 0;
  shooterGameId = shooter ? shooter->gameId : 0;
  if (control) {
    freed = control->freed;
    hitNotification = control->hitNotification;
  }
  weaponType = weapon.type;
  weaponSubtype = weapon.subtype;
  launchDirection = direction;
  position = previousPosition = muzzle;
  id = PH_TYPE_PROJECTILE;
  collideMask = PROJECTILE_MASK;
  time = 0;
  exploded = 0;
  gravity.Set(0, 0, 0);
  graphicsTarget = target;

  float speed = (shooter ? shooter->velocity.Dotproduct(direction) : 0.0f) + weapon.speed;
  if (speed < MIN_LAUNCH_SPEED) speed = MIN_LAUNCH_SPEED;
  const cVector flight = SpreadDirection(direction, weapon, control ? control->GetAccuracy() : 1.0f);
  launchDirection = flight;
  velocity = flight * speed;
  collisionFlags |= PH_COLLIDE_SPHERE_PRETEST;
  radius = weapon.speed * STEP_REACH;
  innerRadius = weapon.range[0];
  outerRadius = weapon.range[1];
  firstDamage = weapon.damage[0];
  secondDamage = weapon.damage[1];
  boxCentre = position;

  axis[2] = -flight;
  cVector up(0, 1, 0);
  up = up - axis[2] * up.Dotproduct(axis[2]);
  if (up.SqrLen() < 1e-12f) up.Set(1, 0, 0);
  up.Norm();
  axis[1] = up;
  axis[0] = axis[1] % axis[2];

  if (!engine) return;
  cCollision* rec = engine->GetNextCollision();
  rec->position = position;
  rec->direction = flight;
  rec->kind = weaponType;
  rec->subtype = weaponSubtype;
  rec->id = shooterId;
  rec->gameId = shooterGameId;
  rec->otherId = rec->otherGameId = 0;
  engine->PostCollision(EV_OBJ_PROJECTILE_LAUNCHED, rec);
}

void cPhProjectile::Explode() {
  time = 0;
  velocity.Set(0, 0, 0);
  gravity.Set(0, 0, 0);
  exploded = 1;
}

void cPhProjectile::ReleaseGraphics() {
  if (!graphicsTarget) return;
  if (freed) freed(graphicsTarget, identifier);
  graphicsTarget = nullptr;
}
