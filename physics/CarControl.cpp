/*
 * Turns pressed keys or directly set values into a car's throttle, steering, brake and handbrake.
 * PostEvent is the centre: it winds each key's time along a curve, lets the optional driving aids
 * release wheels or cut key times, and runs down the nitro. AddOption creates those aids from a
 * parser and passes tyre data to the wheels, which needs the car from Set first. Seats decide who
 * controls the car: the driver's network flag is copied to the body, and PostEvent does its own
 * work only on a body that carries it.
 */
#include "physics/CarControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/FileParser.h"
#include "physics/DataBlock.h"
#include "physics/Engine.h"
#include "physics/GearBox.h"
#include "physics/HumanControl.h"
#include "physics/PhCar.h"
#include "physics/PhWheel.h"
#include "physics/PhysicsEvents.h"

namespace {
constexpr const char* kCurveFiles[CAR_CURVES] = {
    "kormany_szog.fv", "kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv",
    "fek_sebesseg.fv", "gaz_bill.fv",         "fek_bill.fv",      "kezifek_bill.fv"};
constexpr const char* kTyreCurveKeys[TYRE_CURVES] = {"frictionX", "force", "damping", "frictionRoll", "slip"};
// Option values beyond this size are refused as absurd.
constexpr float CAR_OPTION_LIMIT = 1e6f;

// The state travels in the event's pointer argument as a plain number, not an address: 0 stopped,
// 1 started, 2 start requested while already running.
void* EngineState(int state) { return reinterpret_cast<void*>(static_cast<intptr_t>(state)); }

// The next token of an option entry as a number; anything else (or an absurd value) reads as 0.
float OptionFloat(cFileParser& parser) {
  // The token is consumed even when it is no number. A NaN fails the limit test below and also
  // reads as 0.
  parser.GetToken(true);
  const float v = IsNumberToken(parser.Token()) ? parser.GetTokenAsFloat() : 0.0f;
  return std::fabs(v) <= CAR_OPTION_LIMIT ? v : 0.0f;
}

// Reads "{ key value ... }" blocks of numbers; visit is called with each key, and reads its own values.
template <typename Visit>
void ReadBlock(cFileParser& parser, Visit visit) {
  // A missing opening brace ends the read with that token already consumed; the end of the input
  // closes a block as a brace does.
  if (!parser.GetToken(true) || std::strcmp(parser.Token(), "{") != 0) return;
  while (parser.GetToken(true) && std::strcmp(parser.Token(), "}") != 0) visit(parser.Token());
}
}  // namespace

cCarControl::cCarControl() { ReloadFunctions(); }

// The four option blocks are owned here; the gearbox, engine and car are only borrowed.
cCarControl::~cCarControl() {
  delete nitro;
  delete jetSteer;
  delete abs;
  delete tc;
}

void cCarControl::Set(cGearBox* gearbox_, cEngine* engine_, cPhCar* car_) {
  gearbox = gearbox_;
  carEngine = engine_;
  car = car_;
  if (car) cObjectControl::Set(car);
}

void cCarControl::ReloadFunctions() {
  for (int i = 0; i < CAR_CURVES; ++i) curves[i].Load(kCurveFiles[i]);
}

