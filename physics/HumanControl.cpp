/*
 * Turns a player's or bot's inputs into the motion of a soldier on foot, or passes them to the
 * vehicle according to the seat held. On foot the inputs gather until UpdateMotion makes a
 * velocity of them; PostEvent seats the body in its vehicle, rebuilds the view axes and fades the
 * inputs. The vehicle pointer, the body's parent and the vehicle's seat table describe one fact
 * and have to change together. The rest finds a free spot to get out at and tells a bot what it
 * can see.
 */
#include "physics/HumanControl.h"

#include <algorithm>
#include <cmath>

#include "kernel/Log.h"
#include "physics/DataBlock.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhHuman.h"
#include "physics/PhProjectile.h"

namespace {
constexpr float KMH_TO_MS = 0.2777778f;
constexpr float PITCH_LIMIT = 1.2566371f;      // 72 degrees
constexpr float PASSENGER_LIMIT = 0.5235988f;  // 30 degrees
constexpr int MOTION_STEPS = 30;
constexpr int SETTLE_STEPS = 50;
constexpr int JUMP_STEPS = 10;
constexpr int COUNT_LIMIT = 1000;

// The distance to the body's face nearest along the cast, or the length when none is in the way. RayCast answers
// with the last face it meets in index order, so the cast is repeated over the part before each hit.
float NearestFace(cPhObject& body, const cVector& from, const cVector& direction, float length) {
  // A hit shortens the next cast, so the distance can only shrink. The bound of faceCount + 1
  // rounds leaves one for each face and a last one that misses, and ends the loop even if the same
  // face keeps answering.
  for (int i = 0; i <= body.faceCount; ++i) {
    cVector start = from;
    const float hit = body.RayCast(start, direction, length);
    if (hit < 0) break;
    length = hit;
  }
  return length;
}

}  // namespace

// Rodrigues' rotation by an angle in radians. The axis k must have unit length, or the result is
// stretched as well as turned.
cVector TurnAbout(const cVector& v, const cVector& k, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return v * c + (k % v) * s + k * (k.Dotproduct(v) * (1.0f - c));
}

cHumanControl::~cHumanControl() {
  // The vehicle's seat table points at this control, so the seat is given up before the control
  // goes away.
  if (Car()) vehicle->RemovePassanger(this, false);
}

cCarControl* cHumanControl::Car() const {
  // The body's reference to its vehicle is watched: once the vehicle is gone, so is its control.
  if (vehicle && (!body || !body->parent)) vehicle = nullptr;
  return vehicle;
}

bool cHumanControl::SetActive(bool active) {
  // Either way the body leaves the world at the end of the step.
  if (body) {
    body->active = active;
    body->alive = 0;
  }
  return active;
}

WeaponStates cHumanControl::StartShootPrimary() {
  if (!Car()) return cObjectControl::StartShootPrimary();
  // The trigger state is noted for any seat, but only the gunner's reaches the vehicle's weapon.
  primaryFiring = 1;
  return IsGunner() ? vehicle->StartShootPrimary(body) : WEAPON_NOT_READY;
}

WeaponStates cHumanControl::StartShootSecondary() {
  if (!Car()) return cObjectControl::StartShootSecondary();
  secondaryFiring = 1;
  return IsGunner() ? vehicle->StartShootSecondary(body, dualFire != 0) : WEAPON_NOT_READY;
}

void cHumanControl::StopShootPrimary() {
  if (!Car()) return cObjectControl::StopShootPrimary();
  primaryFiring = 0;
  if (IsGunner()) vehicle->StopShootPrimary();
}

void cHumanControl::StopShootSecondary() {
  if (!Car()) return cObjectControl::StopShootSecondary();
  secondaryFiring = 0;
  if (IsGunner()) vehicle->StopShootSecondary();
}

float cHumanControl::GetTarget(unsigned long& targetId, cVector& targetPosition) {
  if (IsGunner()) return vehicle->GetTarget(targetId, targetPosition);
  return cObjectControl::GetTarget(targetId, targetPosition);
}

float cHumanControl::GetAccuracy() {
  static const float factors[4] = {1.0f, 1.2f, 0.75f, 0.5f};
  // The two inputs are capped together, so walking diagonally costs no more than walking straight.
  // A stance factor of 0.75 at full movement gives 0.75 * 1.25 = 0.94.
  const float moving = std::min(std::fabs(forwardInput) + std::fabs(sidewaysInput), 1.0f);
  return factors[stance] * (1.0f + 0.25f * moving);
}

