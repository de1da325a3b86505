// The car's engine: a torque curve and an engine-braking curve over its speed, a throttle-driven target speed,
// stalling, temperature and heat damage, fuel, and the boost factors of the car's nitro. Speeds are in rad/s.
#pragma once
#include "kernel/Function.h"
#include "physics/PhBase.h"

constexpr float RPM_TO_OMEGA = 0.10471976f;

class cEngine : public cPhBase {
 public:
  // The curves' ranges follow the default limits until a file sets others.
  cEngine() { ApplyCurveRanges(); }
  // Reads the "enginedata" block; false (logged) when the file can't be read.
  bool LoadFromText(const char* file);
  void ApplyCurveRanges();
  void Start();
  void Stop();
  bool IsRunning() const { return running != 0; }
  float GetRPM() const;
  float GetMaxRPM() const;
  float GetOmega() const { return omega; }
  void SetThrottle(float t);
  // Sets the speed the clutch left the engine at; returns the clutch factor (below 1 while a closed clutch drags
  // the engine under its idle speed).
  float SetOmega(float newOmega, bool clutchClosed);
  float GetTorque();
  void Update(float dt, float forwardSpeed);
  void AddFuel(float amount) { refuel = amount; }
  void SetBoost(float speedFactor, float torqueFactor);
  // The speed and torque limits with the boost applied: the torque curve's range.
  float BoostedMaxOmega() const { return torqueFv.xMax; }
  float BoostedMaxTorque() const { return torqueFv.yMax; }

  float omega = 0;
  float maxOmega = 523.59875f;
  float torque = 0;
  float maxTorque = 200;
  float teta = 0, invTeta = 0;
  float load = 0;
  float temperature = 0;
  double heat = 0;
  double fuel = -1;  // -1: unlimited
  double refuel = 0;
  float damage = 0;  // -1: immune to heat damage
  cFunction torqueFv;
  cFunction torqueFvRev;
  float target = 0;
  float idle = 0;
  float minTarget = 0;
  u8 running = 0;
  float throttle = 0;

 private:
  char torqueName[FUNCTION_NAME_SIZE] = {};
  char torqueRevName[FUNCTION_NAME_SIZE] = {};
};
