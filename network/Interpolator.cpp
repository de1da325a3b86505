/*
 * Blends from the current value to a received one over a step count measured in Interpolate calls.
 * Each call adds a tick, ReciveSetup turns the ticks into the length of the next blend, and
 * ClearTimer restarts them, so Recive has to run before the ClearTimer of the same message.
 */
#include "network/Interpolator.h"

#include <cmath>

#include "kernel/Spline.h"

namespace {
constexpr s32 MAX_STEPS = 200;
constexpr float JUMP_SQUARED = 50.0f * 50.0f;
}  // namespace

void cInterpolator::ReciveSetup() {
  // Two or more clears mean messages passed without this value, so the ticks no longer span its
  // gap and it is applied at once.
  if (clears > 1) ticks = 0;
  step = 0;
  clears = 0;
  // 10 ticks give 10 steps; the initial 201 gives 0, so a first value is not blended.
  steps = ticks <= MAX_STEPS ? ticks : 0;
}

bool cInterpolator::InterpolateTime(float& t) {
  if (steps == 0 || step >= steps) return false;
  ++step;
  t = float(step) / float(steps);
  return true;
}

void cVector2Interpolator::Recive(const cVector& position, const cVector& velocity) {
  ReciveSetup();
  fromPosition = actualPosition;
  fromVelocity = actualVelocity;
  toPosition = position;
  toVelocity = velocity;
  const cVector d = toPosition - fromPosition;
  if (d.Dotproduct(d) > JUMP_SQUARED) steps = 0;
  if (steps == 0) return;
  squaredDistance = d.Dotproduct(d);
  if (squaredDistance != 0.0f) {
    distance = std::sqrt(squaredDistance);
    direction = d / distance;
  } else {
    distance = 0.0f;
    direction = cVector(1.0f, 0.0f, 0.0f);
  }
}

void cVector2Interpolator::Interpolate(cVector& position, cVector& velocity, float dt) {
  float t;
  if (InterpolateTime(t)) {
    // The curve's parameter runs from 0 to 1, so velocities are scaled by the blend's duration.
    const float duration = float(steps) * dt;
    HermiteVector(actualPosition, fromPosition, fromVelocity * duration, toPosition, toVelocity * duration, t);
    actualVelocity = fromVelocity + (toVelocity - fromVelocity) * t;
    const cVector g = actualPosition - fromPosition;
    const float a = g.Dotproduct(direction);
    // With a distance of 10 and a of 12, the point is set back to 10 along the direction and keeps
    // its sideways part.
    if (a * a > squaredDistance) {
      const float sign = a < 0.0f ? -1.0f : 1.0f;
      actualPosition = fromPosition + direction * (distance * sign) + (g - direction * a);
    }
  } else {
    actualPosition = toPosition;
    actualVelocity = toVelocity;
  }
  position = actualPosition;
  velocity = actualVelocity;
  Tick();
}

void cVector2Interpolator::Force(const cVector& position, const cVector& velocity) {
  steps = 0;
  fromPosition = toPosition = actualPosition = position;
  fromVelocity = toVelocity = actualVelocity = velocity;
}
