/*
 * Moves a rigid body through a step in two halves. Integrate spends the velocity and spin left by
 * the step before, then puts gravity and drag into the force sums; ApplyForces turns those sums
 * into new velocity and empties them, so a force shows in the position one step later. Attachments
 * and joint anchors are stored in the body's own frame. Attached bodies and watchers are plain
 * pointers, which the destructor follows to cut the links.
 */
#include "physics/PhObject.h"

#include <cmath>

#include "physics/ObjectControl.h"

namespace {
const cVector kZero(0, 0, 0);
}

namespace {
u32 NextSerial() {
  static u32 last = 0;
  return ++last;
}
}  // namespace

cPhObject::cPhObject() : serial(NextSerial()) {
  id = PH_TYPE_CAR;
  for (int k = 0; k < 3; ++k) {
    axis[k] = previousAxis[k] = kZero;
    axis[k][k] = previousAxis[k][k] = 1.0f;
  }
  worldMatrix.Ident();
  for (int i = 0; i < PH_LOCATORS; ++i) locatorPoint[i] = locatorDirection[i] = kZero;
  for (auto& a : attachments) a.localPosition = a.axis[0] = a.axis[1] = a.axis[2] = kZero;
  // Inside a constructor these virtual calls run this class's versions, not a derived one's.
  ResetMotion();
  UpdateMass();
}

cPhObject::~cPhObject() {
  for (auto& a : attachments) {
    if (a.body) a.body->ClearParent();
  }
  for (auto* w : watchers) {
    if (w) *w = nullptr;
  }
  delete control;
}

// Divides by the mass and each inertia component, so none may be zero. Calling it also wipes the
// damage.
void cPhObject::UpdateMass() {
  inverseMass = 1.0f / mass;
  inverseInertia.Set(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);
  damage = 0;
}

void cPhObject::ResetMotion() {
  for (int k = 0; k < 3; ++k) {
    axis[k] = kZero;
    axis[k][k] = 1.0f;
  }
  velocity = angularVelocity = positionCorrection = kZero;
  frameIndex = 0;
  force = contactForce = torque = contactTorque = kZero;
  contactCount = 0;
}

void cPhObject::ScalePoints(const cVector* s) {
  for (auto& p : localPoints) p = p * *s;
}

void cPhObject::Integrate(float dt) {
  previousPosition = position;
  const float s = velocity.SqrLen();
  // The speed is squared, so below 1e-5 the body counts as stopped; gravity still acts on it and
  // can start it again.
  const bool stopped = s <= 1e-10f;
  if (stopped) {
    velocity = kZero;
  } else if (s > PH_MAX_SPEED * PH_MAX_SPEED) {
    velocity *= PH_MAX_SPEED / std::sqrt(s);
  }
  position += velocity * dt;

  for (int k = 0; k < 3; ++k) previousAxis[k] = axis[k];
  float L = angularVelocity.Len();
  if (L <= 1e-5f) {
    angularVelocity = kZero;
  } else {
    const cVector u = angularVelocity * (1.0f / L);
    if (L > PH_MAX_SPIN) {
      angularVelocity *= PH_MAX_SPIN / L;
      L = PH_MAX_SPIN;
    }
    const float theta = -dt * L;
    const float c = std::cos(theta) - 1.0f;
    const float sn = std::sin(theta);
    // Only p, the part of the axis perpendicular to u, turns; the part along u stays.
    for (auto& a : axis) {
      const cVector p = a - u * a.Dotproduct(u);
      a = a + p * c + (u % p) * sn;
    }
  }
  // Carried whether or not this body turns: a car driving straight takes what sticks to it along.
  CarryAttachments();
  UpdateWorldPoints();

  cVector g = gravity * mass;
  // Dt 0.01, spin 10 and drag 0.6 give 1 - 0.6 = 0.4, raised to 0.5: without that floor a fast
  // spin could reverse.
  float k = 1.0f - dt * angularVelocity.SqrLen() * rotationalDrag;
  if (k < 0.5f) k = 0.5f;
  if (k > 1.0f) k = 1.0f;
  angularVelocity *= k;
  if (!stopped) {
    const float D = std::fabs(velocity.Dotproduct(axis[0])) * axisDrag[0] +
                    std::fabs(velocity.Dotproduct(axis[1])) * axisDrag[1] +
                    std::fabs(velocity.Dotproduct(axis[2])) * axisDrag[2];
    g -= velocity * (dt * rotationalDrag * D);
  }
  AddForceAtOffset(kZero, g);
  boxCentreOffset = LocalToWorldDir(localBoxCentre);
  facesUpToDate = false;
}

void cPhObject::CarryAttachments() {
  if (!attachedCount) return;
  for (auto& slot : attachments) {
    if (!slot.body) continue;
    slot.body->position = LocalToWorld(slot.localPosition);
    for (int k = 0; k < 3; ++k) slot.body->axis[k] = LocalToWorldDir(slot.axis[k]);
  }
}

