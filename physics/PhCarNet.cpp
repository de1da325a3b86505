/*
 * Carries a car's state between the machine that simulates it and the ones that replicate it, and
 * wrecks and restores the car. A received record is checked before any of it is applied; then its
 * groups go to the interpolators, which the replicated car's step reads, while damage goes
 * straight to Damage. In the other direction the present state is compared with netSent, and the
 * changed groups pass through bitStream into the registered record. The PH_ID_NETMAIN bit picks
 * the side: packing needs it, unpacking refuses it. Explode and Revive share explosionTimer, where
 * nonzero means wrecked.
 */
#include <algorithm>
#include <cmath>

#include "kernel/Log.h"
#include "kernel/Random.h"
#include "network/NetClient.h"
#include "physics/CarControl.h"
#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "physics/PhHuman.h"
#include "physics/PhWheel.h"
#include "physics/PhysicsEvents.h"
#include "physics/PhCar.h"

namespace {
constexpr float CAR_WRECK_TIME = 5.0f;
constexpr float CAR_BLAST_RADIUS = 15.0f;
constexpr float CAR_BLAST_DAMAGE = 0.45f;

// A received axis must be a rotation's: far from unit length it would scale the replicated body.
bool IsUnitAxis(const cVector& v) {
  const float length = v.Len();
  // A NaN length fails both comparisons, so such an axis is refused as well.
  return length > 0.9f && length < 1.1f;
}

// Two received axes must span a frame: nearly parallel ones give none.
constexpr float CAR_AXES_MAX_COSINE = 0.5f;

// The axes are the record's only raw floats (its other values are small floats, finite and bounded by their
// encoding): a state whose axes are no rotation's is refused, with what failed named for the log.
const char* RefusedCarState(const sNetCarState& s, u32 got) {
  if (((got & cNetwork_Car::X_AXIS) && !IsUnitAxis(s.xAxis)) || ((got & cNetwork_Car::Y_AXIS) && !IsUnitAxis(s.yAxis)))
    return "axis not of unit length";
  // With lengths already held near 1, the dot product serves as the cosine: 0.5 asks for roughly
  // 60 to 120 degrees between the axes. The negated test also refuses NaN.
  if ((got & cNetwork_Car::X_AXIS) && (got & cNetwork_Car::Y_AXIS) &&
      !(std::fabs(s.xAxis.Dotproduct(s.yAxis)) <= CAR_AXES_MAX_COSINE))
    return "axes nearly parallel";
  return nullptr;
}
}  // namespace

// The timer must be exactly 0 for the step to run wheels and drivetrain again and for a later
// Explode to work. Damage and motion are left as they are.
u32 cPhCar::Revive() {
  active = true;
  explosionTimer = 0;
  id |= PH_TYPE_CAR;
  collideMask = CAR_COLLIDE_MASK;
  return id;
}

bool cPhCar::UnpackNetState(cNetBuffer& buffer) {
  if (id & PH_ID_NETMAIN) return false;
  // The record's reader checks the stream (length, raw floats); it starts from a clean scratch record so its mask
  // tells which groups arrived.
  cNetwork_Car received;
  received.SetID(int(id & 0xFF));
  if (!received.UnPack(&buffer)) return false;
  const u32 got = received.GetMask();
  const sNetCarState& s = received.state;
  // This comes before the first Recive, so a refused state leaves the interpolators and the damage
  // untouched.
  if (const char* fault = RefusedCarState(s, got)) {
    logWrite("***\tcPhCar: state of car %u refused: %s", id & 0xFF, fault);
    return false;
  }
  if (got & cNetwork_Car::POSITION) positionInterpolator.Recive(s.position, s.velocity);
  if (got & cNetwork_Car::X_AXIS) xAxisInterpolator.Recive(s.xAxis);
  if (got & cNetwork_Car::Y_AXIS) yAxisInterpolator.Recive(s.yAxis);
  if (got & cNetwork_Car::ANGULAR_VELOCITY) angularVelocityInterpolator.Recive(s.angularVelocity);
  for (int k = 0; k < 4; ++k)
    if (got & (cNetwork_Car::WHEEL_0 << k)) wheelInterpolators[k].Recive(s.wheelSpeed[k]);
  if (got & cNetwork_Car::ENGINE_SPEED) engineSpeedInterpolator.Recive(s.engineSpeed);
  if (got & cNetwork_Car::ENGINE_LOAD) engineLoadInterpolator.Recive(s.engineLoad);
  if (got & cNetwork_Car::STEERING) steeringInterpolator.Recive(s.steering);
  if (got & cNetwork_Car::DAMAGE) {
    const cVector zero(0, 0, 0);
    // The record carries total damage but Damage takes an increment: 0.3 here and 0.5 received
    // gives 0.2.
    Damage(s.damage - damage, 1.0f, u32(s.lastAttacker), true, &zero, &zero);
  }
  cInterpolator* all[] = {&positionInterpolator,    &xAxisInterpolator,       &yAxisInterpolator,
                          &angularVelocityInterpolator, &wheelInterpolators[0], &wheelInterpolators[1],
                          &wheelInterpolators[2],   &wheelInterpolators[3],   &engineSpeedInterpolator,
                          &engineLoadInterpolator,  &steeringInterpolator};
  // Timers restart even for groups that did not arrive, so all the interpolators count from the
  // same message.
  for (cInterpolator* i : all) i->ClearTimer();
  return true;
}

