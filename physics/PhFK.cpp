/*
 * Moves a hovering body through Integrate, while Hover, called from ApplyForces, sets its lift,
 * tilts it and runs its control. The pitch is stored in the control and the roll in the body, so a
 * change to either shows in the axes only after UpdateOrientation. Hover turns the body to
 * wobbling angles while the control runs, then puts the steady ones back. A remote body takes its
 * position, velocity, pitch and yaw from interpolators, but its roll is worked out here from the
 * change in velocity.
 */
#include "physics/PhFK.h"

#include <algorithm>
#include <cmath>

#include "physics/FKControl.h"
#include "physics/PhEngine.h"

namespace {
constexpr float FK_MASS = 1000.0f;
constexpr float ROLL_COEFFICIENT = 0.0009f;   // the inertia's first component
constexpr float PITCH_COEFFICIENT = 0.0006f;  // its third
constexpr float FK_MOTION_STEP = 0.15f;
constexpr float PLACE_LIFT = 1.5f;
constexpr float HEIGHT_GAIN = 3.0f;
constexpr float CLIMB_GAIN = 2.33f, SINK_GAIN = 1.73f;
constexpr float LIFT_MIN = -5.0f, LIFT_MAX = 4.0f;
constexpr float SINK_BRAKE_HEIGHT = 9.5f;
constexpr float REQUEST_FADE = 0.9f, REQUEST_END = 0.01f;
constexpr float DRAG = 0.99f, SETTLE = 0.8f;
constexpr float SPEED_TILT = 1.3f;
constexpr float ANGLE_SOFT = 0.5f;
constexpr float ROLL_LIMIT = 1.0f, PITCH_LIMIT = 0.7f;
constexpr float WOBBLE = 0.033f;

// x less k x, but never past 0.
float Damp(float x, float k) {
  if (x == 0) return 0;
  const float next = x - k * x;
  // A change of sign means the damping overshot: x = 2 with k = 1.5 would give -1, so the result
  // is 0.
  return (next > 0) == (x > 0) ? next : 0.0f;
}

// Fades per call, not per second: a request of 1 drops below REQUEST_END, and so to 0, on the 44th
// call.
float Fade(float request) {
  request *= REQUEST_FADE;
  return request < REQUEST_END ? 0.0f : request;
}

float Cube(float x) { return x * x * x; }
}  // namespace

cPhFK::cPhFK(u32 flags) : cPhHuman(flags) {
  mass = FK_MASS;
  inertia.x = ROLL_COEFFICIENT;
  inertia.z = PITCH_COEFFICIENT;
  UpdateMass();
  SetSkeleton(nullptr);
  auto* c = new cFKControl;
  SetControl(c);
  c->SetHuman(this);
  c->SetPitch(0);
  c->groundStep = FK_MOTION_STEP;
}

// The unchecked cast relies on the constructor having installed a cFKControl; another kind of
// control must not replace it.
cFKControl* cPhFK::FK() const { return static_cast<cFKControl*>(control); }

void cPhFK::Place(const cVector* position_, const cVector* direction) {
  cPhHuman::Place(position_, direction);
  position.y += PLACE_LIFT;
  // The earlier position, the box and the interpolator all take the lifted position, so the lift
  // does not count as travel.
  previousPosition = position;
  boxCentre = position + boxCentreOffset;
  savedCentre = boxCentre;
  motionInterpolator.Force(position, velocity);
}

void cPhFK::UpdateOrientation() {
  cPhHuman::UpdateOrientation();
  cHumanControl* c = Human();
  const float pitch = c ? c->GetPitch() : 0.0f;
  axis[1] = TurnAbout(axis[1], axis[0], -roll);
  // Z is rebuilt from the rolled Y, so that the pitch below turns about the banked Z and the axes
  // stay perpendicular.
  axis[2] = axis[0] % axis[1];
  axis[1] = TurnAbout(axis[1], axis[2], -pitch);
  axis[0] = TurnAbout(axis[0], axis[2], -pitch);
}

void cPhFK::Integrate(float dt) {
  awake = 1;
  onGround = 1;
  inAir = 0;
  shapeCount = 0;
  UpdateShape();
  savedAxis[0] = axis[0];
  savedAxis[1] = ~cVector(axis[2].x, 0, axis[2].z);
  // The motion runs in the plane of the body's X axis.
  const cVector up(0, 1, 0);
  // Taking out up's share along X leaves a normal square to X: a level body gets up itself, and an
  // X tilted by 0.3 rad leans it by 0.3 rad. A vertical X would leave nothing to normalize.
  groundNormal = ~(up - axis[0] * up.Dotproduct(axis[0]));
  MoveByControl(dt);
}

void cPhFKRemote::Integrate(float dt) {
  previousPosition = position;
  shapeCount = 0;
  motionInterpolator.Interpolate(position, velocity, dt);
  float pitch = 0, yaw = 0;
  pitchInterpolator.Interpolate(pitch);
  yawInterpolator.Interpolate(yaw);
  // Both angles must reach the control before UpdateOrientation, which reads the pitch back from
  // it.
  if (cHumanControl* c = Human()) {
    c->SetPitch(pitch);
    c->SetYaw(yaw);
  }
  UpdateOrientation();
  UpdateShape();
  groundNormal.Set(0, 0, 0);
}

int cPhFK::CollideWithObject(cPhObject* other) {
  if (!other) return 0;
  if (other->id & PH_TYPE_PROJECTILE) return other->CollideWithObject(this);
  if (other->id & PH_TYPE_HUMAN) {
    auto* soldier = dynamic_cast<cPhHuman*>(other);
    return soldier ? PushApart(*soldier) : 0;
  }
  return cPhHuman::CollideWithObject(other);
}

