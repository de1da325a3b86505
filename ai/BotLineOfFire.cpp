#include "ai/BotLineOfFire.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotDriving.h"
#include "physics/CarControl.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/Weapon.h"

namespace {
constexpr float BODY_HEIGHTS[] = {0.3f, 0.9f, 1.6f};  // points up a standing body; a seated one is lower, so covered
constexpr float VEHICLE_LIFT = 0.5f;
constexpr float MAX_SPREAD_TANGENT = 1.0f;
constexpr float MAX_SPEED = 40.0f;    // m/s: a body's velocity beyond this is no running
constexpr float SPREAD_SHARE = 0.5f;  // a shot leaves at most half the weapon's throw tangent (times the accuracy) off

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

// Weapon values come from files: held to what a shot can mean.
float Bounded(float v, float top) { return std::isfinite(v) ? std::clamp(v, 0.0f, top) : 0.0f; }

bool BlastWeapon(int type) { return type == WEAPON_MISSILE || type == WEAPON_HOMING_MISSILE || type == WEAPON_GRANADE; }

// Whether `p` lies within the shot's cylinder: in front of the muzzle, within the clearance and the spread at its
// distance along the line (held to the target's distance, so that a body just behind the target counts).
bool InCylinder(const sShotLine& shot, const cVector& p, float clearance) {
  const float along = (p - shot.from).Dotproduct(shot.direction);
  if (!(along > 0)) return false;
  const float t = std::min(along, shot.length);
  const float reach = clearance + t * shot.spreadTangent;
  return (p - (shot.from + shot.direction * t)).SqrLen() <= reach * reach;
}

bool InBlast(const sShotLine& shot, const cVector& p, float clearance) {
  if (!(shot.blastRadius > 0)) return false;
  const float reach = shot.blastRadius + clearance;
  return (p - shot.impact).SqrLen() <= reach * reach;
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
  if (!Finite(out.direction) || out.direction.SqrLen() < 0.5f) return false;
  out.length = (target - out.from).Len();
  if (!std::isfinite(out.length)) return false;
  const float accuracy = c->GetAccuracy();
  out.spreadTangent = Bounded(SPREAD_SHARE * weapon->throwTangent * accuracy, MAX_SPREAD_TANGENT);
  out.blastRadius = BlastWeapon(weapon->type) ? Bounded(weapon->range[1], MAX_BLAST_RADIUS) : 0.0f;
  out.impact = target;
  // A thrown grenade arcs over what stands in the straight line; a missile stops at the first wall.
  if (out.blastRadius > 0 && weapon->type != WEAPON_GRANADE && w.physics && out.length > 0) {
    cVector start = out.from;
    const float hit = w.physics->GetNearestPoint(start, out.direction, out.length);
    if (hit >= 0 && hit < out.length) out.impact = out.from + out.direction * hit;
  }
  return true;
}

bool TeammateInTheWay(const sBotWorld& w, const sPlayerSlot& self, const sShotLine& shot) {
  if (!FightingTeam(self.team)) return false;
  const sVehicleRecord* ridden = self.soldier && self.soldier->inVehicle ? self.soldier->vehicle : nullptr;
  for (const sPlayerSlot* p : w.players) {
    if (!p || p == &self || !p->name[0] || p->team != self.team) continue;
    const sSoldierRecord* s = p->soldier;
    cVector feet;
    if (!s || s->dead || !BotPosition(s, feet) || !Finite(feet)) continue;
    const cPhObject* body = s->control->GetBody();
    const cVector lead = body && Finite(body->velocity) && body->velocity.SqrLen() < MAX_SPEED * MAX_SPEED
                             ? body->velocity * MOVE_LEAD_SECONDS
                             : cVector(0, 0, 0);
    for (const cVector& at : {feet, feet + lead})
      for (const float h : BODY_HEIGHTS) {
        const cVector point = at + cVector(0, h, 0);
        if (InCylinder(shot, point, BODY_CLEARANCE) || InBlast(shot, point, BODY_CLEARANCE)) return true;
      }
  }
  bool blocked = false;
  ForEachVehicle(w, [&](const sVehicleRecord& v) {
    cVector at;
    if (blocked || &v == ridden || !v.alive || !v.occupiedSeats || v.team != self.team || !VehiclePosition(v, at))
      return;
    at.y += VEHICLE_LIFT;
    blocked = InCylinder(shot, at, VEHICLE_CLEARANCE) || InBlast(shot, at, VEHICLE_CLEARANCE);
  });
  return blocked;
}
