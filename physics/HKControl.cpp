/*
 * Hands orders and questions on to the HK body, and without a body does nothing or answers false,
 * or -1 for the owner. GetHK casts without a check, so the body has to be a cPhHK.
 */
#include "physics/HKControl.h"

#include "physics/PhHK.h"

cPhHK* cHKControl::GetHK() const { return static_cast<cPhHK*>(body); }

bool cHKControl::SetActive(bool active) {
  if (cPhHK* hk = GetHK()) {
    if (active) {
      hk->Revive();
    } else {
      hk->Kill();
    }
  }
  return active;
}

void cHKControl::SetTarget(const cVector& destination, bool attack, unsigned long owner) {
  if (cPhHK* hk = GetHK()) hk->SetTarget(destination, attack, s32(owner));
}

bool cHKControl::IsTargetReached() const {
  const cPhHK* hk = GetHK();
  if (!hk) return false;
  const float dx = hk->position.x - hk->destination.x;
  const float dz = hk->position.z - hk->destination.z;
  return dx * dx + dz * dz < 100.0f;
}

bool cHKControl::UpdateNetHK(cNetBuffer& buffer) { return GetHK() && GetHK()->UnpackState(&buffer); }

s32 cHKControl::GetOwner() const { return GetHK() ? GetHK()->GetOwner() : -1; }

void cHKControl::SetOwner(unsigned long owner) {
  // An owner of -1 arrives as a huge unsigned value, and the cast turns it back into -1.
  if (cPhHK* hk = GetHK()) hk->SetOwner(s32(owner));
}