void cPhFK::ApplyForces(float dt) { Hover(dt); }

void cPhFK::Hover(float dt) {
  cHumanControl* c = Human();
  // A body simulated elsewhere skips the lift and only banks, tilts and wobbles.
  if (id & PH_ID_NETMAIN) {
    force = contactForce = torque = contactTorque = cVector(0, 0, 0);
    float h = FK_MAX_HEIGHT;
    if (engine) {
      // A copy, because the query moves its start to the hit point.
      cVector start = position;
      const float hit = engine->GetNearestPoint(start, cVector(0, -1, 0), FK_MAX_HEIGHT);
      if (hit >= 0) h = hit;
    }
    heightAboveGround = std::clamp(h, FK_MIN_HEIGHT, FK_MAX_HEIGHT);
    // Between the height limits the first term is 0 and only the requests count. At h = 1 it is 3
    // * (1 - 1.5) = -1.5, a push upwards.
    float b = HEIGHT_GAIN * (h - heightAboveGround) + descendRequest - climbRequest;
    if (b == 0 && c && c->GetForwardInput() == 0 && c->GetSidewaysInput() == 0) velocity.y *= SETTLE;
    climbRequest = Fade(climbRequest);
    descendRequest = Fade(descendRequest);
    if (b > 0) {
      b *= SINK_GAIN;
      // The brake of the way down, kept where it has always been.
      if (heightAboveGround == SINK_BRAKE_HEIGHT && velocity.y > 0) velocity.y *= 0.5f;
    } else if (b < 0) {
      b *= CLIMB_GAIN;
      // The exact comparison works because the clamp returns the limit itself for any lower h.
      if (heightAboveGround == FK_MIN_HEIGHT && velocity.y < 0) velocity.y *= 0.5f;
    }
    b = std::clamp(b, LIFT_MIN, LIFT_MAX);
    // Negative b lifts: a full climb request alone gives -2.33, so gravity points up at about
    // 22.8.
    gravity.Set(0, -9.8f * b, 0);
    velocity *= DRAG;
    awake = 1;
    onGround = 1;
    inAir = 0;
  }

  // Bank and tilt with the change of velocity along the body's level axes.
  const float rollGain = inertia.x, pitchGain = inertia.z;
  const cVector change = previousVelocity - velocity;
  previousVelocity = velocity;
  float pitch = c ? c->GetPitch() : 0.0f;
  rollRate += change.Dotproduct(axis[2]) * rollKick * rollGain;
  // The last term pulls the roll back to upright; the pitch has no such term.
  rollRate -= SPEED_TILT * rollGain * dt * Cube(velocity.Dotproduct(axis[2])) + rollGain * mass * roll;
  rollRate = Damp(rollRate, rollDamping * rollGain);
  pitchRate -= change.Dotproduct(axis[0]) * pitchKick * pitchGain;
  pitchRate += SPEED_TILT * pitchGain * dt * Cube(velocity.Dotproduct(axis[0]));
  pitchRate = Damp(pitchRate, pitchDamping * pitchGain);
  roll += dt * rollRate;
  pitch += dt * pitchRate;
  // Past the soft angle only a rate that leads further out is reduced, so the return is not
  // slowed.
  if ((pitch < -ANGLE_SOFT && pitchRate < 0) || (pitch > ANGLE_SOFT && pitchRate > 0)) pitchRate *= 0.9f;
  if ((roll < -ANGLE_SOFT && rollRate < 0) || (roll > ANGLE_SOFT && rollRate > 0)) rollRate *= 0.97f;
  roll = std::clamp(roll, -ROLL_LIMIT, ROLL_LIMIT);
  pitch = std::clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
  if (c) c->SetPitch(pitch);

  const cVector saved[3] = {axis[0], axis[1], axis[2]};
  const float savedRoll = roll, savedPitch = pitch;
  // Packed before the wobble is added, while the roll and the control's pitch are still the steady
  // ones.
  if (engine && engine->PacksForNetwork() && (id & PH_ID_NETMAIN)) PackState();

  // The wobble: four sines on each angle, on the display axes only.
  const float t = (wobbleClock + dt) * 0.5f;
  roll += WOBBLE * (std::sin(2.394f * t) + 0.3f * std::sin(7.32764f * t + 15.352345f) +
                    0.5f * std::sin(5.32764f * t + 3.2345f) + 0.1f * std::sin(11.32764f * t + 3.6542345f));
  const float wobbled = pitch + WOBBLE * (std::sin(1.6894f * t) + 0.5f * std::sin(6.32764f * t + 5.345f) +
                                          0.2f * std::sin(7.32764f * t + 9.42345f) +
                                          0.4f * std::sin(3.04764f * t + 7.2345f));
  wobbleClock = 2.0f * t;
  if (c) c->SetPitch(wobbled);
  for (int k = 0; k < 3; ++k) axis[k] = saved[k];
  UpdateOrientation();
  for (int k = 0; k < 3; ++k) displayAxis[k] = axis[k];

  // The control and the model see the display axes.
  if (c) c->PostEvent(dt);
  if (pointCount) UpdateWorldPoints();
  boxCentreOffset = LocalToWorldDir(localBoxCentre);
  boxCentre = position + boxCentreOffset;

  // These axes predate this call's banking; the new roll and pitch enter them at the next
  // UpdateOrientation. The world points and box centre keep the wobble.
  for (int k = 0; k < 3; ++k) axis[k] = saved[k];
  roll = savedRoll;
  if (c) c->SetPitch(savedPitch);
  previousPosition = position;
  savedCentre = boxCentre;
}
