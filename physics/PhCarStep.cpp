// The car's part of the physics step: motion (its own, or a replicated car's from its interpolators), the level
// polygons kept while the car stays in its loose world box, and what follows the forces: engine and gearbox, the
// control, the wheel speed and the acceleration measure, the replication pack and the wreck timer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/CarControl.h"
#include "physics/Collision.h"
#include "physics/ContactTests.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhWheel.h"
#include "physics/SphereSpace.h"

namespace {
// Only the four wheels of a car's record are replicated.
constexpr int CAR_NET_WHEELS = 4;
// Lengths below this count as zero, which keeps the divisions by them from blowing up.
constexpr float NORMALISE_EPSILON = 1e-10f;
// The smoothed steering follows the control's at this rate (1/s).
constexpr float STEERING_LAG = 3.0f;
// Above this mean spin of the steered wheels (rad/s) the steering feedback is the aligning torque alone.
constexpr float FEEDBACK_SPIN = 15.0f;
// The tilt of the body model: acceleration limits and the angles per unit.
constexpr float TILT_LIMIT = 10.0f;
constexpr float TILT_PITCH = 0.033f;
constexpr float TILT_ROLL = -0.013f;
constexpr float TILT_STEER = 0.91f;
constexpr float STEERING_WHEEL_TURN = 0.5f;
}  // namespace

// Wheels the car lacks are forced to 0, and a car without a control counts as steering straight,
// so each interpolator gets a defined value.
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
    // Keeping these at the car's own motion means they start from the present pose if the car
    // stops being simulated here.
    positionInterpolator.Force(position, velocity);
    xAxisInterpolator.Force(axis[0]);
    yAxisInterpolator.Force(axis[1]);
    angularVelocityInterpolator.Force(angularVelocity);
    steeringInterpolator.Force(control ? control->steering : 0.0f);
  } else {
    // The base's Integrate does not run for a replicated car, so the previous pose is saved here,
    // before the interpolators overwrite it.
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
    // The axes are interpolated separately and may no longer be perpendicular. The x direction is
    // kept and y is rebuilt from it: x (1,0,0) with y (0.1,1,0) gives z (0,0,1) and y (0,1,0).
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
      // The interpolator is run even where the car has no such wheel; the value is then dropped.
      float spin = 0;
      follow(wheelInterpolators[k], spin);
      if (k < WheelCount()) wheels[k].spin = spin;
    }
    float steer = 0;
    follow(steeringInterpolator, steer);
    // Handing the received steering to the control lets the code below read it the same way for
    // both kinds of car.
    if (control) control->steering = steer;
    follow(engineLoadInterpolator, carEngine.load);
    // What derives from the pose is renewed by hand here, after position and axes are final.
    UpdateWorldPoints();
    boxCentreOffset = LocalToWorldDir(localBoxCentre);
    facesUpToDate = false;
    CarryAttachments();
  }
  if (explosionTimer == 0) {
    steering = control ? control->steering : 0.0f;
    UpdateAxles();
    // Uses the steering of the step before, so it must precede the next line. With lastSteering 1,
    // a smoothed value of 0 and dt 0.1, the smoothed value moves to 0.3.
    smoothedSteering += (lastSteering - smoothedSteering) * dt * STEERING_LAG;
    lastSteering = steering;
    if (id & PH_ID_NETMAIN) {
      carEngine.SetThrottle(control ? control->throttle : 0.0f);
      RunDrivetrain(dt);
    }
    for (int i = 0; i < WheelCount(); ++i) wheels[i].Integrate(dt);
    if ((id & PH_ID_NETMAIN) && WheelCount() > 0) {
      const float forward = velocity.Dotproduct(axis[2]);
      // The offset runs only along the car's length, to the height of neither wheel nor ground, so
      // down force can pitch the car but does not roll it. The curve is read at the signed forward
      // speed.
      AddForceAtOffset(axis[2] * wheels[0].attach.z, axis[1] * curves[CAR_REAR_DOWNFORCE].Value(forward));
      if (WheelCount() > 2) {
        AddForceAtOffset(axis[2] * wheels[2].attach.z, axis[1] * curves[CAR_FRONT_DOWNFORCE].Value(forward));
      }
    }
    if ((id & PH_ID_NETMAIN) && control) UpdateSteeringFeedback(*control);
  }
  UpdateBoxFromWorldPoints(pointCount);
  // The cached polygons belong to the box they were gathered for.
  if (!boxFits) polygonCacheValid = false;
}

