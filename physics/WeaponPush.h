// How hard a weapon's hit pushes the body it meets.
#pragma once
#include "physics/PhProjectile.h"

// A hit pushes with a force of its damage times PROJECTILE_FORCE for one step. The body's mass is not in it, and
// against a car that was over 25 m/s from one rifle round: a burst in one frame threw a car off the level. A body
// that adds up its forces takes at most this change of speed (m/s) from one hit; a blast, which pushes at every
// step of its BLAST_TIME, at most its share of it per step. A soldier only keeps the force for its ragdoll and
// takes it whole.
constexpr float WEAPON_PUSH_SPEED = 2.0f;

// A bullet carries next to nothing of a blast's push: a rifle round's momentum moves a 1400 kg car by millimetres a
// second. At the blast's bound a burst of rounds threw a car backwards at up to 18 m/s against full throttle, into
// its own side's soldiers, and each round off the car's centre also set it spinning by up to several rad/s. So a
// round changes a body's speed (m/s) and its turn (rad/s) by at most these: a burst shakes a car, it does not move it.
constexpr float BULLET_PUSH_SPEED = 0.05f;
constexpr float BULLET_PUSH_SPIN = 0.05f;

// The force, shortened so that one step of it changes the body's speed by at most `speed`.
inline cVector WeaponPush(const cPhObject& body, const cVector& force, float speed = WEAPON_PUSH_SPEED) {
  if (IsSoldierBody(body.id)) return force;
  const float gain = force.Len() * PH_STEP * body.inverseMass;
  return gain > speed ? force * (speed / gain) : force;
}

// The point to push `force` at in place of `at`, drawn in towards the body's centre so that one step of it turns the
// body by at most `spin` (as the body's step turns it: the torque per axis through its inverse inertia).
inline cVector WeaponPushPoint(const cPhObject& body, const cVector& force, const cVector& at, float spin) {
  if (IsSoldierBody(body.id)) return at;
  const cVector lever = at - body.position;
  const cVector torque = (force % lever) * PH_STEP;
  const float turn = cVector(torque.Dotproduct(body.axis[0]) * body.inverseInertia[0],
                             torque.Dotproduct(body.axis[1]) * body.inverseInertia[1],
                             torque.Dotproduct(body.axis[2]) * body.inverseInertia[2])
                         .Len();
  return turn > spin ? body.position + lever * (spin / turn) : at;
}