void cHumanControl::LoadFromText(const char* file) {
  cDataBlock block(file);
  if (!block.Open("humandata")) {
    logWrite("Missing human ! <%s>", file ? file : "");
    return;
  }
  // Speeds and the jump height may be 0 (a soldier that cannot run or jump), never negative.
  const auto notNegative = [&block](float& out) {
    float v;
    if (!block.Float(v)) return false;
    if (v < 0.0f) {
      block.Refuse("negative value");
      return false;
    }
    out = v;
    return true;
  };
  while (block.NextKey()) {
    float v;
    if (block.Is("mass")) {
      // The mass and its inverse are set together, as one without the other would make the body
      // inconsistent.
      if (block.Positive(v) && body) body->mass = v, body->inverseMass = 1.0f / v;
    } else if (block.Is("height")) {
      block.Float(height);
    } else if (block.Is("walkSpeed")) {
      if (notNegative(v)) walkSpeed = v * KMH_TO_MS;
    } else if (block.Is("runSpeed")) {
      if (notNegative(v)) runSpeed = v * KMH_TO_MS;
    } else if (block.Is("crouchSpeed")) {
      if (notNegative(v)) crouchSpeed = v * KMH_TO_MS;
    } else if (block.Is("laySpeed")) {
      if (notNegative(v)) lieSpeed = v * KMH_TO_MS;
    } else if (block.Is("jumpHeight")) {
      // jumpRise is a time, not a height: a body under a gravity of 9.8 needs sqrt(2 * 1 / 9.8) =
      // 0.45 seconds to rise 1 unit. Jump multiplies it by the gravity to get a take-off speed,
      // here about 4.4.
      if (notNegative(v)) jumpRise = std::sqrt(2.0f * v / 9.8f);
    } else if (block.Is("maxElevation")) {
      // Kept as a cosine so that UpdateMotion can compare it with the y of the ground normal: 60
      // degrees becomes 0.5, and a steeper slope has a smaller y.
      if (block.Float(v)) maxSlope = std::cos(v * 0.017453292f);
    } else if (block.Is("minDamageSpeed")) {
      block.Float(minDamageSpeed);
    } else if (block.Is("damageScale")) {
      block.Float(damageScale);
    } else if (block.Is("minDamageDepth")) {
      block.Float(minDamageDepth);
    } else if (block.Is("damageScaleStatic")) {
      block.Float(staticDamageScale);
    } else {
      block.Skip();
    }
  }
}

float cHumanControl::GetStanceSpeed() const {
  switch (stance) {
    case STANCE_RUN: return runSpeed;
    case STANCE_CROUCH: return crouchSpeed;
    case STANCE_LIE: return lieSpeed;
    default: return walkSpeed;
  }
}

void cHumanControl::MoveForward(float f) {
  if (!Car()) {
    // Several calls may add up beyond 1 here; UpdateMotion limits the sum when it uses it.
    forwardInput += f;
    if (human) human->awake = MOTION_STEPS;
    return;
  }
  if (!IsDriver()) return;
  cCarControl& car = *vehicle;
  if (!car.IsEngineRunning()) {
    car.StartEngine();
    // Automatic shifting: gear 1 and reverse are engaged below, the gearbox shifts up and down by itself.
    car.SetGearboxMode(false);
  }
  car.throttleDirect = 0;
  car.brakeDirect = 0;
  bool drive = false;
  if (f > 0) {
    // Forward input drives if the car has rolled forward for more than 10 counted steps or has
    // stood for more than 50; otherwise it brakes. A car rolling backwards is therefore braked to
    // a stop and held before gear 1 takes over. Reverse works the same way with the signs turned.
    drive = driveDirection > 10 || standstill > 50;
    if (drive && car.GetGear() < 1) car.SetGear(1);
  } else if (f < 0) {
    drive = driveDirection < -10 || standstill > 50;
    if (drive) car.SetGear(-1);
  }
  car.throttleKey = drive ? 1 : 0;
  car.brakeKey = (f != 0 && !drive) ? 1 : 0;
}

