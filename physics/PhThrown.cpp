/*
 * Carries a thrown projectile from launch to the end of its blast. A step needs Integrate first,
 * which clears the last contact and runs the fuse, then the collision calls, which look for a
 * contact or let a blast reach a body, then ApplyForces, which answers the contact and reports a
 * new explosion. The shared time field picks the behaviour: above zero it bounces while a fuse
 * burns, at zero it explodes on contact, below zero it sticks and then counts up. Once exploded,
 * the same field falls from 0 to -0.3 and sets the blast radius.
 */
#include "physics/PhThrown.h"

#include <algorithm>
#include <cmath>

#include "kernel/Events.h"
#include "kernel/Random.h"
#include "physics/PhHuman.h"
#include "physics/Weapon.h"
#include "physics/WeaponPush.h"

namespace {
constexpr float MINE_FUSE = 15.0f;
constexpr float BLAST_GROWTH = 3.3333f;
constexpr float BOUNCE_OFFSET = 0.1f;
constexpr float SOLDIER_BOUNCE_OFFSET = 0.01f;
constexpr float REST_SPEED = 1.0f;

cVector Centre(const cPhObject& o) { return o.position + o.boxCentreOffset; }

}  // namespace

bool BounceOffFace(cVector& position, cVector& velocity, cVector normal, float lift) {
  float into = velocity.Dotproduct(normal);
  // Turning the normal against the motion makes a hit on either side lift the projectile back to
  // the side it came from.
  if (into > 0.0f) {
    normal = -normal;
    into = -into;
  }
  position += normal * lift;
  // With normal (0, 1, 0), a velocity of (4, -10, 0) has -10 into the face, becomes (4, 5, 0) and
  // is halved to (2, 2.5, 0).
  velocity = (velocity - normal * (1.5f * into)) * 0.5f;
  return velocity.Len() < REST_SPEED;
}

void cPhThrown::SetUp(const cWeapon& weapon) {
  shootableRadius = weapon.gameRadius;
  gravity.Set(0, -9.8f, 0);
  collideMask = (collideMask & ~PH_FACE_BULLET) | PH_FACE_THROWN;
  // Any mine starts at 15, so it takes 4 s to fall to 11, where it arms.
  time = weapon.timeToExplode > 10.0f ? MINE_FUSE : weapon.timeToExplode;
  settleTimer = THROWN_SETTLE_TIME;
}

void cPhThrown::Integrate(float dt) {
  // Taken before the fuse runs, so ApplyForces can tell an explosion of this step from an older
  // one and report it once.
  explodedBefore = exploded;
  previousPosition = position;
  nearest = nullptr;
  nearestBody = nullptr;
  nearestDistance = -1;
  boxCentre = position;
  if (exploded) {
    // An explosion set off early leaves fuse time over; it is dropped here, and the blast starts
    // growing from the inner radius in the next step.
    if (time > 0.0f) {
      time = 0.0f;
      return;
    }
    if (time < -BLAST_TIME) {
      alive = 0;
      return;
    }
    // With radii 2 and 6, a time of -0.15 is about half the growth and gives a radius of 4.
    radius = innerRadius + (outerRadius - innerRadius) * (-time) * BLAST_GROWTH;
    time -= dt;
    return;
  }
  if (!landed) {
    // A triggered mine keeps the id of the body that set it off, so the explosion can still name
    // it.
    if (!triggered) {
      hitId = hitGameId = 0;
      lastNormal.Set(0, 0, 0);
    }
    position += velocity * dt;
    boxCentre = position;
    // The fuse stands still here: a negative one until the projectile has stuck, a mine's once it
    // is below 10.5. A fuse of -3 thus explodes 3 s after sticking, however long the flight was.
    if (time < 0.0f || IsMineWaiting(time)) {
      UpdatePairReach();
      return;
    }
  }
  UpdatePairReach();
  if (time == 0.0f) {
    // An impact projectile that touches nothing for five seconds explodes anyway.
    settleTimer -= dt;
    if (settleTimer <= 0.0f) Explode();
  } else if (time > 0.0f) {
    time -= dt;
    if (time <= 0.0f) Explode();
  } else {
    time += dt;
    if (time >= 0.0f) Explode();
  }
}

cPhThrown::~cPhThrown() {
  // Only our own slot: the carrier may hold other stuck projectiles, which must stay carried and known to it.
  if (parent) parent->Detach(this);
}

void cPhThrown::Stick(const cVector& n) {
  cVector x = axis[0] - n * axis[0].Dotproduct(n);
  // An X axis along the normal has no part left across it; any axis across the normal will do.
  x = x.SqrLen() > 1e-12f ? ~x : PerpendicularTo(n);
  cVector z = x % n;
  // Turning X and Z together is a half turn about the normal, so the axes keep their handedness.
  if (z.y > 0.0f) {
    x = -x;
    z = -z;
  }
  axis[0] = x;
  axis[1] = n;
  axis[2] = z;
}

