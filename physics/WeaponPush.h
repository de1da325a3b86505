// How hard a weapon's hit pushes the body it meets.
#pragma once
#include "physics/PhProjectile.h"

// A hit pushes with a force of its damage times PROJECTILE_FORCE for one step. The body's mass is not in it, and
// against a car that was over 25 m/s from one rifle round: a burst in one frame threw a car off the level. A body
// that adds up its forces takes at most this change of speed (m/s) from one hit; a blast, which pushes at every
// step of its BLAST_TIME, at most its share of it per step. A soldier only keeps the force for its ragdoll and
// takes it whole.
constexpr float WEAPON_PUSH_SPEED = 2.0f;

// The force, shortened so that one step of it changes the body's speed by at most `speed`.
inline cVector WeaponPush(const cPhObject& body, const cVector& force, float speed = WEAPON_PUSH_SPEED) {
  if (IsSoldierBody(body.id)) return force;
  const float gain = force.Len() * PH_STEP * body.inverseMass;
  return gain > speed ? force * (speed / gain) : force;
}