void cHumanControl::MoveSideways(float s) {
  if (!Car()) {
    sidewaysInput = std::clamp(sidewaysInput + s, -1.0f, 1.0f);
    if (s != 0 && human) human->awake = MOTION_STEPS;
    return;
  }
  if (!IsDriver()) return;
  if (s != 0) vehicle->steeringDirect = 0;
  // Steering counts the other way round from the sideways input, just as Turn subtracts its yaw
  // for the driver.
  vehicle->steeringInput = s > 0 ? -1.0f : s < 0 ? 1.0f : 0.0f;
}

void cHumanControl::Turn(float yawArg, float pitchArg) {
  if (!Car()) {
    yaw += yawArg;
    if (human) human->UpdateOrientation();
    pitch = std::clamp(pitch - pitchArg, -PITCH_LIMIT, PITCH_LIMIT);
    // A turn asks for a single step of motion. The test for 0 keeps it from cutting short a longer
    // run, such as the 30 steps that walking sets.
    if ((yawArg != 0 || pitchArg != 0) && human && human->awake == 0) human->awake = 1;
    return;
  }
  if (IsDriver()) {
    if (yawArg != 0) {
      vehicle->steeringDirect = 0;
      vehicle->steering = std::clamp(vehicle->steering - yawArg, -vehicle->steeringLimit, vehicle->steeringLimit);
    }
  } else if (IsGunner()) {
    vehicle->AimPrimary(-pitchArg, yawArg);
    // The angles are read back from the vehicle, so the soldier's view follows the aim that the
    // vehicle actually took.
    vehicle->GetAimPrimary(pitch, yaw);
  } else {
    pitch = std::clamp(-pitchArg, -PASSENGER_LIMIT, PASSENGER_LIMIT);
    yaw = std::clamp(yaw + yawArg, -PASSENGER_LIMIT, PASSENGER_LIMIT);
  }
}

bool cHumanControl::Jump(bool requested) {
  if (Car()) {
    // In a vehicle the jump key is the driver's handbrake, and the other seats ignore it.
    if (IsDriver()) vehicle->handbrakeKey = requested ? 1 : 0;
    return true;
  }
  if (requested && human && human->onGround) {
    // Gravity points down, so subtracting its negative y adds upward speed to what the body
    // already has.
    body->velocity.y -= body->gravity.y * jumpRise;
    human->awake = MOTION_STEPS;
    jumping = 1;
    // While this timer runs, UpdateMotion lets the soldier steer in the air, so a jump from
    // standing can still gain forward speed. PostEvent counts it down.
    jumpTimer = JUMP_STEPS;
    return true;
  }
  // Letting go of the key succeeds, while a jump that could not start reports false.
  return !requested;
}

int cHumanControl::SetMoveMode(int next) {
  // Bots reach this through the plug-in: the stance indexes the stance heights.
  if (next < STANCE_WALK || next > STANCE_LIE) {
    logWrite("***\tPHYSICS: stance %d refused", next);
    return stance;
  }
  if (!human || !human->onGround) return stance;
  const float need = GetStanceHeight(next);
  // Only a taller stance needs a test for room; getting lower fits wherever the soldier already
  // is.
  if (need > GetStanceHeight(stance) && body->engine) {
    cPhEngine& world = *body->engine;
    const cVector from = body->position + cVector(0, body->boxSize.y * 0.5f, 0);
    const cVector up(0, 1, 0), down(0, -1, 0);
    cVector start = from;
    // Free space above and below the point is added up, and a cast that meets nothing counts as
    // the full need. With a need of 1.8, a ceiling 0.9 above and a floor 0.7 below leave 1.6, so
    // the old stance stays.
    float upRoom = world.GetNearestPoint(start, up, need);
    if (upRoom < 0) upRoom = need;
    start = from;
    float downRoom = world.GetNearestPoint(start, down, need);
    if (downRoom < 0) downRoom = need;
    if (upRoom + downRoom < need) return stance;
    for (cPhObject* o = world.GetObjectA(); o; o = o->next) {
      if (o == body || !o->active || !(o->id & PH_TYPE_CAR)) continue;
      // The room left by the level is the length of these casts, so a car can only reduce it
      // further.
      upRoom = NearestFace(*o, from, up, upRoom);
      downRoom = NearestFace(*o, from, down, downRoom);
    }
    if (upRoom + downRoom < need) return stance;
  }
  stance = next;
  human->awake = MOTION_STEPS;
  human->settle = SETTLE_STEPS;
  return stance;
}

