// The wheel's part of the car's step: the strut, the sphere probe against the level, the tyre patch with its
// friction limit, and the spin settled against the drive, the road and the brakes.
#include <algorithm>
#include <cmath>

#include "kernel/Events.h"
#include "physics/ContactTests.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhWheel.h"

namespace {
// The strut extends by this share of gravity each step until a contact pushes it back.
constexpr float STRUT_EXTENSION = 1.5f;
constexpr float NORMALISE_EPSILON = 1e-10f;
constexpr float PATCH_EPSILON = 0.0001f;
// Sideways scrub wears the wheel once the patch is pushed farther than 6 cm.
constexpr float WEAR_START_SQR = 0.0036f;
// A brake that is not pressed still holds the wheel a little.
constexpr float BRAKE_IDLE = 10.0f;

cVector Normalised(const cVector& v) {
  const float len = v.Len();
  return len < NORMALISE_EPSILON ? cVector(0, 0, 0) : v * (1.0f / len);
}

// Moves v toward 0 by at most amount (amount >= 0); returns what was taken.
float TowardZero(float& v, float amount) {
  const float taken = std::min(std::fabs(v), amount);
  v -= std::copysign(taken, v);
  return taken;
}
}  // namespace

struct cPhWheel::sProbeSums {
  sContact probe;
  int count = 0;
  float deepest = -1.0f;
  float depth = 0;
  cVector normal{0, 0, 0};
  cVector point{0, 0, 0};
};

void cPhWheel::Integrate(float dt) {
  if (!wheelActive) return;
  previousTravel = travel;
  spinAngle += dt * spin;
  travel += dt * gravity.y * STRUT_EXTENSION;
  if (travel < 0) travel = 0;
  load = 0;
  UpdatePlacement();
  tyre.effectiveRadius = tyre.ContactValue(0);
  forceSum.Set(0, 0, 0);
}

void cPhWheel::CountContact(sProbeSums& sums, float d, const cVector& m, const cVector& p, const cPPoly& face) {
  ++sums.count;
  sums.depth += d;
  sums.normal += m * d;
  sums.point += p * d;
  sums.probe.position += m * d;
  // A later contact must be strictly deeper to take the contact body over.
  if (d > sums.deepest) {
    sums.deepest = d;
    contactBody = face.owner;
  }
}

int cPhWheel::ResolveCollisions(cPPoly** polygons, int count) {
  if (!wheelActive) return 0;
  count = std::clamp(count, 0, CAR_SCRATCH_POLYGONS);
  sProbeSums sums;
  sums.probe.position = position;
  sums.probe.axis = axis[0];
  contactBody = nullptr;
  pushedCentre = position;
  bool done[CAR_SCRATCH_POLYGONS];
  for (int i = 0; i < count; ++i) {
    const cPPoly& face = *polygons[i];
    // A face turned against the strut is never tested, not even by its edges.
    done[i] = face.normal.Dotproduct(worldSuspensionAxis) < 0;
    if (done[i]) continue;
    sums.probe.radius = tyre.ContactValue(std::fabs(sums.probe.axis.Dotproduct(face.normal)));
    const float d = ContactTriangleSphere(face, sums.probe, false);
    if (!(d > 0)) continue;
    done[i] = true;
    CountContact(sums, d, sums.probe.normal, sums.probe.point, face);
  }
  for (int i = 0; i < count; ++i) {
    if (done[i]) continue;
    const cPPoly& face = *polygons[i];
    sums.probe.radius = tyre.ContactValue(std::fabs(sums.probe.axis.Dotproduct(face.normal)));
    const cVector* corners[3] = {&face.p0, &face.p1, &face.p2};
    for (int k = 0; k < 3; ++k) {
      const float d = ContactSegmentSphere(*corners[k], *corners[(k + 1) % 3], sums.probe);
      if (d > 0) CountContact(sums, d, sums.probe.normal, sums.probe.point, face);
    }
  }

  const bool wasInContact = contact != 0;
  if (!(sums.depth > 0)) {
    contactPointer = nullptr;
    contactId = 0;
    contactBody = nullptr;
    patchLateral = patchLongitudinal = previousPatchLateral = previousPatchLongitudinal = 0;
    contact = 0;
    return 0;
  }
  contactId = contactBody ? contactBody->id : 0;
  pushedCentre = sums.probe.position;
  const cVector n = Normalised(sums.normal);
  contactRecord.normal = n;
  contactRecord.p0 = sums.point * (1.0f / sums.depth);
  contactPointer = &contactRecord;
  contactNormal = n;
  const cVector& X = axis[0];
  tyre.effectiveRadius = tyre.ContactValue(std::fabs(X.Dotproduct(n)));
  // Forward spin rolls the car along its -Z axis, the way its driver's control takes forward.
  rollingDirection = Normalised(n % X);
  tyreContact = pushedCentre + (rollingDirection % X) * tyre.effectiveRadius;

  const cVector delta = pushedCentre - position;
  const float V = delta.Dotproduct(worldSuspensionAxis);
  travel += V;
  float A = V;
  const float end = SpringEnd();
  // Without a spring range there is no end of travel to bottom out against.
  if (end > 0 && travel > end) {
    const float excess = travel - end;
    A = V - excess;
    stateRecord.id = car ? car->id : 0;
    stateRecord.gameId = u32(index);
    stateRecord.otherId = 0;
    stateRecord.position.Set(excess / end, 0, 0);
    if (engine) engine->PostCollision(EV_WHEEL_STATE, &stateRecord);
    if (damage >= 0) {
      damage = std::clamp(damage + excess / end * 0.01f * 0.001f, 0.0f, 1.0f);
      if (damage == 1.0f) wheelActive = 0;
    }
    if (car) {
      const cVector& p = contactRecord.p0;
      cVector j;
      car->ImpulseAgainstStatic(j, n, p.x, p.y, p.z);
      if (j.Dotproduct(X) < 0) car->ApplyImpulseAtPoint(p.x, p.y, p.z, j);
    }
  } else if (travel < 0) {
    travel = 0;
    previousTravel = 0;
  }
  position += worldSuspensionAxis * A;

  if (wasInContact) {
    previousPatchLateral = patchLateral;
    previousPatchLongitudinal = patchLongitudinal;
  }
  const cVector w = delta - worldSuspensionAxis * V;
  const float L = std::fabs(sideForce[2]);
  patchLateral = std::clamp(w.Dotproduct(X), -L, L);
  patchLongitudinal = std::clamp(w.Dotproduct(axis[2]), -L, L);
  if (!wasInContact) {
    previousPatchLateral = patchLateral;
    previousPatchLongitudinal = patchLongitudinal;
  }
  const float scrub = w.SqrLen();
  if (scrub > WEAR_START_SQR && damage >= 0) {
    damage = std::clamp(damage + std::min(0.01f, scrub * 0.0023f) * 0.01f, 0.0f, 1.0f);
  }
  if (!wasInContact) previousTravel = travel;
  contact = 1;
  return 2;
}