void cCarControl::AddOption(const char* key, cFileParser* parser) {
  if (!parser) return;
  if (std::strcmp(key, "ABS") == 0 || std::strcmp(key, "TC") == 0) {
    sDrivingAid*& aid = key[0] == 'A' ? abs : tc;
    // A repeated option replaces the earlier block, so values left out of the new one do not carry
    // over from the old. The other options do the same.
    delete aid;
    aid = new sDrivingAid;
    aid->mode = s32(OptionFloat(*parser));
    aid->a = OptionFloat(*parser);
    aid->b = OptionFloat(*parser);
    aid->c = OptionFloat(*parser);
  } else if (std::strcmp(key, "jetSteer") == 0) {
    delete jetSteer;
    jetSteer = new sJetSteer;
    ReadBlock(*parser, [&](const char* k) {
      if (std::strcmp(k, "weight") == 0) jetSteer->weight = OptionFloat(*parser);
      if (std::strcmp(k, "torque") == 0) jetSteer->torque = OptionFloat(*parser);
    });
  } else if (std::strcmp(key, "nitro") == 0) {
    delete nitro;
    nitro = new sNitro;
    ReadBlock(*parser, [&](const char* k) {
      if (std::strcmp(k, "weight") == 0) nitro->weight = OptionFloat(*parser);
      // The nitro starts full.
      if (std::strcmp(k, "boostTime") == 0) nitro->boostTime = nitro->remaining = OptionFloat(*parser);
      if (std::strcmp(k, "rpm") == 0) nitro->rpm = OptionFloat(*parser);
      if (std::strcmp(k, "torque") == 0) nitro->torque = OptionFloat(*parser);
    });
  } else if (std::strcmp(key, "tyre") == 0) {
    ReadTyre(*parser);
  } else {
    cObjectControl::AddOption(key, parser);
  }
}

void cCarControl::ReadTyre(cFileParser& parser) {
  ReadBlock(parser, [&](const char* k) {
    if (std::strcmp(k, "frictionZ") == 0) {
      const float first = OptionFloat(parser);
      const float second = OptionFloat(parser);
      // The order is swapped: "frictionZ 1.2 0.9" stores 0.9 in element 0 and 1.2 in element 1.
      // Without a car the values are still read, to keep the parser in step, and then dropped.
      for (int i = 0; car && i < car->WheelCount(); ++i) {
        car->Wheel(i)->tyre.frictionZ[0] = second;
        car->Wheel(i)->tyre.frictionZ[1] = first;
      }
      return;
    }
    for (int c = 0; c < TYRE_CURVES; ++c) {
      if (std::strcmp(k, kTyreCurveKeys[c]) != 0) continue;
      parser.GetToken(true);
      for (int i = 0; car && i < car->WheelCount(); ++i)
        car->Wheel(i)->tyre.SetCurveName(TyreCurves(c), parser.Token());
    }
  });
  // Loading waits for the end of the block, when the curve names it gives have been set.
  for (int i = 0; car && i < car->WheelCount(); ++i) car->Wheel(i)->tyre.LoadCurves();
}

float cCarControl::KeyTime(const cFunction& curve, float time, bool pressed, float dt) {
  // The key winds down ten times as fast as it winds up.
  if (pressed) return std::min(time + dt, curve.xMax);
  return std::max(time - 10 * dt, curve.xMin);
}

