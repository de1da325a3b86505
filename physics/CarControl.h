// The control of a car: turns the driver's keys and steering input into smoothed throttle, brake, handbrake and
// steering through eight control curves, runs the driving aids (anti-lock brakes, traction control, jet steering,
// nitro), starts and stops the engine, shifts gears, and keeps the eight seats.
#pragma once
#include "kernel/Function.h"
#include "physics/CarSeats.h"
#include "physics/ObjectControl.h"

class cEngine;
class cGearBox;
class cNetBuffer;
class cPhCar;
class cPhWheel;

enum CarCurves {
  CAR_STEER_ANGLE,
  CAR_STEER_SPEED,
  CAR_STEER_LIMIT,
  CAR_STEER_RETURN,
  CAR_BRAKE_SPEED,
  CAR_THROTTLE_KEY,
  CAR_BRAKE_KEY,
  CAR_HANDBRAKE_KEY,
  CAR_CURVES
};

struct sNitro {
  float remaining = 0, boostTime = 0;
  u8 active = 0;
  float rpm = 1, torque = 1, weight = 0;
};
struct sJetSteer {
  float weight = 0, torque = 0;
};
struct sDrivingAid {
  s32 mode = 0;
  float a = 0, b = 0, c = 0;
};

class cCarControl : public cObjectControl {
 public:
  // Loads the eight control curves: a missing one is fatal.
  cCarControl();
  ~cCarControl() override;
  void Set(cGearBox* gearbox_, cEngine* engine_, cPhCar* car_);
  void ReloadFunctions();
  void AddOption(const char* key, cFileParser* parser) override;
  void PostEvent(float dt) override;
  // True revives the car, false explodes it.
  bool SetActive(bool active) override { return SetActive(active, true); }
  // Active switches the body on and revives it; inactive explodes it when asked, else only switches it off.
  bool SetActive(bool active, bool explode);
  // Kills made with a car are credited to its driver; without one, to no one (all bits set).
  unsigned long GetFragID() override;
  // A received car state (after its channel and id) for the car body; false when refused.
  bool UpdateNetCar(cNetBuffer& buffer);

  void StartEngine();
  void StopEngine();
  bool IsEngineRunning() const;
  void ShiftGearUp();
  void ShiftGearDown();
  void ShiftGear(int g);
  int GetGear() const;
  void SetGear(int g);
  void SetGearboxMode(bool manual);
  u8 GetGearboxMode() const;
  bool SetBOOST(bool on);
  void ReloadNitro(float amount);
  void Reset();
  void RepairCar(float amount);
  void SelectDamageMode(int mode);
  void FlipCar(const cVector& position, const cVector& direction);
  bool SetHorn(bool on) {
    horn = on;
    return on;
  }
  bool GetHorn() const { return horn != 0; }

  // Seats. The seat table holds the soldiers' controls; the soldier's side of entering (its body's parent) is the
  // soldier control's.
  cObjectControl* GetPassanger(car_passanger seat) const;
  bool SetPassanger(cObjectControl* soldier, car_passanger seat);
  int RemovePassanger(cObjectControl* soldier, bool keepMaster);

  cGearBox* gearbox = nullptr;
  cEngine* carEngine = nullptr;
  cPhCar* car = nullptr;
  cFunction curves[CAR_CURVES];
  sNitro* nitro = nullptr;
  sJetSteer* jetSteer = nullptr;
  sDrivingAid* abs = nullptr;
  sDrivingAid* tc = nullptr;
  float previousSteeringInput = 0;
  u8 horn = 0;
  u32 seatMask = 0xFFFFFFFF;
  cObjectControl* seats[CAR_SEATS] = {};
  u8 steeringDirect = 0, brakeDirect = 1, throttleDirect = 0;
  float steeringTime = 0;
  float brake = 1.0f, brakeKeyTime = 0;
  float handbrake = 0, handbrakeKeyTime = 0;
  float throttle = 0, throttleKeyTime = 0;
  float steering = 0, steeringLimit = 1.0f, steeringInput = 0;
  u8 throttleKey = 0, brakeKey = 0, handbrakeKey = 0;
  // Front-left, front-right, rear-left, rear-right wheel damage, then the engine's.
  float damageDisplay[5] = {};

 private:
  void ApplyAntiLock(float dt);
  void ApplyTractionControl(float dt);
  void ReadTyre(cFileParser& parser);
  static float KeyTime(const cFunction& curve, float time, bool pressed, float dt);
  void SetDriverId(bool master);
};