void cPhThrown::UpdatePairReach() { pairReach = !landed && IsArmedMine(time) ? std::fmax(innerRadius, 0.0f) : 0.0f; }

int cPhThrown::ResolveCollisions(cPPoly** polygons, int count) {
  if (exploded || landed) return 0;
  return LevelContact(polygons, count);
}

int cPhThrown::CollideWithObject(cPhObject* other) {
  if (!engine || alive == 0) return 0;
  // An exploded projectile only spreads its blast; it must no longer bounce or stick.
  if (exploded) {
    Blast(*other);
    return 0;
  }
  if (other->id & PH_TYPE_PROJECTILE) {
    auto* shot = dynamic_cast<cPhProjectile*>(other);
    // A bullet sets off a shootable projectile; an exploded one's blast reaches this one.
    if (shot && ((shot->weaponType == WEAPON_BULLET && shootableRadius > 0.0f) || shot->exploded)) {
      // The pair is handed over so that the other projectile's own rules decide. This one is not
      // exploded here, as that case has returned above.
      return shot->CollideWithObject(this);
    }
    return 0;
  }
  if (landed) return 0;
  const cVector d = Centre(*other) - position;
  if (IsArmedMine(time) && (other->id & (PH_TYPE_CAR | PH_TYPE_HUMAN))) {
    // A car or soldier within reach and in sight of an armed mine sets it off in one second.
    const float reach = other->radius + innerRadius;
    if (d.SqrLen() < reach * reach && !engine->IsBlocked(position, d, 1.0f)) {
      // One second lies outside the mine windows, so the fuse runs on without waiting and the mine
      // can't be triggered again.
      time = MINE_TRIGGER_FUSE;
      triggered = 1;
      hitId = other->id;
      hitGameId = other->gameId;
      return 0;
    }
  }
  // A soldier decides itself, its own packs included.
  if (IsSoldierBody(other->id)) return other->CollideWithObject(this);
  if (other->id == shooterId) return 0;
  // A cheap sphere test spares distant bodies the full contact test.
  if (d.Len() > radius + other->radius) return 0;
  return BodyContact(*other);
}

void cPhThrown::Blast(cPhObject& other) {
  if (weaponType == WEAPON_AMMO || weaponType == WEAPON_HP) return;
  const cVector d = Centre(other) - position;
  // Distance is measured to the body's bounding sphere, and is zero when the blast centre lies
  // inside it.
  const float dist = std::fmax(d.Len() - other.radius, 0.0f);
  if (dist >= radius) return;
  if (other.id & PH_TYPE_PROJECTILE) {
    auto* shot = dynamic_cast<cPhProjectile*>(&other);
    if (shot && !shot->exploded && shot->shootableRadius > 0.0f &&
        (shot->weaponType == WEAPON_MISSILE || shot->weaponType == WEAPON_HOMING_MISSILE ||
         shot->weaponType == WEAPON_GRANADE || shot->weaponType == WEAPON_EMP)) {
      // One blast sets off other shootable explosives; the exploded check keeps two of them from
      // setting each other off again.
      shot->Explode();
      shot->hitId |= id;
      shot->hitGameId = gameId;
    }
    return;
  }
  bool handled = false;
  if ((other.id & PH_ID_NETMAIN) && std::find(damaged.begin(), damaged.end(), other.serial) == damaged.end()) {
    damaged.push_back(other.serial);
    float v = 0.0f;
    if (dist < innerRadius) {
      v = 1.0f;
    } else if (dist < outerRadius && innerRadius != outerRadius) {
      v = 1.0f - (dist - innerRadius) / (outerRadius - innerRadius);
    }
    // secondDamage applies inside the inner radius and fades to firstDamage at the outer. With
    // radii 2 and 6, distance 3 gives v = 0.75, so damages of 20 and 100 make 5 + 75 = 80.
    float amount = (1.0f - v) * firstDamage + v * secondDamage;
    if (other.id & PH_TYPE_HUMAN) amount *= other.GetExposure(position, false);
    const cVector centre = Centre(other);
    other.Damage(amount, 1.0f, shooterGameId, false, &centre, &d);
    handled = true;
  }
  if (other.id & (PH_TYPE_CAR | PH_TYPE_HUMAN)) {
    // A point of the body drawn from the shared generator, so every machine pushes at the same one.
    cVector point = Centre(other);
    // Dividing by one more than the largest draw keeps the index below pointCount.
    if (other.pointCount > 0) point = other.worldPoints[RandomDraw() * other.pointCount / (RANDOM_MAX + 1)];
    cVector u = point - position;
    const float reach = u.Len();
    if (reach > 0.0f) u = u * (1.0f / reach);
    const float g = outerRadius > 0.0f ? std::fmax(0.0f, 1.0f - reach / outerRadius) : 0.0f;
    // Unlike the damage, the push repeats at each step, so the last argument carries only one
    // step's share of the blast time.
    const cVector force = WeaponPush(
        other, u * (g * (firstDamage + (secondDamage - firstDamage) * (time + BLAST_TIME)) * PROJECTILE_FORCE),
        WEAPON_PUSH_SPEED * PH_STEP / BLAST_TIME);
    other.AddForceAtPoint(point.x, point.y, point.z, &force);
    handled = true;
  }
  if (handled && hitNotification) hitNotification(userValue, weaponSubtype);
}