int cPhCar::CollideWithLevel(cPPoly** out, int maximum) {
  if (maximum > CAR_SCRATCH_POLYGONS) maximum = CAR_SCRATCH_POLYGONS;
  if (boxFits && polygonCacheValid) {
    // The cache may hold more polygons than this caller has room for; the surplus is left out.
    const int n = cachedPolygons < maximum ? cachedPolygons : maximum;
    std::memcpy(out, polygonCache, sizeof(cPPoly*) * size_t(n > 0 ? n : 0));
    return n;
  }
  // Leaving before the gather keeps the cache invalid, so if the car is wrecked later it gathers
  // afresh instead of finding an empty list.
  if (!(id & PH_ID_NETMAIN) && explosionTimer == 0) return 0;
  cachedPolygons = cPhObject::CollideWithLevel(out, maximum);
  // Fits because maximum was cut to CAR_SCRATCH_POLYGONS above. Integrate drops the cache once the
  // loose box no longer holds.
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
      for (int i = 0; i < WheelCount(); ++i) wheels[i].ApplyForces(dt);
      cPhObject::ApplyForces(dt);
      // The engine reads the forward speed after the body's own update, and the gearbox then reads
      // the engine's fresh state, so this order matters.
      carEngine.Update(dt, velocity.Dotproduct(axis[2]));
      gearbox.Update(dt, carEngine);
    } else {
      // Pushes from others, such as a blast, still reach a replicated car's sums; clearing them
      // each step keeps them from piling up.
      force = contactForce = torque = contactTorque = positionCorrection = cVector(0, 0, 0);
      contactCount = 0;
    }
    if (cCarControl* control = Control()) control->PostEvent(dt);
    float sum = 0;
    // Spin times effective radius is the wheel's ground speed: 50 rad/s at 0.3 m is 15 m/s.
    for (int i = 0; i < WheelCount(); ++i) sum += wheels[i].spin * wheels[i].tyre.effectiveRadius;
    averageSpeed = WheelCount() > 0 ? sum / float(WheelCount()) : 0.0f;
    locator5History[2] = locator5History[1];
    locator5History[1] = locator5History[0];
    locator5History[0] = LocalToWorld(locatorPoint[5]);
    if (dt > 0) {
      const float k = 1.0f / dt;
      // The second difference is acceleration times dt squared, so after the multiplication by k
      // it adds acceleration times dt, while the old value loses the share dt. A steady
      // acceleration is therefore reached at any step size: for 10 m/s² and dt 0.01, 0.1 is added
      // and 0.1 taken off a value of 10.
      filteredAcceleration = filteredAcceleration * (1.0f - dt) +
                             (locator5History[0] + locator5History[2] - locator5History[1] * 2.0f) * k;
    }
  }
  // Packing comes after the control has run and before the countdown clears active, so the last
  // step of a wreck is still packed.
  if (cPhBase::engine && cPhBase::engine->PacksForNetwork() && here && active) PackNetState();
  if (explosionTimer > 0) {
    explosionTimer -= dt;
    if (explosionTimer <= 0) {
      // Set to exactly 0 because Explode and Integrate compare the timer with 0. The car also goes
      // inactive here until something such as Revive activates it.
      explosionTimer = 0;
      active = false;
    }
  }
}

