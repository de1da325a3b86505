#include "ai/BotLineOfFire.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotDriving.h"
#include "physics/CarControl.h"
#include "physics/FKControl.h"
#include "physics/HumanControl.h"
#include "physics/PPoly.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhProjectile.h"
#include "physics/PhThrown.h"
#include "physics/Weapon.h"

namespace {
constexpr float BODY_HEIGHTS[] = {0.3f, 0.9f, 1.6f};  // points up a standing body; a seated one is lower, so covered
constexpr float VEHICLE_LIFT = 0.5f;
constexpr float MAX_SPREAD_TANGENT = 1.0f;
constexpr float AIM_MARGIN_TANGENT = 0.0175f;  // tan(AIM_MARGIN_DEGREES)
// A bullet from the barrel leaves this far off the view (a tangent) beyond its spread: the barrel sways about the
// view with the body's moves. Over a match of six bots every round left within 2.2 degrees of the view, 0.6 of it
// the spread.
constexpr float BARREL_SWAY = 0.03f;
constexpr float SPREAD_SHARE = 0.5f;  // a shot leaves at most half the weapon's throw tangent (times the accuracy) off
constexpr float GRAVITY = 9.8f;
constexpr float ARC_STEP = 0.1f;          // seconds of a thrown weapon's arc between two casts
constexpr int MAX_ARC_CASTS = 400;        // casts of one arc, its bounces included
// A thrown weapon's bounce off the level is followed from this far off the face: a little beyond the game's own
// lift, so that the next cast starts clear of it.
constexpr float BOUNCE_LIFT = 0.11f;
constexpr float MAX_FUSE = 15.0f;         // a mine's wait: no arc is followed longer
constexpr float MAX_THROW_SPEED = 200.0f;
constexpr float MIN_THROW_SPEED = 0.1f;   // as the launch holds it
constexpr float IMPACT_BACK = 0.3f;       // a round's blast is seen from this far before the face it hits
constexpr float THROW_ABOVE_AIM = 0.5235988f;  // radians: the throwing move releases the grenade this far above the aim
constexpr float MAX_THROW_PITCH = 1.55f;       // and never past straight up
constexpr float HK_CALL_RAY = 1000.0f;         // the call's point: where the muzzle's line meets the level this near
constexpr float MAX_LAUNCH_REACH = 60.0f;      // a launch's stretch checked at most this far
constexpr float RUN_STEP = 0.1f;               // seconds between two places of a body's running that are checked
constexpr float MIN_ROUND_SPEED = 1.0f;        // m/s: a file's round speed held to at least this for its flight
constexpr float MAX_ROUND_SPEED = 300.0f;      // m/s: a round in flight faster than this is taken as still
constexpr float MAX_BULLET_SPEED = 3000.0f;     // m/s: a file's bullet speed held to this
constexpr float MIN_BULLET_SPEED = 50.0f;       // and a bullet's flight to a teammate taken at this speed at least
// A teammate's way over a thrown weapon's fuse is taken to drift this fast off his straight running, up to MAX_DRIFT:
// mates who ran on into a grenade's burst 15 m off, or turned back into it, took its blast.
constexpr float DRIFT_SPEED = 1.5f;  // m/s
constexpr float MAX_DRIFT = 5.0f;    // metres
constexpr float MAX_SHOOTABLE = 5.0f;          // metres: a round's reach for bullets held to this
constexpr float GUN_REACH = 80.0f;             // metres: a teammate's gun is taken to fire this far
constexpr float ROUND_STEP = 0.05f;            // seconds between two places of a round in flight that are checked
constexpr float MAX_BODY_RADIUS = 20.0f;       // a body's reach (its hull's bounding sphere) held to this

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

// Where a round fired from `from` along the unit `direction` meets the level within `length`, or that far off.
cVector RoundImpact(cPhEngine* physics, const cVector& from, const cVector& direction, float length) {
  if (physics && length > 0) {
    cVector start = from;
    const float hit = physics->GetNearestPoint(start, direction, length);
    if (hit >= 0 && hit < length) return from + direction * hit;
  }
  return from + direction * length;
}
// The unit `direction` turned up (a positive tangent) or down by `tangent`, in its own upright plane.
cVector Pitched(const cVector& direction, float tangent) {
  const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  if (!(flat > 1e-4f)) return direction;  // straight up or down: no upright plane to turn in
  // The unit vector across the direction, upward in its upright plane.
  const float k = -direction.y / flat;
  const cVector up(direction.x * k, flat, direction.z * k);
  return ~(direction + up * tangent);
}

// Where a thrown weapon bursts, and when: its arc cast step by step, bouncing off the level as the game bounces it,
// to where it is when its fuse ends (at rest by then, or still rolling). With no fuse it bursts where it first meets
// the level. `landing` is where it first does (the arc's end when it never does).
cVector ThrownBurst(cPhEngine* physics, const cVector& from, cVector velocity, float& fuse, cVector& landing) {
  cVector p = from;
  bool landed = false;
  const float flight = fuse > 0 ? fuse : MAX_FUSE;
  float t = 0;
  for (int cast = 0; cast < MAX_ARC_CASTS && t < flight; ++cast) {
    const float dt = std::min(ARC_STEP, flight - t);
    const cVector step = velocity * dt + cVector(0, -0.5f * GRAVITY * dt * dt, 0);
    const float length = step.Len();
    cPPoly* face = nullptr;
    float hit = -1;
    if (physics && length > 0) {
      cVector start = p;
      hit = physics->GetNearestPoint(start, step * (1.0f / length), length, face);
    }
    if (!(hit >= 0 && hit <= length) || !face) {
      p += step;
      velocity.y -= GRAVITY * dt;
      t += dt;
      continue;
    }
    const float share = hit / length;
    p += step * share;
    velocity.y -= GRAVITY * dt * share;
    t += dt * share;
    if (!landed) landing = p;
    landed = true;
    if (!(fuse > 0)) {
      fuse = t;
      return p;
    }
    // At rest there until the fuse ends.
    if (BounceOffFace(p, velocity, face->normal, BOUNCE_LIFT) || !Finite(velocity)) break;
  }
  if (!landed) landing = p;
  if (!(fuse > 0)) fuse = t;
  return p;
}

// How far a bullet's miss flies on past `length` along the unit `direction` from `from`: to the level, at most
// MISS_REACH.
float MissReach(cPhEngine* physics, const cVector& from, const cVector& direction, float length) {
  cVector start = from + direction * length;
  const float hit = physics ? physics->GetNearestPoint(start, direction, MISS_REACH) : -1.0f;
  return hit >= 0 && hit < MISS_REACH ? hit : MISS_REACH;
}

// The barrel's swing onto the view is followed in steps of this much (radians), at most SWING_STEPS of them.
constexpr float SWING_STEP = 0.035f;
constexpr int SWING_STEPS = 16;
// The lines a shot's bullets may leave along: its own and, where the barrel swings onto the view, each step of the
// swing. They are found once per shot: every body at every moment is held against the same lines.
struct sShotSweep {
  const sShotLine* shot = nullptr;
  cVector directions[SWING_STEPS + 1];
  int count = 0;
  float farthest = 0;  // along the line: the target's distance and the misses' flight on past it
};
sShotSweep SweepOf(const sShotLine& shot) {
  sShotSweep s;
  s.shot = &shot;
  s.farthest = shot.length + Bounded(shot.passes, MISS_REACH);
  s.directions[s.count++] = shot.direction;
  if (!Finite(shot.swingTo) || shot.swingTo.SqrLen() < 0.5f) return s;
  const float turn = std::acos(std::clamp(shot.direction.Dotproduct(shot.swingTo), -1.0f, 1.0f));
  const int steps = std::clamp(int(std::ceil(turn / SWING_STEP)), 1, SWING_STEPS);
  for (int k = 1; k <= steps; ++k) {
    const float share = float(k) / float(steps);
    const cVector between = shot.direction * (1.0f - share) + shot.swingTo * share;
    const float length = between.Len();
    if (length > 1e-3f) s.directions[s.count++] = between * (1.0f / length);
  }
  return s;
}

// Whether `p` lies within the shot's cylinder along one of its lines: within the clearance of the muzzle or of the
// line before it, and the spread at its distance along the line up to the target (held to where the shot's misses
// end, so that a body just behind that end counts).
bool InCylinderAlong(const sShotSweep& sweep, const cVector& direction, const cVector& p, float clearance) {
  const sShotLine& shot = *sweep.shot;
  const float along = (p - shot.from).Dotproduct(direction);
  // A body the muzzle reaches into, beside or behind it, takes the shot too.
  if (!(along > -clearance)) return false;
  const float t = std::clamp(along, 0.0f, sweep.farthest);
  // Past the target the misses are the aim's, not the spread's: the cylinder keeps the width it has there (widening
  // on, a melee would hold every trigger).
  const float reach = clearance + std::min(t, shot.length) * shot.spreadTangent;
  return (p - (shot.from + direction * t)).SqrLen() <= reach * reach;
}
bool InCylinder(const sShotSweep& sweep, const cVector& p, float clearance) {
  for (int k = 0; k < sweep.count; ++k)
    if (InCylinderAlong(sweep, sweep.directions[k], p, clearance)) return true;
  return false;
}
// False only where no point within `radius` of `centre` can lie in the cylinder: nowhere near any of the lines by
// the cylinder's widest reach. One test for all the places a body takes over the checked seconds; its margin is far
// above the rounding of the exact test, so it never passes over a point that test would take.
bool MayBeInCylinder(const sShotSweep& sweep, const cVector& centre, float radius, float clearance) {
  const sShotLine& shot = *sweep.shot;
  if (!(shot.spreadTangent >= 0 && shot.length >= 0 && clearance >= 0)) return true;  // no widest reach to bound by
  const cVector offset = centre - shot.from;
  const float margin = 0.01f + 1e-4f * (offset.Len() + sweep.farthest + radius);
  const float reach = clearance + shot.length * shot.spreadTangent + radius + margin;
  const float reach2 = reach * reach;
  for (int k = 0; k < sweep.count; ++k) {
    const cVector& d = sweep.directions[k];
    const float t = std::clamp(offset.Dotproduct(d), 0.0f, sweep.farthest);
    if (!((offset - d * t).SqrLen() > reach2)) return true;  // near, or not finite: the exact test decides
  }
  return false;
}

// A thrown weapon may burst anywhere from where it comes down to where its bounces take it (a body on its way stops
// it there), and a little beyond; a round's blast hurts only what the level leaves in sight of its impact (seen from
// just before the face it hits).
bool InBlast(cPhEngine* physics, const sShotLine& shot, const cVector& p, float clearance) {
  if (!(shot.blastRadius > 0)) return false;
  if (shot.thrown) return ToStretch(p, shot.landing, shot.impact) <= shot.blastRadius + clearance + ROLL_REACH;
  const float reach = shot.blastRadius + clearance;
  const auto from = [&](const cVector& burst) {
    if ((p - burst).SqrLen() > reach * reach) return false;
    if (!physics) return true;
    const cVector seen = burst - shot.direction * IMPACT_BACK;
    return !physics->IsBlocked(seen, p - seen, 1.0f);
  };
  const int count = std::clamp(shot.burstCount, 0, ROUND_SWAYS);
  if (count < 2) return from(shot.impact);
  for (int k = 1; k < count; ++k)
    if (from(NearestOnStretch(p, shot.bursts[k - 1], shot.bursts[k]))) return true;
  return false;
}
// False only where no point within `radius` of `centre` can be within the blast with up to `clearance`: the ball
// keeps off its reach (InBlast's sight test only narrows it), with a margin far above the rounding.
bool MayBeInBlast(const sShotLine& shot, const cVector& centre, float radius, float clearance) {
  if (!(shot.blastRadius > 0)) return false;
  float distance = shot.thrown ? ToStretch(centre, shot.landing, shot.impact) : (centre - shot.impact).Len();
  const int count = shot.thrown ? 0 : std::clamp(shot.burstCount, 0, ROUND_SWAYS);
  for (int k = 1; k < count; ++k) distance = std::min(distance, ToStretch(centre, shot.bursts[k - 1], shot.bursts[k]));
  const float reach = shot.blastRadius + clearance + (shot.thrown ? ROLL_REACH : 0.0f) + radius;
  return !(distance > reach + 0.01f + 1e-4f * (distance + reach));  // not finite: the exact test decides
}
// A round that bullets set off bursts wherever a body or a bullet meets it on its way (an enemy's, fired at the
// shooter's group, as well): its blast reaches what the level leaves in sight around its path, from the muzzle on.
bool HasPathBlast(const sShotLine& shot) { return !shot.thrown && shot.blastRadius > 0 && shot.shootable > 0; }
bool InPathBlast(cPhEngine* physics, const sShotSweep& sweep, const cVector& p) {
  const sShotLine& shot = *sweep.shot;
  if (!HasPathBlast(shot)) return false;
  const float reach = shot.blastRadius + BODY_CLEARANCE;
  if (!InCylinder(sweep, p, reach)) return false;
  const float along = std::clamp((p - shot.from).Dotproduct(shot.direction), 0.0f, shot.length);
  const cVector nearest = shot.from + shot.direction * along;
  return !physics || !physics->IsBlocked(nearest, p - nearest, 1.0f);
}
}  // namespace