float cHumanControl::GetPitchRatio() const {
  // A gunner's pitch is measured against the vehicle's own limit, provided that it is above 0 and
  // can be divided by; the others use the 72 degrees allowed on foot.
  if (IsGunner() && vehicle->GetUDMAX() > 0) return pitch / vehicle->GetUDMAX();
  return pitch / PITCH_LIMIT;
}

void cHumanControl::GetMatrix(cMatrix& out) const {
  out.Ident();
  for (int k = 0; k < 3; ++k) out.SetRow(k, view[k]);
  out.SetTranslate(GetPosition());
}

void cHumanControl::Place(cVector& position, cVector& direction) {
  if (human) human->PlaceAt(position, direction, true);
}

cVector cHumanControl::GetVelocity() const { return body ? body->velocity : cVector(0, 0, 0); }
cVector cHumanControl::GetLocalVelocity() const {
  return body ? body->WorldToLocalDir(body->velocity) : cVector(0, 0, 0);
}
bool cHumanControl::IsMoving() const { return human && human->awake > 0; }
bool cHumanControl::IsInAir() const { return human && human->inAir; }
u32 cHumanControl::GetGroundMaterial() const { return human ? human->groundOwner : 0; }

void cHumanControl::UpdateInputs() {
  if (!body) return;
  const cVector& v = body->velocity;
  const float speed = GetStanceSpeed();
  // The motion on foot runs forward along the heading (Z) and sideways along X.
  forwardInput = speed > 0 ? std::clamp(v.Dotproduct(body->axis[2]) / speed, -1.0f, 1.0f) : 0.0f;
  sidewaysInput = speed > 0 ? std::clamp(v.Dotproduct(body->axis[0]) / speed, -1.0f, 1.0f) : 0.0f;
  // The soldier counts as jumping while it rises faster than 60 percent of the take-off speed that
  // Jump gives.
  jumping = (-0.6f * body->gravity.y * jumpRise < v.y) ? 1 : 0;
}

bool cHumanControl::UpdateNetHuman(cNetBuffer& buffer) { return human && human->UnpackState(&buffer); }

void cHumanControl::UpdateMotion(float dt) {
  if (Car() || !human) return;
  cVector v = body->velocity;
  const cVector n = human->groundNormal;
  const bool ground = human->onGround != 0;
  if (ground) {
    // The velocity is split into a part along the ground normal and a part along the surface, so
    // that friction slows the walk without touching the motion into or off the ground.
    const cVector vn = n * v.Dotproduct(n);
    cVector t = v - vn;
    const float len = t.Len();
    // Friction takes groundStep off the speed along the surface, and a speed no greater than that
    // becomes zero rather than turning round. The same test keeps a zero length out of the
    // division.
    t = len > groundStep ? t * ((len - groundStep) / len) : cVector(0, 0, 0);
    v = t + vn;
  } else {
    v = v * 0.99f;
  }
  if (ground || jumpTimer > 0) {
    const float f = std::clamp(forwardInput, -1.0f, 1.0f);
    const float s = sidewaysInput;
    cVector forward = body->axis[2], side = body->axis[0];
    if (ground && n.y > maxSlope) {
      // On a walkable slope both directions are laid into the surface, so the soldier walks along
      // it instead of into it. On steeper ground they stay as the body has them.
      forward = ~(forward - n * forward.Dotproduct(n));
      side = ~(side - n * side.Dotproduct(n));
    }
    // Twice the friction step: on the ground full input gains one groundStep a call after
    // friction, until the stance speed caps it.
    v += (forward * f + side * s) * (2.0f * groundStep);
    const float speed = GetStanceSpeed();
    if (ground) {
      const cVector vn = n * v.Dotproduct(n);
      cVector t = v - vn;
      // The cap applies to the part along the surface and leaves the part along the normal alone.
      if (t.Len() > speed) t = t * (speed / t.Len());
      v = t + vn;
    } else {
      // In the air only the horizontal speed is capped, so the stance speed does not slow a jump
      // or a fall.
      cVector h(v.x, 0, v.z);
      if (h.Len() > speed) h = h * (speed / h.Len());
      v.Set(h.x, v.y, h.z);
    }
  }
  v.y += dt * body->gravity.y;
  body->velocity = v;
}