void cPhCar::UpdateAxles() {
  // Pairs 0-1 (rear) and 2-3 (front).
  for (int first = 0; first < 4 && first < WheelCount() - 1; first += 2) {
    cPhWheel& a = wheels[first];
    cPhWheel& b = wheels[first + 1];
    if (a.fixed) {
      // A rigid axle leans both wheels with it.
      float x = b.attach.x - a.attach.x, y = b.travel - a.travel;
      const float len = std::sqrt(x * x + y * y);
      x = len < NORMALISE_EPSILON ? 0.0f : x / len;
      y = len < NORMALISE_EPSILON ? 0.0f : y / len;
      a.localX = b.localX = cVector(x, y, 0);
      a.localY = b.localY = cVector(-y, x, 0);
    } else {
      a.localX = b.localX = cVector(1, 0, 0);
    }
    const float range = a.SpringEnd();
    const float x = range > 0 ? (a.travel - b.travel) / range : 0.0f;
    const cFunction& stabilizer = curves[first == 0 ? CAR_REAR_STABILIZER : CAR_FRONT_STABILIZER];
    // The difference in travel, as a share of the spring's range, picks the curve value that
    // scales the difference in spring force. Travels of 0.12 and 0.04 in a range of 0.2 read the
    // curve at 0.4; a value of 0.5 there and spring forces of 3000 and 1000 give 1000. The wheels
    // get it with opposite signs, so the pair resists roll without lifting the car.
    const float f = stabilizer.Value(std::fabs(x)) * (a.spring.Value(a.travel) - b.spring.Value(b.travel));
    a.extraForce = f;
    b.extraForce = -f;
  }
}

void cPhCar::RunDrivetrain(float dt) {
  if (!HasDrivetrain() || !rearLink || !frontLink) return;
  // Both axle links update before the centre link that joins them; the gearbox torque then enters
  // at the centre and is shared out by the axles. The gearbox finally gets the centre link's
  // inertia and speed, ready for its next Update in ApplyForces.
  rearLink->Update(dt);
  frontLink->Update(dt);
  centreLink->Update(dt);
  centreLink->AddTorque(gearbox.GetTorque());
  rearLink->Distribute(dt);
  frontLink->Distribute(dt);
  gearbox.SetTeta(centreLink->inertia);
  gearbox.SetAv(centreLink->speed);
}

void cPhCar::UpdateSteeringFeedback(const cCarControl& control) {
  steeringFeedback = 0;
  float spinSum = 0, loadSum = 0, factorSum = 0;
  const float shaft = gearbox.GetOutAv();
  // Besides summing the feedback, this loop hands the wheels their brake and the gearbox's output
  // speed, so skipping the call would leave them with old values. The steering factor is the
  // weight, so a wheel with factor 0 adds nothing to the feedback.
  for (int i = 0; i < WheelCount(); ++i) {
    cPhWheel& w = wheels[i];
    steeringFeedback -= w.aligningTorque * w.steeringFactor;
    w.brake = w.brakeReleased ? 0.0f : control.brake * w.brakeShare;
    spinSum += w.spin * w.steeringFactor;
    loadSum += w.load * w.steeringFactor;
    factorSum += w.steeringFactor;
    w.driveTargetSpin = shaft;
  }
  const float S = factorSum > 0 ? spinSum / factorSum : 0.0f;
  const float N = factorSum > 0 ? loadSum / factorSum : 0.0f;
  if (std::fabs(S) < FEEDBACK_SPIN) {
    // 0.06666667 is 1/15 and must change together with FEEDBACK_SPIN, so that the term fades to 0
    // exactly at that limit. lastSteering already holds this step's value. At spin 7.5, a lag of
    // -0.2 and a load of 4000, it adds 0.5 * -0.2 * 4000 * 0.003 = -1.2.
    steeringFeedback += (1.0f - std::fabs(S) * 0.06666667f) * (smoothedSteering - lastSteering) * N * 0.003f;
  }
  // The handbrake acts on the rear pair only.
  for (int i = 0; i < 2 && i < WheelCount(); ++i) wheels[i].handbrake = control.handbrake;
}