bool ClearSight(cPhEngine* physics, const cVector& eye, const cVector& at) {
  if (!physics || !Finite(eye) || !Finite(at)) return physics == nullptr;
  return !physics->IsBlocked(eye, at - eye, 1.0f);
}

bool ShotOf(const sBotWorld& w, const sSoldierRecord& s, const cVector& target, sShotLine& out, bool secondary,
            const cVector* view) {
  cHumanControl* c = BotControl(&s);
  cVector at;
  if (!c || !Finite(target) || !BotPosition(&s, at)) return false;
  const cObjectControl* gun = c;
  if (cCarControl* car = c->GetVehicleControl()) gun = c->GetSeat() == CAR_GUNNER ? car : nullptr;
  const cWeapon* weapon = !gun ? nullptr : secondary ? gun->GetSecondary() : gun->GetPrimary();
  if (!weapon) return false;
  out.from = BotEye(s, at);
  out.direction = view && Finite(*view) ? *view : ViewDirection(*c);
  // A bullet or round leaves the barrel; a grenade the hand, later, which the arc below follows from the eye.
  const cVector viewed = out.direction;
  const bool barrel = !c->GetVehicleControl() && weapon->type != WEAPON_GRANADE &&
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
    const cVector running = body ? Running(body->velocity) : cVector(0, 0, 0);
    const float speed = std::clamp(running.Dotproduct(flight) + weapon->speed, MIN_THROW_SPEED, MAX_THROW_SPEED);
    // The hand lets go where the thrower's running has taken it by the end of the move (short of a wall).
    const cVector release = out.from + running * THROW_MOVE_SECONDS;
    if (running.SqrLen() > 0 && ClearSight(w.physics, out.from, release)) out.from = release;
    out.thrown = true;
    out.mayBurstAtMuzzle = true;
    out.fuse = Bounded(weapon->timeToExplode, MAX_FUSE);
    out.impact = ThrownBurst(w.physics, out.from, flight * speed, out.fuse, out.landing);
    const cVector chord = out.landing - out.from;
    out.length = chord.Len();
    if (out.length > 0) out.direction = chord * (1.0f / out.length);
    out.spreadTangent = 0;
    return Finite(out.impact) && Finite(out.landing);
  }
  if (!(out.blastRadius > 0)) {
    // A bullet: what misses the target flies on to the level.
    if (barrel && !view) {
      // The barrel sways about the view with the body's moves while the trigger stays held: rounds left up to
      // BARREL_SWAY off the view, to either side, and not only along the barrel's way onto it.
      out.swingTo = viewed;
      out.spreadTangent = Bounded(out.spreadTangent + BARREL_SWAY, MAX_SPREAD_TANGENT);
    }
    out.speed = Bounded(weapon->speed, MAX_BULLET_SPEED);
    // The misses fly on from the target's distance, along the barrel and, as it sways about the view, along the
    // view: a barrel pointing a little low meets the floor just past the target while rounds go on at knee height.
    out.passes = MissReach(w.physics, out.from, out.direction, out.length);
    if (barrel && !view) out.passes = std::max(out.passes, MissReach(w.physics, out.from, viewed, out.length));
    return true;
  }
  // A round bursts where its line meets the first wall, or as far off as the target, after a flight at its
  // launch speed (it only gains on that). The barrel sways about the view: a line that grazes the floor meets it
  // metres nearer or farther with a little of that sway, so the round may burst anywhere along the level between
  // where the line swayed down and the line swayed up meet it.
  out.impact = RoundImpact(w.physics, out.from, out.direction, out.length);
  float farthest = (out.impact - out.from).Len();
  out.burstCount = ROUND_SWAYS;
  for (int k = 0; k < ROUND_SWAYS; ++k) {
    const float sway = BARREL_SWAY * (2.0f * float(k) / float(ROUND_SWAYS - 1) - 1.0f);
    out.bursts[k] = RoundImpact(w.physics, out.from, Pitched(out.direction, sway), out.length);
    farthest = std::max(farthest, (out.bursts[k] - out.from).Len());
  }
  out.fuse = Bounded(farthest / std::max(Bounded(weapon->speed, MAX_THROW_SPEED), MIN_ROUND_SPEED), MAX_FUSE);
  out.shootable = Bounded(weapon->gameRadius, MAX_SHOOTABLE);
  return true;
}