void cPhWheel::ApplyForces(float dt) {
  if (!wheelActive) {
    load = 0;
    spin += driveTorque * tyre.invTeta * dt;
    return;
  }
  if (!(dt > 0)) return;
  const float brakeTorque = std::min(brakeMax, (brake + handbrake) * brakeMax);
  float budget = brakeTorque + BRAKE_IDLE;
  cVector F = forceSum;
  if (!contact) {
    patch.Set(0, 0, 0);
    slipVelocity.Set(0, 0, 0);
    patchSliding.Set(0, 0, 0);
    contactVelocity.Set(0, 0, 0);
    slipRatio = roadTorque = previousRoadTorque = previousTravelSpeed = load = 0;
    targetSpin = spin;
  } else {
    const cVector& X = axis[0];
    const cVector& Z = axis[2];
    const cVector n = contactRecord.normal;
    const float r = tyre.effectiveRadius;
    // Suspension.
    float u = (previousTravel - travel) / dt;
    if (u * previousTravelSpeed <= 0) u = (u + previousTravelSpeed) * 0.5f;
    previousTravelSpeed = travelSpeed = u;
    suspensionForce = u >= 0 ? spring.Value(travel) - dampOut.Value(u) : spring.Value(travel) + dampIn.Value(-u);
    const float f = suspensionForce + extraForce;
    if (f > 0) F += worldSuspensionAxis * f;
    // The patch spring.
    const float k = sideForce[0], c = sideForce[1];
    F += X * (k * patchLateral + c * (patchLateral - previousPatchLateral) * 100.0f);
    F += Z * (k * patchLongitudinal + c * (patchLongitudinal - previousPatchLongitudinal) * 100.0f);
    // Slip of the tread against the ground.
    surfaceSpeed = r * spin;
    const cVector vp = car ? car->PointVelocity(tyreContact - car->position) : cVector(0, 0, 0);
    contactVelocity = vp;
    const cVector s = vp - rollingDirection * surfaceSpeed - worldSuspensionAxis * u;
    slipVelocity = s.Dotproduct(slipVelocity) > 0 ? s : (s + slipVelocity) * 0.5f;
    slipVelocity -= n * slipVelocity.Dotproduct(n);
    const float vt = slipVelocity.Len();
    // The patch grows with the slip and relaxes as the wheel rolls.
    patch += slipVelocity * dt;
    patch -= n * patch.Dotproduct(n);
    const float l0 = patch.Len();
    if (l0 > PATCH_EPSILON) {
      const float vr = std::fabs(spin) * r;
      const float q = l0 - dt * tyre.curves[TYRE_SLIP].Value(vr) * vr;
      patch = q > 0 ? patch * (q / l0) : cVector(0, 0, 0);
    }
    cVector G(0, 0, 0);
    if (l0 > PATCH_EPSILON) G -= patch * (tyre.curves[TYRE_FORCE].Value(l0) / l0);
    if (vt > PATCH_EPSILON) G -= slipVelocity * (tyre.curves[TYRE_DAMPING].Value(vt) / vt);
    F += G;
    // The friction limit.
    const cVector N = n * F.Dotproduct(n);
    const cVector Ft = F - N;
    load = N.Len();
    const cFunction& frictionX = tyre.curves[TYRE_FRICTION_X];
    float mu = 1.0f;
    if (load != 0) {
      const float S = std::fabs(Ft.Dotproduct(X)), Q = std::fabs(Ft.Dotproduct(rollingDirection));
      const float a = tyre.frictionZ[1], b = tyre.frictionZ[0];
      mu = S + Q > 0 ? (frictionX.Value(slipRatio) * S + frictionX.Value(a * slipRatio) * b * Q) / (S + Q)
                     : frictionX.Value(slipRatio);
    }
    const float limit = mu * load;
    const float ftLength = Ft.Len();
    if (ftLength > limit) {
      F = N + Ft * (limit / ftLength);
      const float m = tyre.PatchAtForce(limit);
      const cVector old = patch;
      patch = Ft * (-m / ftLength);
      patchSliding = (old - patch) * (1.0f / dt);
      const float speed = vp.Len();
      slipRatio = speed > 0.001f ? patchSliding.Len() / speed : 0.0f;
    } else {
      patchSliding.Set(0, 0, 0);
      slipRatio = 0;
    }
    roadTorque = -rollingDirection.Dotproduct(F) * r;
    targetSpin = r > 0 ? vp.Dotproduct(rollingDirection) / r : 0.0f;
    budget += tyre.curves[TYRE_FRICTION_ROLL].Value(r * std::fabs(spin)) * load;
    if (car) car->AddForceAtOffset(tyreContact - car->position, F);
  }
  forceSum = F;
  SettleSpin(dt, budget, brakeTorque);
  const float t = std::clamp(-0.1f - spin * 0.02f, -0.3f, 0.3f);
  aligningTorque = (F % (rollingDirection * t + worldHub)).Dotproduct(axis[1]);
}

