// The FK character: a hovering machine built on the soldier body. It floats at its height above the ground, climbs
// and descends on request, banks and tilts with its accelerations and wobbles slightly; the wobble reaches only the
// axes it is drawn and fires from, never its state. It keeps the soldier's shape, level contacts and record.
#pragma once
#include "physics/PhHuman.h"

class cFKControl;

constexpr float FK_MIN_HEIGHT = 1.5f;
constexpr float FK_MAX_HEIGHT = 115.0f;

class cPhFK : public cPhHuman {
 public:
  explicit cPhFK(u32 flags);

  void Place(const cVector* position_, const cVector* direction) override;
  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  int CollideWithObject(cPhObject* other) override;
  // Yaw, then roll about X and pitch about Z.
  void UpdateOrientation() override;

  cFKControl* FK() const;

  // The banked and wobbling axes: the model's and the weapons'.
  cVector displayAxis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float climbRequest = 0, descendRequest = 0;  // 0 to 1, fading
  float heightAboveGround = 2.0f;
  cVector previousVelocity{0, 0, 0};
  float roll = 0, rollRate = 0;
  float pitchRate = 0;  // the pitch is the control's
  float pitchKick = 250, pitchDamping = 250, rollKick = 250, rollDamping = 50;
  float wobbleClock = 0;

 protected:
  // Holds the body at its height (simulated here only), banks, tilts and wobbles it, and runs its control.
  void Hover(float dt);
};

// An FK simulated on another machine: it follows the received state and banks from the received velocity.
class cPhFKRemote : public cPhFK {
 public:
  explicit cPhFKRemote(u32 flags) : cPhFK(flags) {}
  void Integrate(float dt) override;
};