namespace {
// A round or a grenade in flight goes off where a bullet passes it close by (unless the bullet is its own
// shooter's), and where another's blast reaches it, bursting in turn: whether the shot would set one off, or burst
// by one, with the shooter or a teammate within the blast there. A bullet is checked while the trigger stays held,
// a round for its flight.
bool SetsOffNearTeammates(const sBotWorld& w, const sPlayerSlot& self, const sShotSweep& sweep) {
  const sShotLine& shot = *sweep.shot;
  const cHumanControl* c = self.soldier ? BotControl(self.soldier) : nullptr;
  if (!w.physics || !c) return false;
  const bool round = shot.blastRadius > 0;
  const cObjectControl* gun = c->GetVehicleControl() ? static_cast<const cObjectControl*>(c->GetVehicleControl()) : c;
  const cPhObject* shooter = gun->GetBody();
  const float ahead = round ? std::max(std::min(shot.fuse, RUN_AHEAD_SECONDS), MOVE_LEAD_SECONDS) : MOVE_LEAD_SECONDS;
  for (cPhObject* b = w.physics->GetObjectA(); b; b = b->next) {
    if (!(b->id & PH_TYPE_PROJECTILE) || !b->active || !b->alive) continue;
    const cPhProjectile* other = b->AsProjectile();
    if (!other || other->exploded || !(other->shootableRadius > 0) || !BlastWeapon(other->weaponType) ||
        (!round && shooter && other->shooterId == shooter->id))
      continue;
    const cVector velocity = Finite(b->velocity) && b->velocity.SqrLen() < MAX_ROUND_SPEED * MAX_ROUND_SPEED
                                 ? b->velocity
                                 : cVector(0, 0, 0);
    const float blast = Bounded(std::max(other->innerRadius, other->outerRadius), MAX_BLAST_RADIUS);
    const float shootable = Bounded(other->shootableRadius, MAX_SHOOTABLE);
    const float reach = round ? shootable + blast : shootable;
    const float mates = std::max(blast, round ? shot.blastRadius : 0.0f) + BODY_CLEARANCE;
    for (float t = 0; t < ahead + ROUND_STEP; t += ROUND_STEP) {
      const cVector at = b->position + velocity * std::min(t, ahead);
      if (Finite(at) && InCylinder(sweep, at, reach) && MateNear(w, self, at, mates)) return true;
    }
  }
  return false;
}

// A round is a target of its own: whether it would fly, up to where it bursts, through the line of a teammate's gun
// firing now (a teammate's round burst by a bullet at his muzzle took the teammates beside him) with the shooter or
// a teammate within its blast there.
constexpr float PATH_STEP = 1.0f;  // metres between two places of a round's path that are checked
bool CrossesTeammatesFire(const sBotWorld& w, const sPlayerSlot& self, const sShotLine& shot) {
  if (!(shot.shootable > 0) || !(shot.blastRadius > 0)) return false;
  const float flight = std::min((shot.impact - shot.from).Len(), shot.length);
  const float blast = shot.blastRadius + BODY_CLEARANCE;
  for (const sPlayerSlot* p : w.players) {
    if (!p || p == &self || !p->name[0] || p->team != self.team || !p->soldier || p->soldier->dead ||
        !p->soldier->primaryFire)
      continue;
    const cHumanControl* c = BotControl(p->soldier);
    const cWeapon* gun = c ? c->GetPrimary() : nullptr;
    cVector feet;
    if (!gun || gun->type != WEAPON_BULLET || c->GetVehicleControl() || !BotPosition(p->soldier, feet)) continue;
    // The gun's line as far as its bullets go.
    sShotLine fire;
    if (!ShotOf(w, *p->soldier, BotEye(*p->soldier, feet) + ViewDirection(*c) * GUN_REACH, fire)) continue;
    const sShotSweep fireSweep = SweepOf(fire);
    for (float d = 0; d <= flight; d += PATH_STEP) {
      const cVector at = shot.from + shot.direction * d;
      if (InCylinder(fireSweep, at, shot.shootable) && MateNear(w, self, at, blast)) return true;
    }
  }
  return false;
}
}  // namespace