void cPhWheel::SettleSpin(float dt, float budget, float brakeTorque) {
  float& P = driveTorque;
  float& R = roadTorque;
  // Torques that change sign from one step to the next are averaged, which damps the flutter about a speed.
  if (P * previousDriveTorque <= 0) P = (P + previousDriveTorque) * 0.5f;
  if (R * previousRoadTorque <= 0) R = (R + previousRoadTorque) * 0.5f;
  previousDriveTorque = P;
  previousRoadTorque = R;
  // Without an inertia the wheel cannot spin.
  if (!(tyre.teta > 0)) {
    P = R = 0;
    return;
  }
  const float teta = tyre.teta;
  const float K = teta / dt;
  float B = budget;
  // The brake budget first holds the torques back: one pass, the smaller torque first.
  if (P * R >= 0) {
    const bool driveFirst = std::fabs(P) <= std::fabs(R);
    float& first = driveFirst ? P : R;
    float& second = driveFirst ? R : P;
    if (std::fabs(B) * 0.5f <= std::fabs(first)) {
      TowardZero(first, std::fabs(B) * 0.5f);
      B *= 0.5f;
    } else {
      B = std::copysign(std::fabs(B) - std::fabs(first), B);
      first = 0;
    }
    if (std::fabs(B) <= std::fabs(second)) {
      TowardZero(second, std::fabs(B));
      B = 0;
    } else {
      B = std::copysign(std::fabs(B) - std::fabs(second), B);
      second = 0;
    }
  } else {
    const bool driveLarger = std::fabs(P) > std::fabs(R);
    float& larger = driveLarger ? P : R;
    float& smaller = driveLarger ? R : P;
    larger = P + R;
    smaller = 0;
    if (B < std::fabs(larger)) {
      TowardZero(larger, B);
      B = 0;
    } else {
      B -= std::fabs(larger);
      larger = 0;
    }
  }
  float w0 = spin;
  // Each torque drives the spin toward its own speed and stops there.
  if (R != 0 && (spin - targetSpin) * R <= 0) {
    spin += R / teta * dt;
    if ((w0 - targetSpin) * (spin - targetSpin) <= 0) {
      spin = targetSpin;
      R = (w0 - targetSpin) * K + R;
    } else {
      R = 0;
    }
    if (spin != w0) w0 = spin;
  }
  driveApplied = 0;
  if (P != 0) {
    spin += P / teta * dt;
    if ((w0 - driveTargetSpin) * (spin - driveTargetSpin) <= 0) {
      spin = driveTargetSpin;
      P = (w0 - driveTargetSpin) * K + P;
    } else {
      P = 0;
    }
    driveApplied = 1;
    if (spin != w0) w0 = spin;
  }
  if (B != 0) {
    if (B * spin > 0) B = -B;
    spin += B / teta * dt;
    if (spin * w0 > 0) {
      B = 0;
    } else {
      spin = 0;
      B = K * w0 + B;
    }
    if (brakeTorque > 0) brakeApplied = 1;
  } else {
    brakeApplied = 0;
  }
  P = R = 0;
}
