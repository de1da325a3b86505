/*
 * Couples the engine to the drivetrain through a slipping clutch and times the gear changes. SetAv
 * and SetTeta bring in the wheel speed and inertia as seen from the engine's side, Update works
 * out the clutch torque and gives the engine its new speed, and GetTorque returns that torque
 * multiplied by the gearing. The shift methods just write a request; Update carries it out over
 * shiftTime, while SetGear changes the gear at once.
 */
#include "physics/GearBox.h"

#include <algorithm>
#include <cmath>

#include "kernel/Log.h"
#include "physics/DataBlock.h"
#include "physics/Engine.h"
#include "physics/PhysicsEvents.h"

namespace {
void* EventData(s64 value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
}  // namespace

bool cGearBox::ReadGears(cDataBlock& block) {
  s32 n = 0;
  if (!block.Count(n, 1, GEARBOX_MAX_FORWARD)) return false;
  // The ratios are gathered apart, so a bad one halfway through leaves count and the old list as
  // they were.
  float read[GEARBOX_MAX_FORWARD];
  for (s32 i = 0; i < n; ++i) {
    if (!block.Positive(read[i])) return false;
  }
  count = n;
  std::copy(read, read + n, ratios);
  return true;
}

bool cGearBox::LoadFromTxt(const char* file) {
  cDataBlock block(file);
  if (!block.Open("gearboxdata")) {
    logWrite("Missing gearbox ! <%s>", file ? file : "");
    return false;
  }
  // A refused gear list leaves the whole file's defaults, as for a missing file.
  cGearBox read = *this;
  while (block.NextKey()) {
    if (block.Is("fokozatok")) {
      if (!read.ReadGears(block)) {
        logWrite("***\t%s: gear list refused, the gearbox keeps its defaults", file);
        return false;
      }
    } else if (block.Is("hatramenet")) {
      float v;
      // Reverse is stored right behind the forward ratios, at the count known at this moment, so
      // the gear list has to come earlier in the file than this key.
      if (block.Positive(v)) read.ratios[read.count] = v, read.reverse = 1;
    } else if (block.Is("vegattetel")) {
      if (block.Positive(read.finalDrive)) read.baseFinalDrive = read.finalDrive;
    } else if (block.Is("valtoseb")) {
      block.Positive(read.shiftTime);
    } else if (block.Is("felvaltas")) {
      block.Float(read.upshift);
    } else if (block.Is("levaltas")) {
      block.Float(read.downshift);
    } else if (block.Is("kupplung")) {
      block.Float(read.clutchCapacity);
    } else if (block.Is("hajtasteta")) {
      block.Float(read.drivetrainTeta);
    }
  }
  *this = read;
  return true;
}

float cGearBox::GetGearRatio(int g) const {
  if (g > 0 && g <= count) return ratios[g - 1];
  // With 5 forward gears the reverse ratio is ratios[5]. It is stored positive and negated here,
  // so the drivetrain turns the other way.
  if (g < 0 && reverse) return -ratios[count];
  return 0;
}

float cGearBox::GetMaxRatio() const { return count > 0 ? ratios[count - 1] * finalDrive : 0; }

void cGearBox::UpdateRatios() {
  const float total = GetGearRatio(gear) * finalDrive;
  if (total != 0) {
    totalRatio = total;
    invTotalRatio = 1.0f / total;
  } else {
    // In neutral totalRatio keeps its last value, and GetTorque and SetAv test the gear instead.
    // The zero inverse makes GetOutAv and the reflected inertia 0.
    invTotalRatio = 0;
  }
}

int cGearBox::SetGear(int g) {
  g = std::clamp(g, -reverse, count);
  if (g != gear) {
    gear = g;
    UpdateRatios();
    PostPhysicsEvent(EV_OBJ_GEAR_CHANGED, EventData(id));
  }
  return gear;
}

void cGearBox::ShiftGearUp(bool byRequest) {
  // In automatic mode a driver's request moves between reverse, neutral and first gear; the
  // forward gears above that are left to Update.
  if (mode == 0 && byRequest) {
    if (gear < 0) requested = 0;
    if (gear == 0) requested = 1;
    return;
  }
  if (gear < count) requested = gear + 1;
}

void cGearBox::ShiftGearDown(bool byRequest) {
  if (mode == 0 && byRequest) {
    if (gear > 0) requested = 0;
    if (gear == 0) requested = -1;
    return;
  }
  if (gear > -reverse) requested = gear - 1;
}

void cGearBox::SetHalver(bool on) {
  finalDrive = on ? baseFinalDrive * GEARBOX_HALVER : baseFinalDrive;
  UpdateRatios();
  PostPhysicsEvent(EV_OBJ_HALVER_CHANGED, EventData(gear));
}

void cGearBox::ChangeFinalRatio(float f) {
  finalDrive *= f;
  baseFinalDrive *= f;
}

void cGearBox::Update(float dt, cEngine& engine) {
  const float engineOmega = engine.omega;
  engineSpeed = engineOmega;
  if (gear != 0 && dt > 0) {
    const float ie = engine.teta;
    const float ir = reflectedTeta;
    // Without an inertia on either side there is nothing to share a speed with: the clutch carries no torque.
    float t = 0;
    // The inner quotient is the speed both sides would share after locking together, and the
    // torque is what brings the drivetrain there within one step. With both inertias 1, the engine
    // at 300 and the wheels at 100, the shared speed is 200 and the torque 100 / dt, before the
    // clutch's capacity limits it.
    if (ie > 0 && ir > 0) t = ir * ((engineOmega * ie + ir * wheelSpeed) / (ie + ir) - wheelSpeed) / dt;
    const float limit = clutchCapacity * clutchFactor;
    t = std::clamp(t, -std::fabs(limit), std::fabs(limit));
    clutchTorque = t;
    // The factor returned here limits the clutch in the next step, unless a running shift
    // overwrites it below.
    clutchFactor = engine.SetOmega(ie > 0 ? engineOmega - dt * t / ie : engineOmega, true);
    if (mode == 0 && shiftTimer == 0 && gear > 0 && engine.maxOmega > 0) {
      const float f = engineOmega / engine.maxOmega;
      if (f > upshift && gear < count) {
        // An upshift must leave the next gear above the downshift point, or the box would shift
        // straight back. With ratios 3 and 2 and downshift 0.4, f has to exceed 3 * 0.4 / 2 = 0.6.
        if (ratios[gear - 1] * downshift / ratios[gear] < f) requested = gear + 1;
      } else if (f < downshift && gear > 1) {
        // The mirror case: from ratio 2 down to ratio 3, f has to be below 2 * 0.4 / 3 = 0.27, so
        // that the lower gear still runs under the downshift point.
        if (ratios[gear - 1] * downshift / ratios[gear - 2] > f) requested = gear - 1;
      }
    }
  }
  if (shiftTimer != 0) {
    shiftTimer = std::clamp(shiftTimer - dt, 0.0f, shiftTime);
    // The factor falls from 1 to 0 at the middle of the shift and climbs back to 1: with a
    // shiftTime of 1 and 0.75 left it is 0.5. The gear is swapped just past the middle, when the
    // clutch carries almost nothing.
    clutchFactor = 2 * std::fabs(shiftTimer - shiftTime / 2) / shiftTime;
    if (requested != gear && shiftTimer < shiftTime / 2) SetGear(requested);
  } else if (requested != gear) {
    shiftTimer = shiftTime;
  }
}
