// The car body: a rigid body with wheels, an engine, a gearbox and the drivetrain links between them.
#pragma once
#include "kernel/Function.h"
#include "physics/PhObject.h"

class cPhCar : public cPhObject {
 public:
  // The steering value the car control sets each step (-1..1).
  float steering = 0;
  // The extra steering angle of the outer wheels by |steering| ("steerAssym").
  cFunction steerAssym;
};
