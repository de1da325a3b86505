// The car's part of the physics step: motion (its own, or a replicated car's from its interpolators), the level
// polygons kept while the car stays in its loose world box, and what follows the forces: engine and gearbox, the
// control, the wheel speed and the acceleration measure, the replication pack and the wreck timer.
#include <cstring>

#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhWheel.h"

namespace {
// Only the four wheels of a car's record are replicated.
constexpr int CAR_NET_WHEELS = 4;
}  // namespace

void cPhCar::ForceInterpolators() {
  positionInterpolator.Force(position, velocity);
  xAxisInterpolator.Force(axis[0]);
  yAxisInterpolator.Force(axis[1]);
  angularVelocityInterpolator.Force(angularVelocity);
  for (int k = 0; k < CAR_NET_WHEELS; ++k) wheelInterpolators[k].Force(k < WheelCount() ? wheels[k].spin : 0.0f);
  engineSpeedInterpolator.Force(carEngine.omega);
  engineLoadInterpolator.Force(carEngine.load);
  steeringInterpolator.Force(Control() ? Control()->steering : 0.0f);
}

void cPhCar::Integrate(float dt) {
  cCarControl* control = Control();
  if (id & PH_ID_NETMAIN) {
    cPhObject::Integrate(dt);
    positionInterpolator.Force(position, velocity);
    xAxisInterpolator.Force(axis[0]);
    yAxisInterpolator.Force(axis[1]);
    angularVelocityInterpolator.Force(angularVelocity);
    steeringInterpolator.Force(control ? control->steering : 0.0f);
  } else {
    previousPosition = position;
    for (int k = 0; k < 3; ++k) previousAxis[k] = axis[k];
    // A step of 0 takes the values where they stand.
    const auto follow = [dt](auto& interpolator, auto& value) {
      if (dt != 0) {
        interpolator.Interpolate(value);
      } else {
        interpolator.GetActual(value);
      }
    };
    if (dt != 0) {
      positionInterpolator.Interpolate(position, velocity, dt);
    } else {
      positionInterpolator.GetActual(position, velocity);
    }
    cVector x, y;
    follow(xAxisInterpolator, x);
    follow(yAxisInterpolator, y);
    const cVector z = ~(x % y);
    // Two received axes along one line span no frame: the car keeps the one it has.
    if (z.SqrLen() > 0) {
      axis[2] = z;
      axis[0] = ~x;
      axis[1] = axis[2] % axis[0];
    }
    follow(angularVelocityInterpolator, angularVelocity);
    follow(engineSpeedInterpolator, carEngine.omega);
    for (int k = 0; k < CAR_NET_WHEELS; ++k) {
      float spin = 0;
      follow(wheelInterpolators[k], spin);
      if (k < WheelCount()) wheels[k].spin = spin;
    }
    float steer = 0;
    follow(steeringInterpolator, steer);
    if (control) control->steering = steer;
    follow(engineLoadInterpolator, carEngine.load);
    UpdateWorldPoints();
    boxCentreOffset = LocalToWorldDir(localBoxCentre);
    facesUpToDate = false;
    CarryAttachments();
  }
  UpdateBoxFromWorldPoints(pointCount);
  // The cached polygons belong to the box they were gathered for.
  if (!boxFits) polygonCacheValid = false;
}

int cPhCar::CollideWithLevel(cPPoly** out, int maximum) {
  if (maximum > CAR_SCRATCH_POLYGONS) maximum = CAR_SCRATCH_POLYGONS;
  if (boxFits && polygonCacheValid) {
    const int n = cachedPolygons < maximum ? cachedPolygons : maximum;
    std::memcpy(out, polygonCache, sizeof(cPPoly*) * size_t(n > 0 ? n : 0));
    return n;
  }
  if (!(id & PH_ID_NETMAIN) && explosionTimer == 0) return 0;
  cachedPolygons = cPhObject::CollideWithLevel(out, maximum);
  std::memcpy(polygonCache, out, sizeof(cPPoly*) * size_t(cachedPolygons));
  polygonCacheValid = true;
  return cachedPolygons;
}

void cPhCar::ApplyForces(float dt) {
  const bool here = (id & PH_ID_NETMAIN) != 0;
  if (explosionTimer > 0) {
    // A wreck only falls and tumbles; a replicated wreck follows its interpolators.
    if (here) cPhObject::ApplyForces(dt);
  } else {
    if (here) {
      cPhObject::ApplyForces(dt);
      carEngine.Update(dt, velocity.Dotproduct(axis[2]));
      gearbox.Update(dt, carEngine);
    } else {
      force = contactForce = torque = contactTorque = positionCorrection = cVector(0, 0, 0);
      contactCount = 0;
    }
    if (cCarControl* control = Control()) control->PostEvent(dt);
    float sum = 0;
    for (int i = 0; i < WheelCount(); ++i) sum += wheels[i].spin * wheels[i].tyre.effectiveRadius;
    averageSpeed = WheelCount() > 0 ? sum / float(WheelCount()) : 0.0f;
    locator5History[2] = locator5History[1];
    locator5History[1] = locator5History[0];
    locator5History[0] = LocalToWorld(locatorPoint[5]);
    if (dt > 0) {
      const float k = 1.0f / dt;
      filteredAcceleration = filteredAcceleration * (1.0f - dt) +
                             (locator5History[0] + locator5History[2] - locator5History[1] * 2.0f) * k;
    }
  }
  if (cPhBase::engine && cPhBase::engine->netPacking && here && active) PackNetState();
  if (explosionTimer > 0) {
    explosionTimer -= dt;
    if (explosionTimer <= 0) {
      explosionTimer = 0;
      active = false;
    }
  }
}