void cPhThrown::ApplyForces(float dt) {
  if (nearest && engine && !exploded) {
    hitId = nearestBody ? nearestBody->id : 0;
    hitGameId = nearestBody ? nearestBody->gameId : 0;
    lastNormal = nearest->direction;
    settleTimer = THROWN_SETTLE_TIME;
    const bool soldier = IsSoldierBody(hitId);
    if (time != 0.0f) {
      // A projectile rolling or lying near its first bounce posts no further collision events; one
      // more than 0.1 away from it does.
      if (!bounced || (position - firstBounce).Len() > BOUNCE_OFFSET) {
        cCollision* rec = engine->GetNextCollision();
        rec->position = position;
        rec->kind = weaponType;
        rec->subtype = weaponSubtype;
        rec->id = id;
        rec->gameId = 0;
        rec->otherId = hitId;
        rec->otherGameId = hitGameId;
        rec->direction = lastNormal;
        engine->PostCollision(EV_COLL_COLLISION, rec);
        if (!bounced) firstBounce = position;
        bounced = true;
      }
      if (nearestBody && nearestBody->id > 0xFFFFF && IsMineTouchArmed(time)) {
        Explode();  // a body touched an armed mine
      } else if (time > 0.0f || soldier) {
        const bool still = BounceOffFace(position, velocity, lastNormal, soldier ? SOLDIER_BOUNCE_OFFSET : BOUNCE_OFFSET);
        if (still && !soldier) {
          // Without gravity the resting projectile stays put while its fuse goes on burning.
          velocity.Set(0, 0, 0);
          gravity.Set(0, 0, 0);
        }
      } else {
        // The face's side we came from: a body contact's normal may point into the body.
        const cVector n = velocity.Dotproduct(lastNormal) > 0.0f ? -lastNormal : lastNormal;
        velocity.Set(0, 0, 0);
        gravity.Set(0, 0, 0);
        position += n * BOUNCE_OFFSET;
        Stick(n);
        if (nearestBody && nearestBody->id > 0xFFFFF && !parent && !landed) {
          if (auto* carrier = dynamic_cast<cPhObject*>(nearestBody)) {
            // Only a carrier that took us may be remembered: its destructor clears the parent of what it holds.
            if (carrier->Attach(this)) parent = carrier;
          }
        }
        // From now on Integrate stops moving it and lets the negative fuse count up.
        landed = 1;
      }
    } else {
      if (nearestBody && nearestBody->id > PH_TYPE_CAR) {
        auto* body = static_cast<cPhObject*>(nearestBody);
        // The direct hit gives full damage below, so the body is listed first to keep the
        // following blast from damaging it again.
        damaged.push_back(body->serial);
        const cVector centre = Centre(*body);
        if (body->id & PH_ID_NETMAIN) body->Damage(secondDamage, 1.0f, shooterGameId, false, &centre, &velocity);
        cVector push = velocity;
        // A nearly still projectile has no useful direction, so the push goes towards a random
        // point of the body, or its centre if it has none.
        if (push.Len() <= 1.0f) {
          cVector point = centre;
          if (body->pointCount > 0) point = body->worldPoints[RandomDraw() * body->pointCount / (RANDOM_MAX + 1)];
          push = point - position;
        }
        if (push.SqrLen() > 0.0f) push.Norm();
        const cVector force = WeaponPush(*body, push * (secondDamage * PROJECTILE_FORCE));
        body->AddForceAtPoint(position.x, position.y, position.z, &force);
        if (hitNotification) hitNotification(userValue, weaponSubtype);
      }
      Explode();
    }
  }
  // Catches explosions from the fuse, a contact or another blast alike, since each one sets the
  // same flag.
  if (exploded && !explodedBefore && engine) {
    cCollision* rec = engine->GetNextCollision();
    rec->position = position;
    rec->kind = weaponType;
    rec->subtype = weaponSubtype;
    rec->id = shooterId;
    rec->gameId = shooterGameId;
    rec->otherId = hitId;
    rec->otherGameId = hitGameId;
    rec->depth = firstDamage;
    rec->direction = lastNormal;
    engine->PostCollision(EV_OBJ_HIT, rec);
    ReleaseGraphics();
    collideMask &= ~PH_FACE_THROWN;
    // These leave the world at once, without the growing blast that other types go through.
    if (weaponType == WEAPON_AMMO || weaponType == WEAPON_HP || weaponType == WEAPON_EMP) alive = 0;
  }
  if (!exploded && !landed) velocity += gravity * dt;
}