void cHumanControl::UpdateDriveCounts() {
  const cPhObject* car = GetVehicle();
  if (!car) return;
  // The car's front is its negative Z axis, so s is positive when it rolls forward.
  const float s = -car->velocity.Dotproduct(car->axis[2]);
  if (std::fabs(s) < 0.1f) {
    driveDirection = 0;
    ++standstill;
  } else {
    // driveDirection counts steps rolled one way, positive for forward, and starts again from 0
    // when the car changes direction.
    if ((driveDirection > 0 && s <= 0) || (driveDirection < 0 && s > 0)) {
      driveDirection = 0;
    } else {
      driveDirection += s > 0 ? 1 : -1;
    }
    // standstill survives until the car has rolled more than 50 steps one way. This lets
    // MoveForward keep driving after a start, since driveDirection has long passed 10 by the time
    // standstill is cleared.
    if (std::abs(driveDirection) > 50) standstill = 0;
  }
  // The limits keep both counters from overflowing during a long drive or a long stop.
  driveDirection = std::clamp(driveDirection, -COUNT_LIMIT, COUNT_LIMIT);
  standstill = std::clamp(standstill, 0, COUNT_LIMIT);
}

void cHumanControl::SeatBody() {
  cPhObject* car = GetVehicle();
  if (!car || !body) return;
  // Seats are the vehicle's locators 8 to 15.
  const int locator = std::clamp(8 + seat, 8, PH_LOCATORS - 1);
  cVector point = car->position, direction(0, 0, 0);
  vehicle->GetLocatorWorld(locator, point, direction);
  cVector forward = ~direction;
  // A seat whose locator has no direction, or one within about 26 degrees of vertical, faces the
  // car's front. A forward axis close to the up axis would leave their cross product below almost
  // without length.
  if (std::fabs(forward.y) > 0.9f || forward.SqrLen() == 0) forward = -car->axis[2];
  const cVector up = car->axis[1];
  body->position = point;
  body->axis[2] = forward;
  body->axis[1] = up;
  body->axis[0] = up % forward;
  body->velocity = car->velocity;
  // The box centre is stored apart from the position, so it has to be moved along by hand.
  body->boxCentre = body->position + body->boxCentreOffset;
}

void cHumanControl::TurnViewUp(float dt) {
  cVector normal = human->groundNormal;
  // Without PH_ID_NETMAIN the ground normal is found here, by a cast of length 1 straight down. If
  // it meets nothing, the normal stays zero and the next test gives up, as it does on ground
  // steeper than 60 degrees.
  if (!(body->id & PH_ID_NETMAIN) && body->engine) {
    cVector start = body->boxCentre;
    cPPoly* hit = nullptr;
    normal.Set(0, 0, 0);
    if (body->engine->GetNearestPoint(start, cVector(0, -1, 0), 1.0f, hit) >= 0 && hit) normal = hit->normal;
  }
  if (normal.y < 0.5f) return;
  const float angle = std::acos(std::clamp(viewUp.Dotproduct(normal), -1.0f, 1.0f));
  const float turn = angle - 0.6f * dt;
  if (turn <= 0) return;
  cVector k = viewUp % normal;
  // Parallel or opposite vectors have no cross product to serve as an axis, and normalising it
  // would fail.
  if (k.SqrLen() < 1e-12f) return;
  viewUp = ~TurnAbout(viewUp, ~k, turn);
}

void cHumanControl::PostEvent(float dt) {
  cObjectControl::PostEvent(dt);
  if (!body) return;
  if (Car()) {
    SeatBody();
    if (IsDriver()) UpdateDriveCounts();
    for (int k = 0; k < 3; ++k) view[k] = body->axis[k];
    if (IsGunner()) {
      vehicle->GetAimPrimary(pitch, yaw);
      // The yaw turns the view about its up axis first, and the pitch then turns it about the new
      // side axis. Rebuilding the third axis by a cross product after each turn keeps the three at
      // right angles.
      view[2] = TurnAbout(view[2], view[1], -yaw);
      view[0] = view[1] % view[2];
      view[2] = TurnAbout(view[2], view[0], -pitch);
      view[1] = view[2] % view[0];
    }
  } else {
    for (int k = 0; k < 3; ++k) view[k] = body->axis[k];
    if (human && stance == STANCE_LIE && human->awake > 0) {
      TurnViewUp(dt);
      if (human->awake == 0) human->awake = 1;
    }
    if (human && !human->inAir) jumping = 0;
    float& h = stanceHeight[StanceHeightIndex(stance)];
    // Keeps the greatest box height met in this stance, so a box that is lower for a moment does
    // not reduce it.
    h = std::max(h, body->boxSize.y);
  }
  // An input that is not renewed dies away on its own: 1 becomes 0.8, then 0.64 and so on.
  forwardInput *= 0.8f;
  sidewaysInput *= 0.8f;
  if (jumpTimer > 0) --jumpTimer;
}