void cCarControl::PostEvent(float dt) {
  cObjectControl::PostEvent(dt);
  // On a body without the flag nothing below runs, so inputs, wheel releases and the nitro time
  // stay as they are.
  if (!body || !(body->id & PH_ID_NETMAIN)) return;
  const float speed = body->GetSpeedLength();
  if (!throttleDirect) {
    throttleKeyTime = KeyTime(curves[CAR_THROTTLE_KEY], throttleKeyTime, throttleKey, dt);
    throttle = curves[CAR_THROTTLE_KEY].Value(throttleKeyTime);
  }
  // Needed for direct steering too, because the clamp after the key handling applies to both.
  steeringLimit = curves[CAR_STEER_LIMIT].Value(speed);
  if (!steeringDirect) {
    const float rate = curves[CAR_STEER_SPEED].Value(speed);
    // The product is zero or negative when the direction reverses or either input is 0, so each
    // new turn starts at the beginning of the angle curve.
    if (previousSteeringInput * steeringInput <= 0) steeringTime = 0;
    previousSteeringInput = steeringInput;
    if (steeringInput != 0) {
      steering += curves[CAR_STEER_ANGLE].Value(steeringTime) * rate * dt * steeringInput;
    } else {
      const float back = curves[CAR_STEER_RETURN].Value(speed) * dt;
      // A step larger than what is left snaps to 0 rather than swinging past centre: with back at
      // 0.08, a steering of 0.05 becomes 0 and -0.2 becomes -0.12.
      steering = back >= std::fabs(steering) ? 0 : steering - std::copysign(back, steering);
    }
    steeringTime = std::clamp(steeringTime + dt, 0.0f, 1.0f);
  }
  steering = std::clamp(steering, -std::fabs(steeringLimit), std::fabs(steeringLimit));
  const float brakeLimit = curves[CAR_BRAKE_SPEED].Value(speed);
  if (!brakeDirect) {
    brakeKeyTime = KeyTime(curves[CAR_BRAKE_KEY], brakeKeyTime, brakeKey, dt);
    brake = curves[CAR_BRAKE_KEY].Value(brakeKeyTime);
  }
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  brake = std::clamp(brake, 0.0f, std::max(0.0f, brakeLimit));
  handbrakeKeyTime = KeyTime(curves[CAR_HANDBRAKE_KEY], handbrakeKeyTime, handbrakeKey, dt);
  handbrake = curves[CAR_HANDBRAKE_KEY].Value(handbrakeKeyTime);

  for (int i = 0; car && i < car->WheelCount(); ++i) {
    const cPhWheel* w = car->Wheel(i);
    // The signs of z and x pick one of four slots: a wheel at x = 0.8, z = -1.3 goes to 2 + 1 = 3.
    // Slot 4 is the engine's.
    const int corner = (w->attach.z > 0 ? 0 : 2) + (w->attach.x > 0 ? 1 : 0);
    damageDisplay[corner] = w->damage;
  }
  if (carEngine) damageDisplay[4] = carEngine->damage;
  if (jetSteer) body->AddLocalTorque(cVector(0, 0, -jetSteer->torque * steering));
  // A wheel released by the anti-lock brakes brakes again once its slip has fallen: the release holds one step.
  for (int i = 0; car && i < car->WheelCount(); ++i) car->Wheel(i)->brakeReleased = 0;
  // The aids run after throttle and brake are computed, so a key time they cut shows in those
  // values at the next step.
  if (abs && brake != 0) ApplyAntiLock(dt);
  if (tc) ApplyTractionControl(dt);
  if (nitro && nitro->active) {
    nitro->remaining -= dt;
    if (nitro->remaining < 0) {
      nitro->remaining = 0;
      nitro->active = 0;
      if (carEngine) carEngine->SetBoost(1, 1);
    }
  }
}

void cCarControl::ApplyAntiLock(float dt) {
  const int n = car ? car->WheelCount() : 0;
  // Also keeps the average in mode 3 from dividing by zero.
  if (n == 0) return;
  if (abs->mode == 1) {
    for (int i = 0; i < n; ++i) {
      cPhWheel* w = car->Wheel(i);
      if (w->brakeApplied && w->contactVelocity.Len() > abs->a) w->brakeReleased = 1;
    }
  } else if (abs->mode == 2) {
    float m = 0;
    for (int i = 0; i < n; ++i) {
      if (car->Wheel(i)->brakeApplied) m = std::max(m, car->Wheel(i)->contactVelocity.Len());
    }
    // The worst braked wheel sets the cut: m = 3, b = 1, c = 0.5 and dt = 0.02 take 2.5 * 0.02 =
    // 0.05 off the key time, more than the 0.02 a held key regains per step. It matters only while
    // the brake comes from the key.
    if (m > abs->a) brakeKeyTime = std::clamp(brakeKeyTime - (m * abs->c + abs->b) * dt, 0.0f, 1.0f);
  } else if (abs->mode == 3) {
    float average = 0;
    for (int i = 0; i < n; ++i) average += car->Wheel(i)->spin;
    average /= float(n);
    for (int i = 0; i < n; ++i) {
      cPhWheel* w = car->Wheel(i);
      const float off = std::fabs(w->spin - average);
      // Spins of 40, 40, 40 and 20 average 35, so the last wheel is off by 15, or 0.43 of the
      // average; a = 10 and b = 0.5 release it alone. At an average of 0 the ratio is not below b
      // and no wheel is released.
      if (w->brakeApplied && off > abs->a && off / std::fabs(average) < abs->b) w->brakeReleased = 1;
    }
  }
}

