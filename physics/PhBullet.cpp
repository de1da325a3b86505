#include "physics/PhBullet.h"

#include <cmath>

#include "kernel/Events.h"
#include "physics/SegmentTests.h"
#include "physics/Weapon.h"

namespace {
constexpr float LEVEL_STANDOFF = 0.01f;

// Where the path a -> b first enters the sphere, if it does.
bool PathEntersSphere(const cVector& a, const cVector& b, const cVector& centre, float r, cVector& point) {
  const cVector d = b - a;
  const float dd = d.SqrLen();
  const cVector m = a - centre;
  const float c = m.SqrLen() - r * r;
  if (c <= 0.0f) {  // starts inside
    point = a;
    return true;
  }
  if (dd <= 0.0f) return false;
  const float bq = m.Dotproduct(d);
  const float disc = bq * bq - dd * c;
  if (bq >= 0.0f || disc < 0.0f) return false;
  const float t = (-bq - std::sqrt(disc)) / dd;
  if (t > 1.0f) return false;
  point = a + d * t;
  return true;
}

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
  if (!engine || alive == 0) return 0;
  const cPPoly* last = nullptr;
  for (int i = 0; i < count; ++i) {
    cVector point;
    float t;
    if (!SegmentHitsPolygon(previousPosition, position, *polygons[i], point, t)) continue;
    position = point;
    last = polygons[i];
  }
  if (!last) return 0;
  cCollision* rec = engine->GetNextCollision();
  rec->position = position;
  rec->direction = last->normal;
  rec->depth = 1.0f;
  rec->polygon = const_cast<cPPoly*>(last);
  position += last->normal * LEVEL_STANDOFF;
  AddContact(last->owner, rec);
  return 0;
}

bool cPhBullet::PathHits(cPhObject& other, cVector& normal) {
  const cVector centre = other.position + other.boxCentreOffset;
  if (PathDistanceSq(previousPosition, position, centre) > other.radius * other.radius) return false;
  if (other.faceCount > 0) {
    other.UpdateFaces();
    bool hit = false;
    for (int i = 0; i < other.faceCount; ++i) {
      cVector point;
      float t;
      if (!SegmentHitsPolygon(previousPosition, position, other.faceRecords[size_t(i)], point, t)) continue;
      position = point;
      normal = other.faceRecords[size_t(i)].normal;
      hit = true;
    }
    return hit;
  }
  cVector point;
  if (!PathEntersSphere(previousPosition, position, centre, other.radius, point)) return false;
  position = point;
  normal = point - centre;
  if (normal.SqrLen() > 0.0f) normal.Norm();
  return true;
}

int cPhBullet::CollideWithObject(cPhObject* other) {
  if (!engine || alive == 0 || other->id == shooterId) return 0;
  // A soldier takes its projectile contacts itself.
  if ((other->id & PH_TYPE_HUMAN) && !(other->id & PH_FLAG_FK)) return other->CollideWithObject(this);
  if (other->id & PH_TYPE_PROJECTILE) {
    auto* shot = dynamic_cast<cPhProjectile*>(other);
    if (shot && Shootable(*shot) &&
        PathDistanceSq(previousPosition, position, shot->position) < shot->shootableRadius * shot->shootableRadius) {
      shot->hitId = shooterId;
      shot->hitGameId = shooterGameId;
      shot->Explode();
    }
    return 0;
  }
  cVector normal(0, 0, 0);
  if (!PathHits(*other, normal)) return 0;
  cCollision* rec = engine->GetNextCollision();
  rec->position = position;
  rec->direction = normal;
  rec->depth = 1.0f;
  rec->polygon = nullptr;
  AddContact(other, rec);
  return 2;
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
      const cVector force = push * (firstDamage * PROJECTILE_FORCE);
      body->AddForceAtPoint(at.x, at.y, at.z, &force);
      if (hitNotification) hitNotification(userValue, weaponSubtype);
    }
    alive = 0;
  }
  if (alive == 0) ReleaseGraphics();
}
