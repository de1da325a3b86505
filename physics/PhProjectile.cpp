/*
 * Carries a shot from launch to its contacts. Launch copies the data of weapon, shooter and
 * control into the body, bends the aim with SpreadDirection and posts the launch event. The
 * contact methods then test the segment from previousPosition to position and pull position back
 * to each hit, so a later test sees only the path that is left. Their records go through
 * AddContact, which keeps the one nearest to previousPosition. Explode stops the body, and
 * ReleaseGraphics hands the graphics node back.
 */
#include "physics/PhProjectile.h"

#include <cmath>
#include <cstdint>

#include "kernel/Events.h"
#include "physics/ObjectControl.h"
#include "physics/SegmentTests.h"
#include "physics/Weapon.h"

namespace {
constexpr float MIN_LAUNCH_SPEED = 0.1f;
constexpr float STEP_REACH = 0.0101f;  // one 10 ms step and 1%
constexpr u32 PROJECTILE_MASK = 0x7D20000;
constexpr double TWO_PI = 6.283185307179586;
}  // namespace

cVector PerpendicularTo(const cVector& d) {
  cVector reference(1, 0, 0);
  if (std::fabs(d.x) > 0.95f) {
    reference.Set(0, 1, 0);
    if (std::fabs(d.y) > 0.95f) reference.Set(0, 0, 1);
  }
  // Taking out the part along d leaves the perpendicular rest. With |d.x| at most 0.95 that rest
  // is at least about 0.31 long, so Norm never works on a vector near zero.
  cVector p = reference - d * reference.Dotproduct(d);
  p.Norm();
  return p;
}

cVector SpreadDirection(const cVector& direction, const cWeapon& weapon, float accuracy) {
  if (!(weapon.throwTangent > 0.0f)) return direction;
  cVector p = PerpendicularTo(direction);
  // n differs for every shot. n * n * subtype in doubles (exact while it is below 2^53, and rounded the same way on
  // every machine beyond) and reduced to one revolution, so that no count overflows and every machine turns alike.
  const int64_t n = int64_t(weapon.bullets) + weapon.spare;
  const double turn = -std::fmod(double(n) * double(n) * double(weapon.subtype), TWO_PI);
  const float c = float(std::cos(turn)), s = float(std::sin(turn));
  // p is perpendicular to direction, so these two terms alone turn it about direction by the angle
  // and keep its length.
  p = p * c + (direction % p) * s;
  // The second remainder makes a negative n give 0 to 12 too. Because 11 and 13 share no factor,
  // 13 shots in a row use each step once. For n = 1 the step is 11 and the factor 5/12; for n = 2
  // it is 9 and 3/12. The offset thus stays within half of throwTangent times accuracy, to either
  // side.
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
  // The first record is taken whatever its distance; after that an equal distance keeps the
  // earlier one.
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

  // Only the shooter's speed along the aim counts: moving back at 5 with a weapon speed of 900
  // gives 895. The aim before spread is used, so spread does not alter the speed.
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
  // Up is made perpendicular to the flight. A shot straight up or down leaves nothing of it, and
  // the X axis then stands in.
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

namespace {
// Where the path a -> b first enters the sphere, if it does.
bool PathEntersSphere(const cVector& a, const cVector& b, const cVector& centre, float r, cVector& point) {
  const cVector d = b - a;
  const cVector m = a - centre;
  // With m from centre to start, c is positive outside the sphere. From -5 to 5 past a unit sphere
  // at 0: c = 24, dd = 100, bq = -50, disc = 100, so t = 0.4 and the point is -1.
  const float c = m.SqrLen() - r * r;
  if (c <= 0.0f) {  // starts inside
    point = a;
    return true;
  }
  const float dd = d.SqrLen();
  const float bq = m.Dotproduct(d);
  const float disc = bq * bq - dd * c;
  if (dd <= 0.0f || bq >= 0.0f || disc < 0.0f) return false;
  const float t = (-bq - std::sqrt(disc)) / dd;
  if (t > 1.0f) return false;
  point = a + d * t;
  return true;
}

constexpr float LEVEL_STANDOFF = 0.01f;
}  // namespace

int cPhProjectile::LevelContact(cPPoly** polygons, int count) {
  const cPPoly* last = nullptr;
  for (int i = 0; i < count; ++i) {
    cVector point;
    float t;
    if (!SegmentHitsPolygon(previousPosition, position, *polygons[i], point, t)) continue;
    // The next polygon is tested against the shortened path, so the last one hit is also the
    // nearest.
    position = point;
    last = polygons[i];
  }
  if (!last || !engine) return 0;
  cCollision* rec = engine->GetNextCollision();
  rec->position = position;
  rec->direction = last->normal;
  rec->depth = 1.0f;
  rec->polygon = const_cast<cPPoly*>(last);
  // The record already holds the exact hit point; only the body is moved off the surface.
  position += last->normal * LEVEL_STANDOFF;
  AddContact(last->owner, rec);
  return 0;
}

bool cPhProjectile::PathHits(cPhObject& other, cVector& normal) {
  if (other.faceCount > 0) {
    // The face records are read directly below, so they must match the body's present pose first.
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
  const cVector centre = other.position + other.boxCentreOffset;
  cVector point;
  if (!PathEntersSphere(previousPosition, position, centre, other.radius, point)) return false;
  position = point;
  normal = point - centre;
  // A path that starts at the very centre has no outward direction, and its normal stays zero.
  if (normal.SqrLen() > 0.0f) normal.Norm();
  return true;
}

int cPhProjectile::BodyContact(cPhObject& other) {
  cVector normal(0, 0, 0);
  if (!engine || !PathHits(other, normal)) return 0;
  cCollision* rec = engine->GetNextCollision();
  rec->position = position;
  rec->direction = normal;
  rec->depth = 1.0f;
  rec->polygon = nullptr;
  AddContact(&other, rec);
  return 2;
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
  // Clearing the pointer makes a second call do nothing.
  graphicsTarget = nullptr;
}