void cCarControl::ApplyTractionControl(float dt) {
  float m = 0;
  for (int i = 0; car && i < car->WheelCount(); ++i) {
    const cPhWheel* w = car->Wheel(i);
    // Only driven wheels that are not braking count, so slip caused by the brakes does not cut the
    // throttle.
    if (!w->driveApplied || w->brakeApplied) continue;
    // The minus sign picks out contact sliding against the rolling direction, as when a wheel
    // spins up; sliding the other way is negative and loses to the starting 0. Mode 2 takes
    // sliding in any direction.
    if (tc->mode == 1) m = std::max(m, -w->rollingDirection.Dotproduct(w->contactVelocity));
    if (tc->mode == 2) m = std::max(m, w->contactVelocity.Len());
  }
  if ((tc->mode == 1 || tc->mode == 2) && m > tc->a) {
    throttleKeyTime = std::clamp(throttleKeyTime - (m * tc->c + tc->b) * dt, 0.0f, 1.0f);
  }
}

void cCarControl::StartEngine() {
  if (!carEngine) return;
  if (carEngine->IsRunning()) {
    PostPhysicsEvent(EV_OBJ_ENGINE_STATE, EngineState(2));
    return;
  }
  carEngine->Start();
  PostPhysicsEvent(EV_OBJ_ENGINE_STATE, EngineState(1));
}

void cCarControl::StopEngine() {
  if (!carEngine || !carEngine->IsRunning()) return;
  carEngine->Stop();
  PostPhysicsEvent(EV_OBJ_ENGINE_STATE, EngineState(0));
}

bool cCarControl::IsEngineRunning() const { return carEngine && carEngine->IsRunning(); }
void cCarControl::ShiftGearUp() {
  if (gearbox) gearbox->ShiftGearUp(true);
}
void cCarControl::ShiftGearDown() {
  if (gearbox) gearbox->ShiftGearDown(true);
}
void cCarControl::ShiftGear(int g) {
  if (gearbox) gearbox->ShiftGear(g);
}
int cCarControl::GetGear() const { return gearbox ? gearbox->GetGear() : 0; }
void cCarControl::SetGear(int g) {
  if (gearbox) gearbox->SetGear(g);
}
void cCarControl::SetGearboxMode(bool manual) {
  if (gearbox) gearbox->mode = manual ? 1 : 0;
}
u8 cCarControl::GetGearboxMode() const { return gearbox ? gearbox->mode : 0; }

// True only when this call has switched the boost on; without nitro, or with none remaining, the
// engine is set to its plain 1, 1.
bool cCarControl::SetBOOST(bool on) {
  const auto plain = [&] {
    if (carEngine) carEngine->SetBoost(1, 1);
    return false;
  };
  if (!nitro || u8(on) == nitro->active) return plain();
  if (!on) {
    nitro->active = 0;
    return plain();
  }
  nitro->active = nitro->remaining > 0;
  if (!nitro->active) return plain();
  if (carEngine) carEngine->SetBoost(nitro->rpm, nitro->torque);
  return true;
}

void cCarControl::ReloadNitro(float amount) {
  // The amount is in the same time unit as boostTime: 2.5 remaining of 3 plus 1 gives 3, not 3.5.
  if (nitro) nitro->remaining = std::clamp(nitro->remaining + amount, 0.0f, nitro->boostTime);
}

void cCarControl::Reset() {
  ReloadNitro(1);
  ReloadPrimary(0);
  ReloadSecondary(0);
}