bool TeammateInTheWay(const sBotWorld& w, const sPlayerSlot& self, const sShotLine& shot) {
  if (!FightingTeam(self.team)) return false;
  // The throw leaves the hand as the throwing move has it, later than now: it may come down by the thrower too.
  sShotLine atMuzzle = shot;
  atMuzzle.impact = atMuzzle.landing = shot.from;
  atMuzzle.burstCount = 0;
  const sVehicleRecord* ridden = self.soldier && self.soldier->inVehicle ? self.soldier->vehicle : nullptr;
  const sShotSweep sweep = SweepOf(shot);
  // A grenade's fuse burns from the end of the throwing move: a teammate has all that time to run into its blast.
  const float ahead = shot.thrown ? std::min(shot.fuse, MAX_FUSE) + THROW_MOVE_SECONDS
                                  : std::min(shot.fuse, RUN_AHEAD_SECONDS);
  // The widest cylinder a body is held against: the shot's own, or a round's path blast.
  const float cylinderClearance =
      HasPathBlast(shot) ? std::max(BODY_CLEARANCE, shot.blastRadius + BODY_CLEARANCE) : BODY_CLEARANCE;
  // The widest clearance a body keeps from a blast: a grenade's drift is at most MAX_DRIFT.
  const float widestBlastClearance = BODY_CLEARANCE + (shot.thrown ? MAX_DRIFT : 0.0f);
  constexpr float BODY_MIDDLE = 0.5f * (BODY_HEIGHTS[0] + BODY_HEIGHTS[2]);
  constexpr float BODY_HALF = 0.5f * (BODY_HEIGHTS[2] - BODY_HEIGHTS[0]);
  for (const sPlayerSlot* p : w.players) {
    if (!p || p == &self || !p->name[0] || p->team != self.team) continue;
    const sSoldierRecord* s = p->soldier;
    cVector feet;
    if (!s || s->dead || !BotPosition(s, feet) || !Finite(feet)) continue;
    const cPhObject* body = s->control->GetBody();
    const cVector velocity = body ? Running(body->velocity) : cVector(0, 0, 0);
    // Its way over the tick, not only its ends: a runner crossing the line is in it half way. A bullet takes a
    // tenth of a second and more to a teammate far down the line: he is where he has run by the time it gets there.
    const float flight = shot.speed > 0 ? (feet - shot.from).Len() / std::max(shot.speed, MIN_BULLET_SPEED) : 0.0f;
    // Every place checked below lies within one ball: a teammate whose ball keeps off every line of the shot by its
    // widest reach is spared the cylinder's tests at each place and moment, and one whose ball keeps off the blasts
    // too is passed over.
    const float latest = std::max(ahead, MOVE_LEAD_SECONDS + (flight > 0 ? std::min(flight, RUN_AHEAD_SECONDS) : 0.0f));
    const cVector centre = feet + velocity * (0.5f * latest) + cVector(0, BODY_MIDDLE, 0);
    const float ball = velocity.Len() * 0.5f * latest + BODY_HALF;
    const bool mayCross = MayBeInCylinder(sweep, centre, ball, cylinderClearance);
    const bool mayBlast = MayBeInBlast(shot, centre, ball, widestBlastClearance) ||
                          (shot.mayBurstAtMuzzle && MayBeInBlast(atMuzzle, centre, ball, widestBlastClearance));
    if (!mayCross && !mayBlast) continue;
    const auto meets = [&](float seconds) {
      const cVector at = feet + velocity * seconds;
      // Over a grenade's seconds a teammate turns as the fight takes him: his way drifts off the straight line.
      const float blastClearance = BODY_CLEARANCE + (shot.thrown ? std::min(seconds * DRIFT_SPEED, MAX_DRIFT) : 0.0f);
      for (const float h : BODY_HEIGHTS) {
        const cVector point = at + cVector(0, h, 0);
        if ((mayCross && (InCylinder(sweep, point, BODY_CLEARANCE) || InPathBlast(w.physics, sweep, point))) ||
            (mayBlast && (InBlast(w.physics, shot, point, blastClearance) ||
                          (shot.mayBurstAtMuzzle && InBlast(w.physics, atMuzzle, point, blastClearance)))))
          return true;
      }
      return false;
    };
    for (const float held : {0.0f, 0.5f * MOVE_LEAD_SECONDS, MOVE_LEAD_SECONDS})
      if (meets(held) || (flight > 0 && meets(held + std::min(flight, RUN_AHEAD_SECONDS)))) return true;
    for (float t = RUN_STEP; t < ahead + RUN_STEP; t += RUN_STEP)
      if (meets(std::min(t, ahead))) return true;
  }
  bool blocked = false;
  ForEachVehicle(w, [&](const sVehicleRecord& v) {
    cVector at;
    if (blocked || &v == ridden || !v.alive || !v.occupiedSeats || v.team != self.team || !VehiclePosition(v, at))
      return;
    at.y += VEHICLE_LIFT;
    blocked = InCylinder(sweep, at, VEHICLE_CLEARANCE) || InBlast(w.physics, shot, at, VEHICLE_CLEARANCE);
  });
  // A teammate's launcher round burst by a bullet passing it at his muzzle took the teammates beside him; a round
  // set off by another's blast took a teammate by the other's.
  return blocked || (!shot.thrown && (SetsOffNearTeammates(w, self, sweep) || CrossesTeammatesFire(w, self, shot)));
}