// Vehicles.

cPhObject* cHumanControl::GetVehicle() const { return Car() ? vehicle->GetBody() : nullptr; }

bool cHumanControl::SetVehicle(cPhObject* vehicleBody) {
  if (!body) return false;
  // One seat at a time: a second seat table holding this soldier would keep its pointer after the soldier leaves
  // the first one or is deleted.
  if (vehicleBody && body->parent) return false;
  // The old vehicle has to stop watching this pointer before it is cleared or handed to another
  // vehicle.
  if (body->parent) body->parent->RemoveWatcher(&body->parent);
  body->parent = nullptr;
  driveDirection = 0;
  standstill = 0;
  if (!vehicleBody) return true;
  // The body's reference to its vehicle is watched (AddWatcher sets it): a vehicle that cannot watch it is not
  // entered.
  return vehicleBody->AddWatcher(&body->parent);
}

bool cHumanControl::CanEnterVehicle(cCarControl* v) const {
  if (stance == STANCE_LIE || !v || !v->GetBody() || !body || !body->engine) return false;
  const cPhObject* car = v->GetBody();
  // The straight line from the car's middle to the soldier's must be free, so nobody gets in
  // through a wall.
  return !body->engine->IsBlocked(car->boxCentre, body->boxCentre - car->boxCentre, 1.0f);
}

void cHumanControl::TakeSeatAngles() {
  if (IsGunner()) {
    vehicle->GetAimPrimary(pitch, yaw);
  } else {
    pitch = 0;
    yaw = 0;
  }
}

bool cHumanControl::EnterVehicle(cCarControl* v, int seat_) {
  if (Car() || !v || !body) return false;
  // Taken before seating, because TakeSeatAngles replaces yaw with the seat's own angle.
  const float yawBefore = yaw;
  // A refused seat ends the call here, before this control has stored anything about the vehicle.
  if (!v->SetPassanger(this, car_passanger(seat_))) return false;
  vehicle = v;
  seat = seat_;
  // The entry point is kept in the car's own frame, so it stays beside the same door however far
  // the car drives before the soldier gets out.
  entryPosition = v->Global2Object(body->position);
  entryCentre = v->Global2Object(body->boxCentre);
  entryYaw = yawBefore;
  TakeSeatAngles();
  if (human) human->settle = SETTLE_STEPS;
  return true;
}

bool cHumanControl::ChangeSeat(int seat_, bool keepMaster) {
  if (!Car()) return false;
  cCarControl* v = vehicle;
  const int old = seat;
  // The old seat is given up first, because SetVehicle refuses a body that still has a vehicle.
  v->RemovePassanger(this, keepMaster);
  if (!v->SetPassanger(this, car_passanger(seat_))) {
    // The seat is taken: back to the old one.
    if (!v->SetPassanger(this, car_passanger(old))) {
      // Both seats are lost, so the soldier is now on foot. The caller also gets false when the
      // old seat was regained, and Car() tells the two cases apart.
      vehicle = nullptr;
      return false;
    }
    return false;
  }
  seat = seat_;
  TakeSeatAngles();
  if (human) human->settle = SETTLE_STEPS;
  return true;
}

bool cHumanControl::ExitBlocked(const cVector& from, const cVector& to) const {
  // Needs a body that has an engine; ExitVehicle makes sure of both before it comes here.
  cPhEngine& world = *body->engine;
  if (world.IsBlocked(from, to - from, 1.0f)) return true;
  const cPhObject* own = GetVehicle();
  const cVector centre = body->boxCentre;
  for (cPhObject* o = world.GetObjectA(); o; o = o->next) {
    // The way out starts in the middle of the soldier's own car, so that car is left out of the
    // test.
    if (o == own || o == body || !o->active || !(o->id & PH_TYPE_CAR)) continue;
    const cVector d = o->boxCentre - centre;
    const float reach = o->radius + body->radius;
    // Cars whose bounding spheres do not touch the soldier's are dropped before the dearer segment
    // test.
    if (d.SqrLen() > reach * reach) continue;
    if (!o->IsSegmentFree(from, to)) return true;
  }
  return false;
}

