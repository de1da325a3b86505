// The drivetrain links: a differential between the two wheels of an axle, and a centre differential between two
// axle links. Each passes the drive torque on, adds a locking torque once the speeds across it differ by more than
// its allowance, and feeds the speed and inertia of its side back towards the gearbox.
#pragma once

class cPhWheel;

struct sAxleLink {
  void Init(cPhWheel* a, cPhWheel* b, float lock);
  void Update(float dt);
  void AddTorque(float t) { driveTorque += t; }
  void Distribute(float dt);

  cPhWheel* wheelA = nullptr;
  cPhWheel* wheelB = nullptr;
  float inertia = 0;
  float speed = 0;
  float lockTorque = 0;
  float driveTorque = 0;
  float lockFactor = 0;
  float allowance = 0;
};

struct sCentreLink {
  void Init(sAxleLink* a, sAxleLink* b, float lock);
  void Update(float dt);
  void AddTorque(float t);
  void Distribute(float dt) {}

  sAxleLink* linkA = nullptr;
  sAxleLink* linkB = nullptr;
  float inertia = 0;
  float speed = 0;
  float lockTorque = 0;
  float driveTorque = 0;
  float splitA = 0.5f, splitB = 0.5f;
  float lockFactor = 0;
  float allowance = 0;
};

// The torque that pulls two sides together once their speed difference passes the allowance: from the whole
// difference plus the allowance, not from the excess alone.
float LockTorque(float difference, float allowance, float teta, float dt, float lockFactor);
