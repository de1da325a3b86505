#include "physics/PhBullet.h"

#include <cmath>

#include "kernel/Events.h"
#include "physics/Weapon.h"
#include "physics/WeaponPush.h"

namespace {
// The squared distance of a point from the path a -> b.
float PathDistanceSq(const cVector& a, const cVector& b, const cVector& p) {
  const cVector d = b - a;
  const float dd = d.SqrLen();
  float t = dd > 0.0f ? (p - a).Dotproduct(d) / dd : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return (a + d * t - p).SqrLen();
}

bool Shootable(const cPhProjectile& p) {
  return !p.exploded && p.shootableRadius > 0.0f &&
         (p.weaponType == WEAPON_MISSILE || p.weaponType == WEAPON_HOMING_MISSILE || p.weaponType == WEAPON_GRANADE);
}
}  // namespace

void cPhBullet::Integrate(float dt) {
  previousPosition = position;
  position += velocity * dt;
  boxCentre = position;
  time += dt;
  if (time > BULLET_LIFETIME) alive = 0;
  nearest = nullptr;
  nearestBody = nullptr;
  nearestDistance = -1;
}

int cPhBullet::ResolveCollisions(cPPoly** polygons, int count) {
  if (alive == 0) return 0;
  return LevelContact(polygons, count);
}

int cPhBullet::CollideWithObject(cPhObject* other) {
  if (!engine || alive == 0 || other->id == shooterId) return 0;
  // A soldier takes its projectile contacts itself.
  if (IsSoldierBody(other->id)) return other->CollideWithObject(this);
  if (other->id & PH_TYPE_PROJECTILE) {
    cPhProjectile* shot = other->AsProjectile();
    // Never its own shooter's: a rifle that fires on after its launcher round would catch the round a few metres
    // out and burst it on him.
    if (shot && Shootable(*shot) && shot->shooterId != shooterId &&
        PathDistanceSq(previousPosition, position, shot->position) < shot->shootableRadius * shot->shootableRadius) {
      shot->hitId = shooterId;
      shot->hitGameId = shooterGameId;
      shot->Explode();
    }
    return 0;
  }
  const cVector centre = other->position + other->boxCentreOffset;
  if (PathDistanceSq(previousPosition, position, centre) > other->radius * other->radius) return 0;
  return BodyContact(*other);
}

void cPhBullet::ApplyForces(float) {
  if (nearest && engine && alive) {
    cCollision* rec = nearest;
    rec->kind = weaponType;
    rec->subtype = weaponSubtype;
    rec->id = shooterId;
    rec->gameId = shooterGameId;
    rec->otherId = nearestBody ? nearestBody->id : 0;
    rec->otherGameId = nearestBody ? nearestBody->gameId : 0;
    rec->impulse = launchDirection;  // the hit carries the shot's direction
    engine->PostCollision(EV_OBJ_HIT, rec);
    if (nearestBody && nearestBody->id >= PH_TYPE_CAR) {
      // Only bodies carry such ids: a level polygon's owner is the polygon itself (face bits) or a static body.
      auto* body = static_cast<cPhObject*>(nearestBody);
      const cVector at = rec->position;
      if (body->id & PH_ID_NETMAIN) body->Damage(firstDamage, rec->depth, shooterGameId, false, &at, &velocity);
      cVector push = velocity;
      if (push.SqrLen() > 0.0f) push.Norm();
      velocity = push;
      const cVector force = WeaponPush(*body, push * (firstDamage * PROJECTILE_FORCE), BULLET_PUSH_SPEED);
      const cVector point = WeaponPushPoint(*body, force, at, BULLET_PUSH_SPIN);
      body->AddForceAtPoint(point.x, point.y, point.z, &force);
      if (hitNotification) hitNotification(userValue, weaponSubtype);
    }
    alive = 0;
  }
  if (alive == 0) ReleaseGraphics();
}