int cPhCar::EllipsoidContacts(cPPoly** polygons, int count, int room, cPhBase*& owner) {
  const float up = boxSize.y;
  if (count <= 0 || !(up > 0)) return 0;
  // Width and length are scaled to the height, so one radius of half the height serves in every
  // direction.
  const float sx = SphereScale(up, boxSize.x), sz = SphereScale(up, boxSize.z);
  const auto toSphere = [&](const cVector& v) { return ScaleAlongAxes(v, axis[0], sx, axis[2], sz); };
  const auto fromSphere = [&](const cVector& v) { return ScaleAlongAxes(v, axis[0], 1.0f / sx, axis[2], 1.0f / sz); };
  const cVector centre = position + boxCentreOffset;
  count = std::min(count, CAR_SCRATCH_POLYGONS);
  int copies = 0;
  cPPoly* sources[CAR_SCRATCH_POLYGONS];
  for (int i = 0; i < count; ++i) {
    const cPPoly& f = *polygons[i];
    // Polygons whose plane has the centre on it or behind it are dropped, so the hull is not
    // pushed by back faces.
    if ((centre - f.p0).Dotproduct(f.normal) <= 0) continue;
    sCarScratchPolygon& copy = polygonScratch[size_t(copies)];
    copy.polygon = f;
    copy.normal = f.normal;
    copy.polygon.p0 = toSphere(f.p0);
    copy.polygon.p1 = toSphere(f.p1);
    copy.polygon.p2 = toSphere(f.p2);
    // Uneven scaling changes a face's direction, so the copied normal no longer fits the moved
    // corners.
    copy.polygon.CalcNormal();
    // Contact records must point at the level's own polygon, since the scratch copy is overwritten
    // by the next call.
    sources[copies++] = polygons[i];
  }
  const cVector sphereCentre = toSphere(centre);
  const float r = up * 0.5f;
  // Needs no initial values: the first pass fills it for each copy unless the room runs out, and
  // then the second pass tests nothing.
  bool faceHit[CAR_SCRATCH_POLYGONS];
  int taken = 0;
  // Faces first; then the edges of the faces the sphere did not meet flat.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < copies && taken < room; ++i) {
      if (pass == 1 && faceHit[i]) continue;
      sContact s;
      s.position = sphereCentre;
      s.radius = r;
      const float d = ContactTriangleSphere(polygonScratch[size_t(i)].polygon, s, pass == 1);
      if (pass == 0) faceHit[i] = d > 0;
      if (!(d > 0)) continue;
      // Normals go back to the world by the same scaling that took points into sphere space, not
      // by its inverse; fromSphere would tilt them the wrong way.
      const cVector n = toSphere(s.normal);
      const float len = n.Len();
      // A contact without a direction pushes nowhere.
      if (len < NORMALISE_EPSILON) continue;
      cCollision* rec = engine->ring.Next();
      // Depth is negative for penetration. For a face, dividing by the length of the rescaled
      // normal turns the sphere-space depth into a world distance: 0.1 with length 0.5 is 0.2.
      rec->depth = pass == 0 ? -d / len : -d * len;
      rec->position = fromSphere(s.point);
      rec->direction = n * (1.0f / len);
      rec->pointIndex = -1;
      rec->polygon = sources[i];
      // With several contacts, the owner of the last one taken is what the caller receives.
      owner = sources[i]->owner;
      ++taken;
    }
  }
  return taken;
}