void cHumanControl::ExitVehicle(bool keepMaster) {
  cPhObject* car = GetVehicle();
  if (!car || !body) return;
  const cVector centre = car->boxCentre;
  const cVector size = car->boxSize;
  const cVector entry = vehicle->Object2Global(entryCentre);
  // Tried in this order: the place of entry, the two sides, the two ends, above and below, the
  // last six half a unit clear of the car's box.
  const cVector candidates[7] = {
      entry,
      centre + car->axis[0] * (size.x + 0.5f),
      centre - car->axis[0] * (size.x + 0.5f),
      centre + car->axis[2] * (size.z + 0.5f),
      centre - car->axis[2] * (size.z + 0.5f),
      centre + car->axis[1] * (size.y + 0.5f),
      centre - car->axis[1] * (size.y + 0.5f),
  };
  // A spot is free when the way from the car's middle reaches it and the soldier's body fits there: a spot whose
  // middle lies just short of a wall would leave the body inside the wall, with no floor under it.
  const float half = 0.5f * std::max(body->boxSize.x, body->boxSize.z);
  const cVector reach[4] = {cVector(half, 0, 0), cVector(-half, 0, 0), cVector(0, 0, half), cVector(0, 0, -half)};
  const auto blockedAt = [&](const cVector& at) {
    if (ExitBlocked(centre, at)) return true;
    for (const cVector& r : reach)
      if (ExitBlocked(at, at + r)) return true;
    return false;
  };
  // If no candidate is free, the soldier still gets out, at the place of entry.
  cVector chosen = entry;
  if (body->engine) {
    for (const cVector& c : candidates) {
      bool blocked = false;
      for (int h = 0; h < 8 && !blocked; ++h) {
        // Eight heights from 0.4 below the spot to 0.3 above it must all be free, so a low
        // obstacle or a low roof rules the spot out.
        blocked = blockedAt(c + cVector(0, -0.4f + 0.1f * float(h), 0));
      }
      if (!blocked) {
        chosen = c;
        break;
      }
    }
  }
  const cVector carVelocity = car->velocity;
  const cVector direction = body->axis[2];
  if (human) {
    // The candidates are box centres, while PlaceAt takes the body's position, so the offset
    // between them is taken off.
    human->PlaceAt(chosen - body->boxCentreOffset, direction, false);
    human->awake = MOTION_STEPS;
    human->settle = SETTLE_STEPS;
  }
  pitch = 0;
  if (human) human->UpdateOrientation();
  // Set after placing the body, so the soldier leaves a moving car at the car's speed.
  body->velocity = carVelocity;
  // The vehicle and the gunner's role are noted before the seat is cleared. The weapons are then
  // stopped through v, because this control's own stop methods would by then reach the soldier's
  // hand weapons.
  cCarControl* v = vehicle;
  const bool gunner = IsGunner();
  v->RemovePassanger(this, keepMaster);
  vehicle = nullptr;
  if (gunner) {
    v->StopShootPrimary();
    v->StopShootSecondary();
  }
}

// In a vehicle only the gunner reloads; in the other seats the call does nothing, not even for the
// soldier's own weapon.
void cHumanControl::ReloadPrimary(int n) {
  if (!Car()) {
    cObjectControl::ReloadPrimary(n);
  } else if (IsGunner()) {
    vehicle->ReloadPrimary(n);
  }
}

void cHumanControl::ReloadSecondary(int n) {
  if (!Car()) {
    cObjectControl::ReloadSecondary(n);
  } else if (IsGunner()) {
    vehicle->ReloadSecondary(n);
  }
}

// Bot perception.

