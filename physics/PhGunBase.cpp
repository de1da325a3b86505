#include "physics/PhGunBase.h"

#include "physics/CarControl.h"

namespace {
// The body the gun base stands for: an upright ellipsoid, 2 m high, with its centre half a metre ahead.
const cVector kGunBaseExtents(1.0f, 2.0f, 1.0f);
}  // namespace

cPhGunBase::cPhGunBase(u32 flags) : cPhCar(flags) {
  id = (flags & ~PH_TYPE_MASK) | PH_TYPE_GUNBASE;
  collideMask = 0;
  velocity.Set(0, 0, 0);
  damage = 0;
}

void cPhGunBase::ResetMotion() {
  cCarControl* control = Control();
  if (!control) return;
  for (cWeapon* weapon : {control->GetPrimary(), control->GetSecondary()}) {
    if (weapon) weapon->Reload(0);
  }
}

void cPhGunBase::Place(const cVector* where, const cVector* direction) {
  ResetMotion();
  position = *where;
  axis[2] = ~*direction;
  axis[1] = ~(cVector(0, 1, 0) - axis[2] * axis[2].y);
  axis[0] = axis[1] % axis[2];
  Integrate(0);
}

void cPhGunBase::Integrate(float dt) {
  boxSize = kGunBaseExtents;
  boxCentre = position + cVector(0, kGunBaseExtents.y * 0.5f, 0) + axis[2] * (kGunBaseExtents.z * 0.5f);
}

void cPhGunBase::ApplyForces(float dt) {
  if (cCarControl* control = Control()) control->PostEvent(dt);
}