bool SafeToFire(const sBotWorld& w, const sPlayerSlot& self, const cVector& target, bool secondary) {
  sShotLine shot;
  if (!self.soldier || !ShotOf(w, *self.soldier, target, shot, secondary)) return false;
  // The trigger stays held while the view keeps within the aim's margin of its point: the bullets of the tick to
  // come may leave that much farther off the barrel's line checked now. A teammate 1.4 m beside an enemy 9 m off,
  // just outside the cylinder, took them.
  if (!shot.thrown && !(shot.blastRadius > 0))
    shot.spreadTangent = Bounded(shot.spreadTangent + AIM_MARGIN_TANGENT, MAX_SPREAD_TANGENT);
  return !TeammateInTheWay(w, self, shot);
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
  shot.impact = shot.landing = target;
  shot.thrown = true;
  shot.mayBurstAtMuzzle = true;
  shot.fuse = Bounded(fuse, MAX_FUSE);
  return !TeammateInTheWay(w, self, shot);
}

bool ClearLaunch(const sBotWorld& w, const sSoldierRecord& s, const sShotLine& shot, float reach, float seconds) {
  const cHumanControl* c = BotControl(&s);
  cVector at;
  if (!w.physics || !c || !BotPosition(&s, at) || !Finite(shot.from) || !Finite(shot.direction) ||
      shot.direction.SqrLen() < 0.5f)
    return false;
  const float length = Bounded(reach, MAX_LAUNCH_REACH);
  if (!ClearSight(w.physics, BotEye(s, at), shot.from)) return false;
  cVector start = shot.from;
  const float hit = w.physics->GetNearestPoint(start, shot.direction, length);
  if (hit >= 0 && hit <= length) return false;
  // Near the stretch: beside or behind the muzzle, or beside the line up to its end (what lies beyond is the
  // target's end's to check).
  const auto near = [&](const cVector& p, float r) {
    const float along = std::max((p - shot.from).Dotproduct(shot.direction), 0.0f);
    return Finite(p) && along <= length && (p - (shot.from + shot.direction * along)).SqrLen() <= r * r;
  };
  // Every body the round may meet: a soldier by the points up its body (its position is its feet), any other by
  // the sphere the world's pairing tests first. Its own shots pass through the shooter.
  const cPhObject* own = c->GetBody();
  const float ahead = Bounded(seconds, RUN_AHEAD_SECONDS);
  for (const cPhObject* b = w.physics->GetObjectA(); b; b = b->next) {
    if (b == own || !b->active || !b->alive || (b->id & PH_TYPE_PROJECTILE)) continue;
    const cVector velocity = Running(b->velocity);
    for (float t = 0; t < ahead + RUN_STEP; t += RUN_STEP) {
      const cVector moved = velocity * std::min(t, ahead);
      if (b->id & PH_TYPE_HUMAN) {
        for (const float h : BODY_HEIGHTS)
          if (near(b->position + moved + cVector(0, h, 0), BODY_CLEARANCE)) return false;
      } else if (near(b->position + b->boxCentreOffset + moved, Bounded(b->radius, MAX_BODY_RADIUS))) {
        return false;
      }
    }
  }
  return true;
}

