#include "ai/BotLineOfFire.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotDriving.h"
#include "physics/CarControl.h"
#include "physics/FKControl.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhProjectile.h"
#include "physics/Weapon.h"

namespace {
constexpr float BODY_HEIGHTS[] = {0.3f, 0.9f, 1.6f};  // points up a standing body; a seated one is lower, so covered
constexpr float VEHICLE_LIFT = 0.5f;
constexpr float MAX_SPREAD_TANGENT = 1.0f;
constexpr float MAX_SPEED = 40.0f;    // m/s: a body's velocity beyond this is no running
constexpr float SPREAD_SHARE = 0.5f;  // a shot leaves at most half the weapon's throw tangent (times the accuracy) off
constexpr float GRAVITY = 9.8f;
constexpr float ARC_STEP = 0.1f;          // seconds of a thrown weapon's arc between two casts
constexpr float MAX_FUSE = 15.0f;         // a mine's wait: no arc is followed longer
constexpr float MAX_THROW_SPEED = 200.0f;
constexpr float MIN_THROW_SPEED = 0.1f;   // as the launch holds it
constexpr float IMPACT_BACK = 0.3f;       // a round's blast is seen from this far before the face it hits
constexpr float THROW_ABOVE_AIM = 0.5235988f;  // radians: the throwing move releases the grenade this far above the aim
constexpr float MAX_THROW_PITCH = 1.55f;       // and never past straight up
constexpr float HK_CALL_RAY = 1000.0f;         // the call's point: where the muzzle's line meets the level this near

// The view raised by the throw's lift: the line a grenade leaves along, before its spread.
cVector ThrowDirection(const cVector& view) {
  const float flat = std::sqrt(view.x * view.x + view.z * view.z);
  if (!(flat > 1e-4f)) return view;  // straight up or down: no heading to lift along
  const float pitch = std::min(std::atan2(view.y, flat) + THROW_ABOVE_AIM, MAX_THROW_PITCH);
  return cVector(view.x / flat * std::cos(pitch), std::sin(pitch), view.z / flat * std::cos(pitch));
}

// The view a shot leaves along: on foot the control's yaw and pitch (current as soon as a turn returns), seated the
// seat's or the gun's view.
cVector ViewDirection(const cHumanControl& c) {
  if (c.GetVehicleControl()) {
    cMatrix m;
    c.GetMatrix(m);
    return ~m.Row(2);
  }
  const float y = c.GetYaw(), p = c.GetPitch();
  return cVector(-std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
}

// On foot a shot leaves from the weapon's muzzle along its barrel, as the body's move holds it (locator 0 for the
// primary fire, 1 for the alternate), which may point off the view; false while the game has placed none there.
constexpr float MUZZLE_REACH = 3.0f;  // metres from the eye: a muzzle farther off is no muzzle of this body
bool Muzzle(const cHumanControl& c, bool secondary, const cVector& eye, cVector& from, cVector& direction) {
  cVector p, d;
  c.GetLocatorWorld(secondary ? 1 : 0, p, d);
  const float length = d.Len();
  if (!Finite(p) || !Finite(d) || !(length > 0.5f && length < 2.0f) || (p - eye).SqrLen() > MUZZLE_REACH * MUZZLE_REACH)
    return false;
  from = p;
  direction = d * (1.0f / length);
  return true;
}

// The FK machine fires from its muzzle along its own axes as they are drawn (its turns tilt them), not along the
// control's view.
bool FkMuzzle(const cHumanControl& c, cVector& from, cVector& direction) {
  const auto* fk = dynamic_cast<const cFKControl*>(&c);
  return fk && fk->MuzzleLine(from, direction);
}

// Weapon values come from files: held to what a shot can mean.
float Bounded(float v, float top) { return std::isfinite(v) ? std::clamp(v, 0.0f, top) : 0.0f; }

bool BlastWeapon(int type) { return type == WEAPON_MISSILE || type == WEAPON_HOMING_MISSILE || type == WEAPON_GRANADE; }

// Where a thrown weapon comes down: its arc cast step by step to the first solid, or where it flies when the fuse
// ends first.
cVector ArcEnd(cPhEngine* physics, const cVector& from, cVector velocity, float fuse) {
  cVector p = from;
  const float flight = fuse > 0 ? fuse : MAX_FUSE;  // no fuse: it bursts where it comes to rest
  for (float t = 0; t < flight; t += ARC_STEP) {
    const float dt = std::min(ARC_STEP, flight - t);
    const cVector step = velocity * dt + cVector(0, -0.5f * GRAVITY * dt * dt, 0);
    const float length = step.Len();
    if (physics && length > 0) {
      cVector start = p;
      const float hit = physics->GetNearestPoint(start, step * (1.0f / length), length);
      if (hit >= 0 && hit <= length) return p + step * (hit / length);
    }
    p += step;
    velocity.y -= GRAVITY * dt;
  }
  return p;
}

// Whether `p` lies within the shot's cylinder: within the clearance of the muzzle or of the line before it, and the
// spread at its distance along the line up to the target (held to where the shot's misses end, so that a body just
// behind that end counts).
bool InCylinder(const sShotLine& shot, const cVector& p, float clearance) {
  const float along = (p - shot.from).Dotproduct(shot.direction);
  // A body the muzzle reaches into, beside or behind it, takes the shot too.
  if (!(along > -clearance)) return false;
  const float t = std::clamp(along, 0.0f, shot.length + Bounded(shot.passes, MISS_REACH));
  // Past the target the misses are the aim's, not the spread's: the cylinder keeps the width it has there (widening
  // on, a melee would hold every trigger).
  const float reach = clearance + std::min(t, shot.length) * shot.spreadTangent;
  return (p - (shot.from + shot.direction * t)).SqrLen() <= reach * reach;
}

// A thrown weapon may roll on anywhere near where it comes down; a round's blast hurts only what the level leaves
// in sight of its impact (seen from just before the face it hits).
bool InBlast(cPhEngine* physics, const sShotLine& shot, const cVector& p, float clearance) {
  if (!(shot.blastRadius > 0)) return false;
  const float reach = shot.blastRadius + clearance + (shot.thrown ? ROLL_REACH : 0.0f);
  if ((p - shot.impact).SqrLen() > reach * reach) return false;
  if (shot.thrown || !physics) return true;
  const cVector seen = shot.impact - shot.direction * IMPACT_BACK;
  return !physics->IsBlocked(seen, p - seen, 1.0f);
}
}  // namespace

bool ClearSight(cPhEngine* physics, const cVector& eye, const cVector& at) {
  if (!physics || !Finite(eye) || !Finite(at)) return physics == nullptr;
  return !physics->IsBlocked(eye, at - eye, 1.0f);
}

bool ShotOf(const sBotWorld& w, const sSoldierRecord& s, const cVector& target, sShotLine& out, bool secondary) {
  cHumanControl* c = BotControl(&s);
  cVector at;
  if (!c || !Finite(target) || !BotPosition(&s, at)) return false;
  const cObjectControl* gun = c;
  if (cCarControl* car = c->GetVehicleControl()) gun = c->GetSeat() == CAR_GUNNER ? car : nullptr;
  const cWeapon* weapon = !gun ? nullptr : secondary ? gun->GetSecondary() : gun->GetPrimary();
  if (!weapon) return false;
  out.from = BotEye(s, at);
  out.direction = ViewDirection(*c);
  // A bullet or round leaves the barrel; a grenade the hand, later, which the arc below follows from the eye.
  if (!c->GetVehicleControl() && weapon->type != WEAPON_GRANADE)
    Muzzle(*c, secondary, out.from, out.from, out.direction);
  out.mayBurstAtMuzzle = FkMuzzle(*c, out.from, out.direction);
  if (!Finite(out.direction) || out.direction.SqrLen() < 0.5f) return false;
  out.length = (target - out.from).Len();
  if (!std::isfinite(out.length)) return false;
  const float accuracy = c->GetAccuracy();
  out.spreadTangent = Bounded(SPREAD_SHARE * weapon->throwTangent * accuracy, MAX_SPREAD_TANGENT);
  out.blastRadius = BlastWeapon(weapon->type) ? Bounded(std::max(weapon->range[0], weapon->range[1]), MAX_BLAST_RADIUS)
                                               : 0.0f;
  out.impact = target;
  if (weapon->type == WEAPON_GRANADE) {
    // Thrown: it leaves above the view by the throw's lift and off it by the spread of the next throw, arcs down
    // and comes to rest near there.
    cWeapon next = *weapon;
    next.bullets = weapon->bullets + weapon->spare - 1;  // the count the throw leaves, which turns its spread
    next.spare = 0;
    const cVector flight = SpreadDirection(ThrowDirection(out.direction), next, std::isfinite(accuracy) ? accuracy : 1.0f);
    if (!Finite(flight)) return false;
    const cPhObject* body = c->GetBody();
    const float carried = body && Finite(body->velocity) ? body->velocity.Dotproduct(flight) : 0.0f;
    const float speed = std::clamp(carried + weapon->speed, MIN_THROW_SPEED, MAX_THROW_SPEED);
    out.thrown = true;
    out.mayBurstAtMuzzle = true;
    out.fuse = Bounded(weapon->timeToExplode, MAX_FUSE);
    out.impact = ArcEnd(w.physics, out.from, flight * speed, out.fuse);
    const cVector chord = out.impact - out.from;
    out.length = chord.Len();
    if (out.length > 0) out.direction = chord * (1.0f / out.length);
    out.spreadTangent = 0;
    return Finite(out.impact);
  }
  if (!(out.blastRadius > 0)) {
    // A bullet: what misses the target flies on to the level.
    out.passes = MISS_REACH;
    cVector start = out.from + out.direction * out.length;
    const float hit = w.physics ? w.physics->GetNearestPoint(start, out.direction, MISS_REACH) : -1.0f;
    if (hit >= 0 && hit < MISS_REACH) out.passes = hit;
    return true;
  }
  // A round bursts where its line meets the first wall, or as far off as the target.
  out.impact = out.from + out.direction * out.length;
  if (w.physics && out.length > 0) {
    cVector start = out.from;
    const float hit = w.physics->GetNearestPoint(start, out.direction, out.length);
    if (hit >= 0 && hit < out.length) out.impact = out.from + out.direction * hit;
  }
  return true;
}

bool TeammateInTheWay(const sBotWorld& w, const sPlayerSlot& self, const sShotLine& shot) {
  if (!FightingTeam(self.team)) return false;
  // The throw leaves the hand as the throwing move has it, later than now: it may come down by the thrower too.
  sShotLine atMuzzle = shot;
  atMuzzle.impact = shot.from;
  const sVehicleRecord* ridden = self.soldier && self.soldier->inVehicle ? self.soldier->vehicle : nullptr;
  for (const sPlayerSlot* p : w.players) {
    if (!p || p == &self || !p->name[0] || p->team != self.team) continue;
    const sSoldierRecord* s = p->soldier;
    cVector feet;
    if (!s || s->dead || !BotPosition(s, feet) || !Finite(feet)) continue;
    const cPhObject* body = s->control->GetBody();
    const cVector velocity = body && Finite(body->velocity) && body->velocity.SqrLen() < MAX_SPEED * MAX_SPEED
                                 ? body->velocity
                                 : cVector(0, 0, 0);
    const cVector run = velocity * std::min(shot.fuse, RUN_AHEAD_SECONDS);
    for (const cVector& at : {feet, feet + velocity * MOVE_LEAD_SECONDS, feet + run})
      for (const float h : BODY_HEIGHTS) {
        const cVector point = at + cVector(0, h, 0);
        if (InCylinder(shot, point, BODY_CLEARANCE) || InBlast(w.physics, shot, point, BODY_CLEARANCE) ||
            (shot.mayBurstAtMuzzle && InBlast(w.physics, atMuzzle, point, BODY_CLEARANCE)))
          return true;
      }
  }
  bool blocked = false;
  ForEachVehicle(w, [&](const sVehicleRecord& v) {
    cVector at;
    if (blocked || &v == ridden || !v.alive || !v.occupiedSeats || v.team != self.team || !VehiclePosition(v, at))
      return;
    at.y += VEHICLE_LIFT;
    blocked = InCylinder(shot, at, VEHICLE_CLEARANCE) || InBlast(w.physics, shot, at, VEHICLE_CLEARANCE);
  });
  return blocked;
}

bool SafeToFire(const sBotWorld& w, const sPlayerSlot& self, const cVector& target, bool secondary) {
  sShotLine shot;
  return self.soldier && ShotOf(w, *self.soldier, target, shot, secondary) && !TeammateInTheWay(w, self, shot);
}

bool ThrowLooksSafe(const sBotWorld& w, const sPlayerSlot& self, const cVector& target, float blastRadius, float fuse) {
  cVector at;
  if (!self.soldier || !BotPosition(self.soldier, at) || !Finite(target)) return false;
  sShotLine shot;
  shot.from = BotEye(*self.soldier, at);
  const cVector d = target - shot.from;
  shot.length = d.Len();
  if (!(shot.length > 0) || !std::isfinite(shot.length)) return false;
  shot.direction = d * (1.0f / shot.length);
  shot.blastRadius = Bounded(blastRadius, MAX_BLAST_RADIUS);
  shot.impact = target;
  shot.thrown = true;
  shot.mayBurstAtMuzzle = true;
  shot.fuse = Bounded(fuse, MAX_FUSE);
  return !TeammateInTheWay(w, self, shot);
}

bool MateNear(const sBotWorld& w, const sPlayerSlot& self, const cVector& at, float radius) {
  const float r2 = radius * radius;
  for (const sPlayerSlot* p : w.players) {
    if (!p || !p->name[0] || p->team != self.team || !p->soldier || p->soldier->dead) continue;
    cVector mate;
    if (BotPosition(p->soldier, mate) && (mate - at).SqrLen() <= r2) return true;
  }
  return false;
}

bool HkStrikeSpares(const sBotWorld& w, const sPlayerSlot& self) {
  cHumanControl* c = self.soldier ? BotControl(self.soldier) : nullptr;
  if (!c) return false;
  // The muzzle's line as the game takes the call; the view's while the game has placed no muzzle.
  cVector at, from, direction;
  if (!BotPosition(self.soldier, at)) return false;
  from = BotEye(*self.soldier, at);
  direction = ViewDirection(*c);
  Muzzle(*c, false, from, from, direction);
  if (!Finite(from) || !Finite(direction) || direction.SqrLen() < 0.5f) return false;
  cVector point = from;
  const float hit = w.physics ? w.physics->GetNearestPoint(point, direction, HK_CALL_RAY) : -1.0f;
  if (!(hit > 0 && hit <= HK_CALL_RAY)) return true;  // the game takes no call without a point: nothing to spare
  return !MateNear(w, self, from + direction * hit, HK_STRIKE_REACH);
}
