#include "physics/PhGunBase.h"

#include "kernel/FileInfo.h"
#include "kernel/Log.h"
#include "physics/CarControl.h"

namespace {
// A block without points stands for an upright body 2 m high with its centre half a metre ahead.
const cVector kGunBaseExtents(1.0f, 2.0f, 1.0f);
}  // namespace

cPhGunBase::cPhGunBase(u32 flags) : cPhCar(flags) {
  id = (flags & ~PH_TYPE_MASK) | PH_TYPE_GUNBASE;
  Anchor();
  damage = 0;
}

void cPhGunBase::Anchor() {
  collideMask = GUNBASE_COLLIDE_MASK;
  mass = 0;
  inverseMass = 0;
  inverseInertia.Set(0, 0, 0);
  velocity.Set(0, 0, 0);
  angularVelocity.Set(0, 0, 0);
}

int cPhGunBase::CollideWithObject(cPhObject* other) {
  if (!other || !(other->id & GUNBASE_COLLIDE_MASK)) return 0;
  return other->CollideWithObject(this);
}

bool cPhGunBase::Serialize(cFileInfo* stream) {
  const bool reading = !stream->IsWriting();
  if (reading && wheels) FatalError("Dupla tolt\xe9s !!!");
  float count = wheelCount;
  if (!SerializeBlock(stream, count)) return false;
  if (reading && !CreateWheels(int(count))) FatalError("Elfogyott a memoria ?!");
  // What cars and soldiers meet is the box of the body's own points, the body the model draws.
  if (reading && pointCount) UpdateRadius();
  return true;
}

bool cPhGunBase::CreateWheels(int count) {
  cPhCar::CreateWheels(count);
  return WheelCount() == count;
}

void cPhGunBase::ResetMotion() {
  // The meter is the control's boost record {remaining, boost time}: Reset adds one to it, held in range, and
  // reloads the primary and secondary weapons.
  if (cCarControl* control = Control()) control->Reset();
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
  velocity.Set(0, 0, 0);
  angularVelocity.Set(0, 0, 0);
  // It has not travelled: a sweep of a body against it moves only that body.
  previousPosition = position;
  // The body's points where it stands: what cars and soldiers meet.
  if (worldPoints && previousWorldPoints) UpdateWorldPoints();
  facesUpToDate = false;
  if (pointCount) {
    boxCentreOffset = LocalToWorldDir(localBoxCentre);
  } else {
    boxSize = kGunBaseExtents;
    boxCentreOffset = cVector(0, kGunBaseExtents.y * 0.5f, 0) + axis[2] * (kGunBaseExtents.z * 0.5f);
    // Its sphere holds the whole box, so that a body reaching the box is paired with it.
    radius = kGunBaseExtents.Len() * 0.5f;
  }
  boxCentre = position + boxCentreOffset;
}

void cPhGunBase::ApplyForces(float dt) {
  if (cCarControl* control = Control()) control->PostEvent(dt);
}
