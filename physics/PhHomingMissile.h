// A missile that turns its launch direction towards a target, at most 10 rad/s. The target is a watched pointer:
// a body that refuses the watch (all its watches taken) leaves the missile unguided, and a deleted target leaves it
// flying straight on.
#pragma once
#include "physics/PhMissile.h"

constexpr float HOMING_TURN_RATE = 10.0f;

class cPhHomingMissile : public cPhMissile {
 public:
  ~cPhHomingMissile() override;
  void SetUpHoming();
  void SetTarget(cPhObject* body);
  cPhObject* GetTarget() const { return target; }
  void Integrate(float dt) override;
  int CollideWithObject(cPhObject* other) override;

  float turnRate = HOMING_TURN_RATE;

 private:
  cPhObject* target = nullptr;
};
