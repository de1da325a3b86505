/*
 * Shares drive torque between two sides and adds a torque that pulls their speeds together. Update
 * has to come first in a step, as it clears the torque sums; AddTorque then gathers the drive and
 * Distribute hands it to the wheels. The axle links have to be updated before their centre link,
 * which reads their speed and inertia and adds its locking torque to sums that an axle Update
 * would clear.
 */
#include "physics/DriveLink.h"

#include <cmath>

#include "physics/PhWheel.h"

// With an allowance of 1, a difference of 3 counts as 4 and a difference of -3 as -4. A NaN
// difference fails the negated test and gives 0.
float LockTorque(float difference, float allowance, float teta, float dt, float lockFactor) {
  if (!(std::fabs(difference) > allowance) || dt <= 0) return 0;
  const float widened = difference >= 0 ? difference + allowance : difference - allowance;
  return widened * teta / dt * 0.5f * lockFactor;
}

void sAxleLink::Init(cPhWheel* a, cPhWheel* b, float lock) {
  wheelA = a;
  wheelB = b;
  lockFactor = lock;
  lockTorque = driveTorque = 0;
}

void sAxleLink::Update(float dt) {
  lockTorque = driveTorque = 0;
  const float teta = wheelA->tyre.teta;
  lockTorque = LockTorque(wheelA->spin - wheelB->spin, allowance, teta, dt, lockFactor);
  inertia = 2 * teta;
  speed = (wheelA->spin + wheelB->spin) * 0.5f;
}

void sAxleLink::Distribute(float) {
  const float sum = wheelA->load + wheelB->load;
  // The drive goes to the wheel with less grip, as an open differential does.
  const float f = sum != 0 ? wheelB->load / sum : 0.5f;
  // Loads of 3000 on A and 1000 on B give A a quarter of the drive. The locking torque is positive
  // when A spins faster, so it slows A and speeds up B.
  wheelA->driveTorque = f * driveTorque - lockTorque;
  wheelB->driveTorque = (1 - f) * driveTorque + lockTorque;
}

void sCentreLink::Init(sAxleLink* a, sAxleLink* b, float lock) {
  linkA = a;
  linkB = b;
  lockFactor = lock;
  lockTorque = driveTorque = 0;
  splitA = splitB = 0.5f;
}

void sCentreLink::Update(float dt) {
  lockTorque = driveTorque = 0;
  const float x = LockTorque(linkA->speed - linkB->speed, allowance, linkA->inertia, dt, lockFactor);
  if (x != 0) {
    linkA->AddTorque(-x);
    linkB->AddTorque(x);
  }
  inertia = 2 * linkA->inertia;
  if (splitA + splitB > 0) speed = (linkA->speed * splitA + linkB->speed * splitB) / (splitA + splitB);
}

void sCentreLink::AddTorque(float t) {
  driveTorque += t;
  linkA->AddTorque(t * splitA);
  linkB->AddTorque(t * splitB);
}
