/*
 * Runs an engine from two curves over its speed, one for full throttle and one for braking.
 * Loading sets the limits and then fits the curves' ranges to them. SetThrottle picks a target
 * speed, Update moves omega towards it by the torque of the curves and then works out heat, damage
 * and fuel, and SetOmega takes back the speed that the clutch leaves. A boost changes the range of
 * the forward curve alone, so maxOmega and maxTorque keep the unboosted limits.
 */
#include "physics/Engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/Log.h"
#include "physics/DataBlock.h"
#include "physics/PhysicsEvents.h"

bool cEngine::LoadFromText(const char* file) {
  cDataBlock block(file);
  if (!block.Open("enginedata")) {
    logWrite("Missing engine! <%s>", file ? file : "");
    return false;
  }
  while (block.NextKey()) {
    float v;
    if (block.Is("maxTorque")) {
      block.Float(maxTorque);
    } else if (block.Is("maxRPM")) {
      if (block.Positive(v)) maxOmega = v * RPM_TO_OMEGA;
    } else if (block.Is("idleRPM")) {
      if (block.Float(v)) idle = v * RPM_TO_OMEGA;
    } else if (block.Is("teta")) {
      if (block.Positive(v)) teta = v, invTeta = 1.0f / v;
    } else if (block.Is("torqueFv")) {
      block.Name(torqueName, sizeof torqueName);
    } else if (block.Is("torqueFvRev")) {
      block.Name(torqueRevName, sizeof torqueRevName);
    } else if (block.Is("weight")) {
      block.Skip();
    }
  }
  ApplyCurveRanges();
  return true;
}

void cEngine::ApplyCurveRanges() {
  // A missing curve is fatal inside Load; an engine whose file names none keeps flat curves of zero.
  torqueFv.Load(torqueName);
  torqueFvRev.Load(torqueRevName);
  torqueFv.xMin = torqueFvRev.xMin = 0;
  torqueFv.xMax = torqueFvRev.xMax = maxOmega;
  torqueFv.yMax = maxTorque;
  torqueFvRev.yMax = -maxTorque;
  torqueFv.ReInit();
  torqueFvRev.ReInit();
  minTarget = 0;
}

void cEngine::Start() {
  if (fuel == 0) return;
  running = 1;
  omega = idle;
}

void cEngine::Stop() {
  running = 0;
  omega = target = torque = load = 0;
}

float cEngine::GetRPM() const { return omega * 30.0f / std::numbers::pi_v<float>; }
float cEngine::GetMaxRPM() const { return maxOmega * 30.0f / std::numbers::pi_v<float>; }

void cEngine::SetThrottle(float t) {
  throttle = t;
  if (!running) {
    target = 0;
    return;
  }
  const float top = BoostedMaxOmega();
  // With an idle speed of 100 and a top of 500, half throttle aims at 300. The upper bound is
  // raised to minTarget where needed, because std::clamp requires its low bound not to exceed the
  // high one.
  target = std::clamp(idle + t * (top - idle), minTarget, std::max(minTarget, top));
}

float cEngine::SetOmega(float newOmega, bool clutchClosed) {
  omega = newOmega;
  if (!running) return 1;
  if (clutchClosed) {
    // For an idle speed of 100 the drag starts below 80: at 72 the factor is 1 - 5 * 8 / 80 = 0.5,
    // and from 64 down it is 0. A closed clutch holds the engine at 60 or more instead of stalling
    // it; the stall test further down is for an open clutch.
    const float low = 0.8f * idle;
    if (omega < low) {
      const float factor = std::clamp(1 - 5 * (low - omega) / low, 0.0f, 1.0f);
      if (omega < 0.6f * idle) omega = 0.6f * idle;
      return factor;
    }
    omega = std::min(omega, BoostedMaxOmega());
    return 1;
  }
  if (omega < 0.5f * idle) running = 0;
  return 1;
}

float cEngine::GetTorque() {
  const float forward = torqueFv.Value(omega);
  const float braking = torqueFvRev.Value(omega);
  float t = braking;
  if (running) {
    const float top = BoostedMaxOmega();
    load = top != 0 ? (target - omega) / top : 0;
    // Throttle 0 gives the pure braking torque and throttle 1 the pure forward torque. Damage then
    // makes the torque swing with speed and load, by up to 40 percent at damage 1.
    t = braking + (forward - braking) * throttle;
    if (damage > 0 && top != 0) {
      t *= 1 + 0.4f * damage * std::sin((omega / top + load) * 7 * std::numbers::pi_v<float>);
    }
  }
  torque = t;
  return t;
}

void cEngine::Update(float dt, float forwardSpeed) {
  const float old = omega;
  // Without an inertia (no "teta" in the file) the engine's speed is left to the clutch.
  const float t = GetTorque();
  if (invTeta > 0) omega += t * invTeta * dt;
  // The sign of load tells on which side of the target the speed was before this step, so a step
  // that crosses the target ends on it instead of swinging around it.
  if ((load > 0 && omega > target) || (load < 0 && omega < target)) omega = target;
  if (running) {
    const float r = maxOmega != 0 ? omega / maxOmega : 0;
    const float x = load;
    const float top = BoostedMaxTorque();
    heat = x > 0 ? (x + 0.1f) * top * 0.05f + 10 * r + 5 : r - 0.01f * x * top + 5;
    const float k = temperature < 55 ? 1.0f : 5.0f;
    temperature += (30 - temperature) * (forwardSpeed + k) * 0.00005f + (r + x) * 0.01f;
    temperature = std::clamp(temperature, 0.0f, 90.0f);
    if (damage >= 0) {
      // At the cap of 90 the first two factors make 1, so damage grows by 0.01 a second and takes
      // 100 seconds to go from 0 to 1.
      if (temperature > 75) damage += (temperature - 75) * 0.0666667f * dt * 0.01f;
      damage = std::clamp(damage, 0.0f, 1.0f);
    }
  } else {
    heat = 0;
    temperature *= 1 - 0.0001f;
    // Braking that carries a stopped engine through zero speed leaves it at rest rather than
    // turning backwards.
    if (old * omega <= 0) omega = 0;
  }
  if (fuel > 0) {
    fuel -= dt * heat * 2.777777777777778e-05;
    if (fuel <= 0) {
      running = 0;
      // An exact 0 keeps this branch from posting the event again and makes Start refuse until
      // fuel is added.
      fuel = 0;
      PostPhysicsEvent(EV_OBJ_ENGINE_STATE, reinterpret_cast<void*>(uintptr_t(0)));
    }
  }
  if (refuel < 0) {
    fuel = -1;
    refuel = 0;
  } else if (refuel > 0) {
    if (fuel < 0) fuel = 0;
    // Each step pours in 0.4 * dt of what is left of the request, so the flow tapers off. Once the
    // fuel reaches 1 the rest of the request is dropped.
    const double added = dt * refuel * 0.4;
    fuel += added;
    if (fuel < 1) {
      refuel -= added;
    } else {
      refuel = 0;
    }
  }
}

void cEngine::SetBoost(float speedFactor, float torqueFactor) {
  // The factors apply to the unboosted limits, so repeated calls do not build up and factors of 1
  // end the boost.
  torqueFv.xMax = speedFactor * maxOmega;
  torqueFv.yMax = torqueFactor * maxTorque;
  torqueFv.ReInit();
}