bool MateNear(const sBotWorld& w, const sPlayerSlot& self, const cVector& at, float radius, bool withSelf) {
  const float r2 = radius * radius;
  for (const sPlayerSlot* p : w.players) {
    if (!p || (!withSelf && p == &self) || !p->name[0] || p->team != self.team || !p->soldier || p->soldier->dead)
      continue;
    cVector mate;
    if (BotPosition(p->soldier, mate) && (mate - at).SqrLen() <= r2) return true;
  }
  return false;
}

bool HkCallPoint(const sBotWorld& w, const sPlayerSlot& self, cVector& strike) {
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
  if (!(hit > 0 && hit <= HK_CALL_RAY)) return false;
  strike = from + direction * hit;
  return Finite(strike);
}

bool HkStrikeSpares(const sBotWorld& w, const sPlayerSlot& self) {
  if (!self.soldier || !BotControl(self.soldier)) return false;
  cVector strike;
  if (!HkCallPoint(w, self, strike)) return true;  // the game takes no call without a point: nothing to spare
  // The strike comes seconds after the call and lasts: the bot and every teammate, where their running takes them
  // over that time (drifting off it as the fight turns them), keep out of its reach.
  for (const sPlayerSlot* p : w.players) {
    if (!p || !p->name[0] || p->team != self.team || !p->soldier || p->soldier->dead) continue;
    cVector feet;
    if (!BotPosition(p->soldier, feet) || !Finite(feet)) continue;
    const cPhObject* body = p->soldier->control ? p->soldier->control->GetBody() : nullptr;
    const cVector velocity = body ? Running(body->velocity) : cVector(0, 0, 0);
    for (float t = 0; t < HK_STRIKE_SECONDS + RUN_STEP; t += RUN_STEP) {
      const float seconds = std::min(t, HK_STRIKE_SECONDS);
      const float reach = HK_STRIKE_REACH + std::min(seconds * DRIFT_SPEED, MAX_DRIFT);
      if ((feet + velocity * seconds - strike).SqrLen() <= reach * reach) return false;
    }
  }
  return true;
}