void cPhCar::Explode() {
  if (explosionTimer != 0) return;
  // Set before the blast loop, so if a damaged neighbour sets this car off again, that nested call
  // returns at once.
  explosionTimer = CAR_WRECK_TIME;
  if (id & PH_ID_NETMAIN) {
    velocity.y += 7.0f;
    RandomDraw();
    RandomDraw();
    // One draw serves all three components, scaled to -10..10: half of RANDOM_MAX gives 0, three
    // quarters gives 5.
    const float g = (float(RandomDraw()) * 2.0f / RANDOM_MAX - 1.0f) * 10.0f;
    angularVelocity = angularVelocity + cVector(g, g, g);
  }
  if (!engine) return;
  for (cPhObject* o = engine->GetObjectA(); o; o = o->next) {
    if (o == this || !o->active || !(o->id & (PH_FLAG_FK | PH_TYPE_HUMAN | PH_TYPE_CAR))) continue;
    const cVector centre = o->position + o->boxCentreOffset;
    const cVector toObject = centre - boxCentre;
    const float d = toObject.Len();
    if (!(d < CAR_BLAST_RADIUS)) continue;
    // Full weight up to 3 m, then a straight fall to 0 at 15 m: at 9 m the weight is 0.5 and the
    // damage 0.225.
    const float weight = d < 3.0f ? 1.0f : 1.0f - (d - 3.0f) / 12.0f;
    float amount = weight * CAR_BLAST_DAMAGE;
    if (o->id & PH_TYPE_HUMAN) amount *= o->GetExposure(position, false);
    // Damage is dealt only to bodies simulated here; the push below goes to replicated ones too.
    if (o->id & PH_ID_NETMAIN) {
      const cVector dir = d > 0 ? toObject * (1.0f / d) : cVector(0, 0, 0);
      o->Damage(amount, 1.0f, PH_NO_ATTACKER, false, &centre, &dir);
    }
    cVector q = centre;
    // Pushing at a random body point makes the blast turn the body as well. Scaling by pointCount
    // - 1 keeps a draw of RANDOM_MAX on the last point.
    if (o->pointCount > 0 && o->worldPoints) q = o->worldPoints[(o->pointCount - 1) * RandomDraw() / RANDOM_MAX];
    const cVector dir = q - boxCentre;
    const float len = dir.Len();
    if (len <= 0) continue;
    // The chosen point can lie beyond 15 m although the centre does not; the clamp keeps the push
    // from becoming a pull.
    const float s = std::max(0.0f, 1.0f - len / CAR_BLAST_RADIUS);
    const cVector force = dir * (s * CAR_BLAST_DAMAGE * 300000.0f / len);
    o->AddForceAtPoint(q.x, q.y, q.z, &force);
  }
  cCollision* rec = engine->GetNextCollision();
  rec->position = boxCentre;
  rec->kind = PH_COLL_CAR_EXPLOSION;
  rec->subtype = 0;
  rec->id = id;
  rec->gameId = gameId;
  rec->otherId = 0;
  rec->otherGameId = 0;
  rec->depth = 0;
  engine->PostCollision(EV_OBJ_HIT, rec);
}

void cPhCar::PackNetState() {
  if (!(id & PH_ID_NETMAIN)) return;
  // Registration is tried again at each pack until a client is running.
  if (!netRegistered) {
    netClient = RegisterWithActiveClient(&network, id);
    netRegistered = netClient != nullptr;
  }
  cCarControl* control = Control();
  const bool resend = control && control->TakeNetRefresh();
  sNetCarState now = netSent;
  now.position = position;
  now.velocity = velocity;
  now.xAxis = axis[0];
  now.yAxis = axis[1];
  now.angularVelocity = angularVelocity;
  for (int k = 0; k < 4; ++k) now.wheelSpeed[k] = k < WheelCount() ? Wheel(k)->spin : 0.0f;
  now.engineSpeed = carEngine.omega;
  now.engineLoad = carEngine.load;
  now.steering = control ? control->steering : 0.0f;
  now.damage = damage;
  now.lastAttacker = s32(lastAttacker);

  const sNetCarState& was = netSent;
  u32 groups = 0;
  // Comparisons are exact, and position and velocity share one group, so a change in either sends
  // both.
  if (resend || now.position != was.position || now.velocity != was.velocity) groups |= cNetwork_Car::POSITION;
  if (resend || now.xAxis != was.xAxis) groups |= cNetwork_Car::X_AXIS;
  if (resend || now.yAxis != was.yAxis) groups |= cNetwork_Car::Y_AXIS;
  if (resend || now.angularVelocity != was.angularVelocity) groups |= cNetwork_Car::ANGULAR_VELOCITY;
  for (int k = 0; k < 4; ++k)
    if (resend || (WheelCount() > 0 && now.wheelSpeed[k] != was.wheelSpeed[k])) groups |= cNetwork_Car::WHEEL_0 << k;
  if (resend || now.engineSpeed != was.engineSpeed) groups |= cNetwork_Car::ENGINE_SPEED;
  if (resend || now.engineLoad != was.engineLoad) groups |= cNetwork_Car::ENGINE_LOAD;
  if (resend || now.steering != was.steering) groups |= cNetwork_Car::STEERING;
  if (resend || now.damage != was.damage) groups |= cNetwork_Car::DAMAGE;
  if (!groups) return;
  // was refers to netSent, so this must stay after the last comparison.
  netSent = now;

  // The record's own writer lays out the groups; the record then takes them from the stream as if received.
  cNetwork_Car out;
  out.SetEnable(true);
  out.SetID(int(id & 0xFF));
  out.state = now;
  out.AddMask(groups);
  bitStream.Clean();
  out.Pack(&bitStream);
  bitStream.SetReadPosBits(10);
  network.UnPack(&bitStream);
}