bool cHumanControl::Visible(const cVector& eye, const cVector& e, const cVector& d, int coneCount,
                            const sViewCone* cones) const {
  const float dd = d.SqrLen();
  int blocked = -1;  // every cone tests the same line of sight: it is cast once, when a cone first needs it
  for (int c = 0; c < coneCount; ++c) {
    const sViewCone& cone = cones[c];
    if (!(dd < cone.range2)) continue;
    // A negative range squares to a positive range2, so such a cone notices everything within that
    // distance, even behind the viewer or a wall. A range of 0 has already failed the distance
    // test.
    if (cone.range <= 0) return true;
    const float de = d.Dotproduct(e);
    // Compares signed squares of cosines, which saves a square root and keeps targets behind the
    // viewer negative. A cone angle of 60 degrees gives 0.25; a target 45 degrees off gives 0.5
    // and passes, one at 120 degrees gives -0.25 and fails. This needs e to be a unit vector.
    const float signedCos2 = dd > 0 ? de * std::fabs(de) / dd : 1.0f;
    if (!(signedCos2 > cone.cos2)) continue;
    // A negative angle has the same cosine as its positive twin but skips the line-of-sight test,
    // so that cone sees through walls.
    if (cone.angle > 0) {
      if (blocked < 0) blocked = body->engine->IsBlocked(eye, d, 1.0f) ? 1 : 0;
      if (blocked) continue;
    }
    return true;
  }
  return false;
}

namespace {
// The caller gives a range and an angle in degrees, measured from the line of view to the cone's
// edge. The squares that Visible compares are filled in here, so this has to run before it.
void FillCones(int coneCount, sViewCone* cones) {
  for (int c = 0; c < coneCount; ++c) {
    const float cs = std::cos(cones[c].angle * 0.017453292f);
    cones[c].range2 = cones[c].range * cones[c].range;
    cones[c].cos2 = cs * std::fabs(cs);
  }
}
}  // namespace

int cHumanControl::FindVisibleObjects(u32* ids, int maximum, int coneCount, sViewCone* cones, u32 typeMask,
                                      u64 passOver) {
  if (!body || !body->engine || !ids || !cones || maximum <= 0 || coneCount <= 0) return 0;
  FillCones(coneCount, cones);
  cVector eye, e;
  GetLocatorWorld(0, eye, e);
  const u32 counter = human ? human->visibilityCounter++ : 0;
  int n = 0;
  // The search stops when the array is full, so with too many visible objects the order of the
  // list decides, not the distance.
  for (cPhObject* o = body->engine->GetObjectA(); o && n < maximum; o = o->next) {
    if (o == body || !o->active || !(o->id & typeMask)) continue;
    // passOver holds one bit for each gameId below 64. The range test comes first because shifting
    // a 64-bit value by 64 or more is undefined.
    if (o->gameId < 64 && (passOver >> o->gameId & 1)) continue;
    cVector aim = o->position;
    if (o->id & PH_TYPE_HUMAN) {
      // Aims at one of five points at 0.1, 0.3, 0.5, 0.7 and 0.9 of the box height. The counter
      // moves on with each call, so a soldier half hidden behind a wall is found in some calls and
      // missed in others.
      const u32 k = (o->id + counter) % 5;
      aim += o->axis[1] * ((0.2f * float(k) + 0.1f) * o->boxSize.y);
    }
    if (Visible(eye, e, aim - eye, coneCount, cones)) ids[n++] = o->gameId;
  }
  return n;
}

int cHumanControl::FindVisibleProjectiles(sVisibleProjectile* out, int maximum, int coneCount, sViewCone* cones) {
  if (!body || !body->engine || !out || !cones || maximum <= 0 || coneCount <= 0) return 0;
  FillCones(coneCount, cones);
  cVector eye, e;
  GetLocatorWorld(0, eye, e);
  if (human) ++human->visibilityCounter;
  int n = 0;
  for (cPhObject* o = body->engine->GetObjectA(); o && n < maximum; o = o->next) {
    if (o->id == body->id || !o->active || !(o->id & PH_TYPE_PROJECTILE)) continue;
    cPhProjectile* shot = o->AsProjectile();
    if (!shot || shot->weaponType == WEAPON_BULLET) continue;  // bullets are never seen
    // Projectiles are tested at their position alone, without the changing aim points used for
    // soldiers.
    if (!Visible(eye, e, o->position - eye, coneCount, cones)) continue;
    out[n].weaponType = shot->weaponType;
    out[n].subtype = shot->weaponSubtype;
    out[n].position = o->position;
    ++n;
  }
  return n;
}
