// The car body: a rigid body with wheels, an engine, a gearbox and the drivetrain links between them.
#pragma once
#include "kernel/Function.h"
#include "physics/Engine.h"
#include "physics/GearBox.h"
#include "physics/PhObject.h"

class cPhWheel;

constexpr int CAR_MAX_WHEELS = 10;

class cPhCar : public cPhObject {
 public:
  cPhCar() = default;
  ~cPhCar() override;
  // Builds count wheels bound to this car (any earlier ones are freed).
  void CreateWheels(int count);
  int WheelCount() const { return wheels ? int(wheelCount) : 0; }
  // Null for an absent wheel.
  cPhWheel* Wheel(int i) const;
  // The mean ground speed of the rear wheels; a missing wheel counts as standing.
  float GetSpeedLength() override;

  cEngine carEngine;  // the base's engine is the physics world
  cGearBox gearbox;
  float wheelCount = 0;
  cPhWheel* wheels = nullptr;
  // The steering value the car control sets each step (-1..1).
  float steering = 0;
  // The extra steering angle of the outer wheels by |steering| ("steerAssym").
  cFunction steerAssym;
};