void cCarControl::RepairCar(float amount) {
  for (int i = 0; car && i < car->WheelCount(); ++i) {
    cPhWheel* w = car->Wheel(i);
    // The test for damage above 0 leaves the -1 set by SelectDamageMode alone; the clamp would
    // otherwise turn it into 0.
    if (w->damage > 0) w->damage = std::clamp(w->damage - amount, 0.0f, 1.0f);
  }
  if (body && body->damage > 0) body->damage = std::clamp(body->damage - amount, 0.0f, 1.0f);
}

void cCarControl::SelectDamageMode(int mode) {
  if (mode != 0 && mode != 1) return;
  const float value = mode == 0 ? 0.0f : -1.0f;
  for (int i = 0; car && i < car->WheelCount(); ++i) car->Wheel(i)->damage = value;
  if (carEngine) carEngine->damage = value;
}

void cCarControl::FlipCar(const cVector& position, const cVector& direction) {
  // Only a car that is tipped far over and nearly at rest is placed anew; its motion is cleared
  // first so that it does not carry into the new pose.
  if (!body || body->axis[1].y > 0.1f || body->GetSpeedLength() > 1) return;
  body->ResetMotion();
  body->Place(&position, &direction);
}

cObjectControl* cCarControl::GetPassanger(car_passanger seat) const {
  return seat >= 0 && seat < CAR_SEATS ? seats[seat] : nullptr;
}

void cCarControl::SetDriverId(bool master) {
  if (!body) return;
  // This flag is what PostEvent tests, so setting it hands the controls to this side. The
  // control's own id is kept equal to the body's.
  body->id = master ? body->id | PH_ID_NETMAIN : body->id & ~PH_ID_NETMAIN;
  id = body->id;
  if (master) ForceNetRefresh();
}

bool cCarControl::SetPassanger(cObjectControl* soldier, car_passanger seat) {
  // The seat must be enabled in seatMask and empty. The seat is filled only after the soldier has
  // accepted the vehicle, so a refusal changes nothing here.
  if (!soldier || seat < 0 || seat >= CAR_SEATS || !(seatMask & unsigned(CarSeatBit(seat))) || seats[seat]) return false;
  // The soldier's side: its body rides in this car.
  if (!soldier->SetVehicle(body)) return false;
  seats[seat] = soldier;
  if (seat == CAR_DRIVER) SetDriverId((soldier->id & PH_ID_NETMAIN) != 0);
  return true;
}

int cCarControl::RemovePassanger(cObjectControl* soldier, bool keepMaster) {
  for (int seat = 0; soldier && seat < CAR_SEATS; ++seat) {
    if (seats[seat] != soldier) continue;
    seats[seat] = nullptr;
    soldier->SetVehicle(nullptr);
    // Nobody is left to release the triggers, so both weapons are stopped.
    if (seat == CAR_GUNNER) {
      StopShootPrimary();
      StopShootSecondary();
    }
    // An abandoned car brakes: the brake key stays pressed, and PostEvent acts on it as long as
    // keepMaster leaves the flag on the body.
    if (seat == CAR_DRIVER) {
      throttleKey = 0;
      brakeKey = 1;
      SetDriverId(keepMaster);
    }
    return seat;
  }
  // A soldier found in no seat also gives 0, the same value as seat 0.
  return 0;
}

// An explosion goes through the car alone and leaves the base call out. The result repeats the
// request and does not report success.
bool cCarControl::SetActive(bool active, bool explode) {
  if (active) {
    cObjectControl::SetActive(true);
    if (car) car->Revive();
  } else if (explode && car) {
    car->Explode();
  } else {
    cObjectControl::SetActive(false);
  }
  return active;
}

unsigned long cCarControl::GetFragID() {
  // Nobody drives an empty car or a wreck thrown by its own blast: what it hurts was hurt by no one.
  return seats[CAR_DRIVER] ? seats[CAR_DRIVER]->GetFragID() : PH_NO_ATTACKER;
}

bool cCarControl::UpdateNetCar(cNetBuffer& buffer) { return car && car->UnpackNetState(buffer); }
