// A missile: a thrown projectile that drops briefly after the launch, climbs, then flies level, thrusting along its
// launch direction up to 150 m/s and damping its sideways drift. Its model follows the flight direction.
#pragma once
#include "physics/PhThrown.h"

constexpr float MISSILE_LATERAL_DAMPING = 55.0f;

class cPhMissile : public cPhThrown {
 public:
  // The missile's own set-up, after the thrown one.
  void SetUpMissile();
  void Integrate(float dt) override;
  void UpdateGraphics() override;

  float flightTime = 0;
  float lateralDamping = MISSILE_LATERAL_DAMPING;
};
