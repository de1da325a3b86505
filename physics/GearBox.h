// The car's gearbox: up to 14 forward gears and a reverse gear, a final drive with a low-range halver, the clutch
// that carries torque between the engine and the drivetrain, timed gear changes and automatic shifting.
#pragma once
#include "physics/PhBase.h"

class cEngine;

constexpr int GEARBOX_MAX_FORWARD = 14;
constexpr int GEARBOX_RATIOS = GEARBOX_MAX_FORWARD + 1;  // the reverse ratio follows the forward ones
constexpr float GEARBOX_HALVER = 2.5f;

class cGearBox : public cPhBase {
 public:
  // Reads the "gearboxdata" block; false (logged) when the file can't be read.
  bool LoadFromTxt(const char* file);
  int SetGear(int g);
  int GetGear() const { return gear; }
  void ShiftGear(int g) { requested = g; }
  void ShiftGearUp(bool byRequest);
  void ShiftGearDown(bool byRequest);
  float GetGearRatio(int g) const;
  float GetMaxRatio() const;
  void SetTorque(float t) { clutchTorque = t; }
  float GetTorque() const { return gear == 0 ? 0 : clutchTorque * totalRatio; }
  void SetAv(float wheelOmega) { wheelSpeed = gear == 0 ? 0 : wheelOmega * totalRatio; }
  float GetAv() const { return wheelSpeed; }
  float GetOutAv() const { return engineSpeed * invTotalRatio; }
  void SetTeta(float drivetrainTeta) { reflectedTeta = invTotalRatio * invTotalRatio * drivetrainTeta; }
  void SetHalver(bool on);
  void ChangeFinalRatio(float f);
  void Update(float dt, cEngine& engine);

  u8 mode = 1;  // 0: shifts by itself
  s32 gear = 0;  // 0 neutral, -1 reverse
  s32 count = 0;
  s32 reverse = 0;
  s32 requested = 0;
  float shiftTimer = 0;
  float ratios[GEARBOX_RATIOS] = {};
  float finalDrive = 0, baseFinalDrive = 0;
  float invTotalRatio = 0, totalRatio = 0;
  float wheelSpeed = 0, engineSpeed = 0;
  float clutchTorque = 0;
  float clutchCapacity = 0;
  float shiftTime = 1;
  float upshift = 0, downshift = 0;
  float reflectedTeta = 0;
  float drivetrainTeta = 0;
  float clutchFactor = 1;

 private:
  void UpdateRatios();
  bool ReadGears(class cDataBlock& block);
};