int cPhCar::ResolveCollisions(cPPoly** polygons, int count) {
  if (!engine) return 0;
  // Taken before any contact is gathered, it marks where this batch begins in the ring.
  cCollision* const remembered = engine->ring.GetCurrent();
  int result = 0;
  if (collisionFlags & PH_COLLIDE_LEVEL) {
    // A batch longer than the ring would overwrite its own first records.
    const int room = engine->ring.GetCount() - 1;
    cPhBase* owner = nullptr;
    int taken = GatherPointContacts(polygons, count, room, owner);
    // The hull gets only the room the point contacts left, so both together stay within the ring.
    const int hull = EllipsoidContacts(polygons, count, room - taken, owner);
    if (hull > 0) result = 2;
    taken += hull;
    ResolveLevelContacts(remembered, taken, owner);
  }
  if (explosionTimer > 0) return result;
  const int maximum = std::min(PH_SCRATCH_POLYGONS, CAR_SCRATCH_POLYGONS);
  for (int i = 0; i < WheelCount(); ++i) {
    cPhWheel& w = wheels[i];
    w.velocity = velocity;
    w.radius = w.tyre.effectiveRadius;
    // The wheel's polygons overwrite the caller's list, so the body's contacts must be finished by
    // now.
    const int n = w.CollideWithLevel(polygons, maximum);
    w.ResolveCollisions(polygons, n);
  }
  return result;
}

int cPhCar::CollideWithObject(cPhObject* other) {
  // The FK machine too meets a car from its side; projectiles and turret cars are handed over by the pair test.
  if (other->id & PH_TYPE_HUMAN) return other->CollideWithObject(this);
  return cPhObject::CollideWithObject(other);
}

void cPhCar::UpdateGraphics() {
  cPhObject::UpdateGraphics();
  const float steer = Control() ? Control()->steering : 0.0f;
  if (tiltMatrix) {
    tiltMatrix->Ident();
    tiltMatrix->Translate(weightPoint + locatorPoint[5]);
    // The pivot is locator 5, the point whose acceleration was measured. At the limit of 10 the
    // pitch angle is 0.33 and the roll angle 0.13 the other way.
    const float a = std::clamp(filteredAcceleration.Dotproduct(axis[2]), -TILT_LIMIT, TILT_LIMIT);
    const float b = std::clamp(filteredAcceleration.Dotproduct(axis[0]), -TILT_LIMIT, TILT_LIMIT);
    tiltMatrix->RotateByAxis(cVector(0, 1, 0), steer * TILT_STEER);
    tiltMatrix->RotateByAxis(cVector(1, 0, 0), a * TILT_PITCH);
    tiltMatrix->RotateByAxis(cVector(0, 0, 1), b * TILT_ROLL);
  }
  if (steeringMatrix) {
    steeringMatrix->Ident();
    steeringMatrix->Translate(weightPoint + locatorPoint[6]);
    steeringMatrix->RotateByAxis(~locatorDirection[6], steer * STEERING_WHEEL_TURN);
  }
  for (int i = 0; i < WheelCount(); ++i) {
    wheels[i].UpdateGraphics();
    // An odd index closes a pair whose two wheels are both updated by now: wheels 2 and 3 use axle
    // matrix 1.
    if (!(i & 1) || !axleMatrices || !axleMatrices[i / 2]) continue;
    const cPhWheel& a = wheels[i - 1];
    const cPhWheel& b = wheels[i];
    const cVector u = ~WorldToLocalDir(b.position - a.position);
    // Up, less its part along the axle, is perpendicular to the axle: u (0.8, 0.6, 0) leaves
    // (-0.48, 0.64, 0), normalised to (-0.6, 0.8, 0).
    const cVector v = ~(cVector(0, 1, 0) - u * u.y);
    const cVector w = u % v;
    cMatrix& m = *axleMatrices[i / 2];
    m.Ident();
    m.SetRow(0, LocalToWorldDir(u));
    m.SetRow(1, LocalToWorldDir(v));
    m.SetRow(2, LocalToWorldDir(w));
    m.SetTranslate((a.position + b.position) * 0.5f);
  }
}