void cPhObject::UpdateWorldPoints() {
  // Swapping keeps the last step's points without a copy; a second call in the same step would
  // lose them.
  std::swap(worldPoints, previousWorldPoints);
  for (int i = 0; i < pointCount; ++i) worldPoints[i] = position + LocalToWorldDir(localPoints[i] - weightPoint);
  boxCentre = LocalToWorld(localBoxCentre);
}

void cPhObject::ApplyForces(float dt) {
  // Contacts count by their average: pushes of 100 and 300 add 200, however many points touch.
  if (contactCount != 0) {
    force += contactForce / contactCount;
    torque += contactTorque / contactCount;
  }
  velocity += force * (dt * inverseMass);
  cVector T = torque * dt;
  // Scales T along each body axis: with inertia 10, a part of 5 becomes 5 - 0.9 * 5 = 0.5. This
  // needs perpendicular unit axes.
  for (int k = 0; k < 3; ++k) T += axis[k] * ((inverseInertia[k] - 1.0f) * T.Dotproduct(axis[k]));
  angularVelocity += T;
  position += positionCorrection;
  force = contactForce = torque = contactTorque = positionCorrection = kZero;
  contactCount = 0;
}

void cPhObject::AddForceAtPoint(float x, float y, float z, const cVector* f) {
  force += *f;
  torque += *f % (cVector(x, y, z) - position);
}

void cPhObject::AddForceAtOffset(const cVector& r, const cVector& f) {
  force += f;
  torque += f % r;
}

void cPhObject::AddContactForce(float x, float y, float z, const cVector& f) {
  contactForce += f;
  contactTorque += f % (cVector(x, y, z) - position);
  contactCount += 1.0f;
}

void cPhObject::UpdateGraphics() {
  if (graphicsTarget) *graphicsTarget = *GetMatrix();
}

cMatrix* cPhObject::GetMatrix() {
  worldMatrix.Ident();
  for (int k = 0; k < 3; ++k) worldMatrix.SetRow(k, axis[k] * graphicsScale[k]);
  // The position is that of the weight point, so the model's origin lies back from it.
  worldMatrix.SetTranslate(position - LocalToWorldDir(weightPoint));
  return &worldMatrix;
}

void cPhObject::Damage(float amount, float factor, u32 attacker, bool absolute, const cVector* point,
                       const cVector* direction) {
  // A negative maximum makes the body immune, and shuts out healing too.
  if (maxDamage < 0) return;
  if (amount <= 0) {
    damage += amount;
    if (damage < 0) damage = 0;
    return;
  }
  if (!absolute) {
    amount -= damageThreshold;
    if (amount <= 0) return;
  }
  const float dealt = amount * factor;
  // Taken before the damage is added, so the blow that reaches the maximum is recorded and later
  // ones are not: with 100, a hit of 20 at 90 is kept, the next only adds up.
  const bool record = damage < maxDamage;
  damage += dealt;
  if (!record) return;
  lastHitFlag = 1;
  lastHitPoint = point ? *point : kZero;
  lastHitDirection = direction ? *direction : kZero;
  lastHitAmount = dealt;
  lastHitAttacker = lastAttacker = attacker;
}

// Stores where the body stands now; its parent is left for the caller to set.
bool cPhObject::Attach(cPhObject* body) {
  for (auto& slot : attachments) {
    if (slot.body && slot.body != body) continue;
    if (!slot.body) ++attachedCount;
    slot.body = body;
    slot.localPosition = WorldToLocal(body->position);
    for (int k = 0; k < 3; ++k) slot.axis[k] = WorldToLocalDir(body->axis[k]);
    return true;
  }
  return false;
}

void cPhObject::Detach(cPhObject* body) {
  for (auto& slot : attachments) {
    // A null body would match the empty slots and spoil the count.
    if (!body || slot.body != body) continue;
    slot.body = nullptr;
    --attachedCount;
  }
  if (body) body->ClearParent();
}

void cPhObject::DetachAll(cPhObject* body) {
  for (auto& slot : attachments) slot.body = nullptr;
  attachedCount = 0;
  if (body) body->ClearParent();
}

// The address must stay valid until it is removed, because the destructor writes null through it.
bool cPhObject::AddWatcher(cPhObject** address) {
  for (auto*& w : watchers) {
    if (w && w != address) continue;
    w = address;
    *address = this;
    return true;
  }
  return false;
}

void cPhObject::RemoveWatcher(cPhObject** address) {
  // Every slot is searched, as AddWatcher may take a free one ahead of a slot already holding the
  // address.
  for (auto*& w : watchers) {
    if (w == address) w = nullptr;
  }
  *address = nullptr;
}

void cPhObject::SetJoint(cPhObject* partner, const cVector& ownAnchor, const cVector& partnerAnchor) {
  jointPartner = partner;
  jointAnchor = WorldToLocal(ownAnchor);
  if (partner) jointPartnerAnchor = partner->WorldToLocal(partnerAnchor);
  jointSeparation = jointVelocity = kZero;
}

void cPhObject::SetControl(cObjectControl* c) {
  // The body owns its control and deletes the old one first, so c must not be the one it already
  // holds.
  delete control;
  control = c;
  if (control) control->Set(this);
}
