// The control of the FK character: driven like a soldier, but its turns tilt the machine, its jump key asks it to
// climb or descend, every surface is walkable for it, its inputs fade out on their own, and it fires along the
// banked and wobbling axes its model shows.
#pragma once
#include "physics/HumanControl.h"

class cPhFK;

class cFKControl : public cHumanControl {
 public:
  cFKControl() = default;
  using cHumanControl::StartShootPrimary;
  WeaponStates StartShootPrimary() override;
  void PostEvent(float dt) override;
  void UpdateMotion(float dt) override;
  void Turn(float yaw, float pitch) override;
  // True asks it to climb (and returns false), false to descend (and returns true).
  bool Jump(bool up) override;
  float* GetHeightAboveGround();
  cPhFK* GetFK() const;
  // The muzzle's place and firing direction along the machine's axes as they are drawn (its turns tilt them); false
  // without a body or a finite line. Kept here so that the bot plug-in need not build against the body's headers.
  bool MuzzleLine(cVector& from, cVector& direction) const;
};
