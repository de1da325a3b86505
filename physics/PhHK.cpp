/*
 * Flies a gunship body by formula instead of by forces. Integrate moves it with the velocity of
 * the step before, then Steer sets the new heading and speed, Attitude builds the axes from them,
 * and AimGun and MoveBeams point the gun and the beams from those axes. ApplyForces refreshes the
 * world points, runs the control, counts down the dying course and packs the network record.
 * SetTarget, Kill and Revive only change state and raise flags that later steps and records act
 * on. Both step methods do nothing until Place sets flying.
 */
#include "physics/PhHK.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "kernel/Random.h"
#include "network/NetClient.h"
#include "physics/Collision.h"
#include "physics/HKControl.h"
#include "physics/PhEngine.h"
#include "physics/PhysicsEvents.h"

namespace {
constexpr float HK_MASS = 10000.0f;
// Attitude multiplies its gains by this, so a larger value makes the body answer more strongly,
// unlike a physical inertia: 500 * 0.003 gives 1.5 of roll rate per unit of sideways velocity
// change.
constexpr float HK_ROLL_INERTIA = 0.003f;
constexpr float HK_PITCH_INERTIA = 0.002f;
constexpr float DEAD_ZONE = 11.0f;
// A cosine: the destination counts as behind once it lies more than about 134 degrees off the
// heading.
constexpr float BEHIND = -0.7f;
constexpr float APPROACH = 100.0f;
constexpr float GUN_RANGE = 200.0f;
constexpr float GUN_LIMIT = 1.2566371f;  // 72 degrees off the nose
constexpr float GUN_MISS = 10.0f;
constexpr float BURST = 0.5f;
constexpr float DRAW_SCALE = 1.0f / 32767.0f;
// Base distance of each beam's aim point along the nose from its locator: the first pair looks
// ahead, the second behind, the third a little ahead. MoveBeams adds a random part.
constexpr float BEAM_FORWARD[HK_BEAMS] = {50, 50, -10, -10, 20, 20};
constexpr float BEAM_DROP = 30.0f;

cVector Unit(const cVector& v) { return ~v; }

// v turned about the unit axis n by theta.
cVector Rotate(const cVector& v, const cVector& n, float theta) {
  // w is the part of v across n, and only that part turns. n must have unit length. At theta 0 the
  // result is v, at pi it is v - 2w.
  const cVector w = v - n * v.Dotproduct(n);
  return v + (n % w) * std::sin(theta) + w * (std::cos(theta) - 1.0f);
}

// Both must be unit vectors. The clamp matters because rounding can push the dot product of two
// equal directions just past 1, where acos gives NaN.
float AngleBetween(const cVector& a, const cVector& b) { return std::acos(std::clamp(a.Dotproduct(b), -1.0f, 1.0f)); }

// from turned towards `to` by theta; false when the two are (anti)parallel and no turn axis exists.
bool TurnTowards(const cVector& from, const cVector& to, float theta, cVector& out) {
  // The axis is computed before out is written, so out may be the same variable as `to`, as AimGun
  // uses it. On false, out keeps its old value.
  const cVector axis = from % to;
  if (axis.SqrLen() < 1e-20f) return false;
  out = Rotate(from, ~axis, theta);
  return true;
}

// A spring rate damped by the factor; a rate that the damping would flip stops.
float Damp(float rate, float factor) {
  if (rate == 0) return 0;
  // With the default gains the roll factor is 1 - 30 * 0.003 = 0.91. Were the damping raised until
  // the factor fell to 0 or below, the rate would stop instead of swinging back.
  const float damped = rate * factor;
  return damped * rate <= 0 ? 0.0f : damped;
}
}  // namespace

cPhHK::cPhHK(u32 flags) {
  id = flags | PH_TYPE_HK;
  collideMask = PH_TYPE_PROJECTILE;
  radius = 1.0f;
  mass = HK_MASS;
  inertia.x = HK_ROLL_INERTIA;
  inertia.z = HK_PITCH_INERTIA;
  SetControl(new cHKControl);
  // A locator at z 0 gets no sideways offset in MoveBeams, because the sign of z chooses the side.
  for (int i = 0; i < HK_BEAMS; ++i) {
    locatorPoint[HK_FIRST_BEAM_LOCATOR + i].Set(0, 0, 0);
    locatorDirection[HK_FIRST_BEAM_LOCATOR + i].Set(0, -1, 0);
  }
  // Two curves also set durations: the end of the dying speed curve is the length of the dying
  // course (see Kill), the end of the height curve the length of one approach.
  time = 0;
  speedCurve.Load("HK\\HKspeed.fv");
  heightCurve.Load("HK\\HKheight.fv");
  dyingSpeedCurve.Load("HK\\HKdieSpeed.fv");
  dyingLateralCurve.Load("HK\\HKdieLateral.fv");
  logWrite("---\tHK machine created (ID:%x)", id);
}

cPhHK::~cPhHK() {
  // Only an added record is taken back, and only from the client that still runs.
  if (netRegistered && netClient && ActiveNetClient() == netClient) netClient->RemoveInteligentObject(&network);
}

// An unchecked cast: the control must be a cHKControl or null. AimGun and MoveBeams handle the
// null.
cHKControl* cPhHK::HK() const { return static_cast<cHKControl*>(control); }

void cPhHK::Place(const cVector* position_, const cVector* direction) {
  // The body is its own destination at first, so it lies inside the dead zone and holds its
  // heading until SetTarget gives another point.
  if (position_) position = destination = *position_;
  if (direction) velocity = previousVelocity = *direction;
  flying = 1;
}

void cPhHK::SetTarget(const cVector& point, bool attack_, s32 owner_) {
  destination = point;
  // Steering starts again from nothing and grows to full strength over a second, so a new target
  // causes no jerk.
  turnBlend = 0;
  attack = attack_ ? 1 : 0;
  owner = owner_;
  if (!attack && control) control->StopShootPrimary();
  destinationChanged = 1;
}

void cPhHK::PostHit(int kind) {
  if (!engine) return;
  cCollision* rec = engine->GetNextCollision();
  rec->id = id;
  rec->gameId = gameId;
  rec->otherId = 0;
  rec->otherGameId = 0;
  rec->position = boxCentre;
  rec->kind = kind;
  rec->depth = 0;
  rec->polygon = nullptr;
  rec->value = damageThreshold;
  engine->PostCollision(EV_OBJ_HIT, rec);
}

void cPhHK::Kill() {
  // dyingTime counts down from the curve's length, so nonzero means already falling, and a second
  // hit neither restarts the course nor posts again.
  if (dyingTime != 0) return;
  dyingTime = dyingSpeedCurve.xMax;
  PostHit(PH_COLL_HK_KILLED);
  stateChanged = 1;
}

// Gives back what the end of the dying course in ApplyForces took away: the active mark, the HK
// type and the projectile mask. Curve time 0 returns speed and height to their cruise values.
void cPhHK::Revive() {
  dyingTime = 0;
  curveTime = 0;
  active = true;
  stateChanged = 1;
  id |= PH_TYPE_HK;
  collideMask = PH_TYPE_PROJECTILE;
}

void cPhHK::Steer(float dt, float s0) {
  const cVector direction = velocity;
  const cVector delta = destination - position;
  const float h = std::sqrt(delta.x * delta.x + delta.z * delta.z);
  cVector u = h < 1e-10f ? cVector(0, 0, 0) : cVector(delta.x, 0, delta.z) / h;
  // Inside the dead zone the velocity stays the unit heading from Integrate, so the body flies
  // straight on over its destination instead of circling tightly around it.
  if (h >= DEAD_ZONE) {
    float c = u.Dotproduct(direction);
    if (c >= 0) {
      turningAround = 0;
    } else {
      if (c < BEHIND && !turningAround) {
        turningAround = 1;
        turnSign = 1.0f;
      }
      // With the destination behind, a pull straight at it would mostly brake, so the pull goes
      // square to the heading, in the horizontal plane, until the destination is ahead again.
      u.Set(direction.z * turnSign, 0, -turnSign * direction.x);
      c = 0;
    }
    // The pull is a share of the speed per step. At speed 40 with the destination abeam, k = 40 *
    // 1 * 0.005 = 0.2, which turns the heading by about 0.005 rad; dead ahead it doubles but turns
    // nothing.
    const float k = s0 * (c + 1.0f) * 0.005f;
    velocity.x = previousVelocity.x + u.x * k * turnBlend;
    velocity.y = previousVelocity.y;
    velocity.z = previousVelocity.z + u.z * k * turnBlend;
    turnBlend = std::min(1.0f, turnBlend + dt);
  }
  const cVector d = Unit(velocity);
  const float range = std::max(h, DEAD_ZONE);

  if (dyingTime == 0) {
    // Steering decides the direction alone; the length always comes from the curve, so the pull
    // above cannot build up speed.
    velocity = d * speedCurve.Value(curveTime);
    position.y = heightCurve.Value(curveTime);
  } else {
    // Time since the kill: with a curve 6 s long and dyingTime at 4.5, e is 1.5. curveTime stands
    // still meanwhile, so the flight speed at the kill stays as the base.
    const float e = dyingSpeedCurve.xMax - dyingTime;
    velocity = d * (dyingSpeedCurve.Value(e) + speedCurve.Value(curveTime));
    velocity += Unit(cVector(d.z, 0, -d.x)) * dyingLateralCurve.Value(e);
  }

  // Curve time 0 means cruising. Coming within 100 of the destination starts the approach with a
  // tiny positive time, and past the end of the height curve it falls back to 0, ready to start
  // again.
  if (curveTime > 0) {
    if (dyingTime == 0) {
      curveTime += dt;
      if (curveTime > heightCurve.xMax) curveTime = 0;
    }
  } else if (range < APPROACH) {
    curveTime = 0.0001f;
  }
}

void cPhHK::Attitude(float dt) {
  const cVector a = previousVelocity - velocity;
  const cVector X = axis[0], Y = axis[1], Z = axis[2];
  (void)Y;
  // The axes are still those of the step before. A sideways velocity change tips the body, the
  // level term pulls its side axis back to horizontal, and the damping settles the swing.
  rollRate += Z.Dotproduct(a) * rollAccelGain * HK_ROLL_INERTIA;
  rollRate += Z.Dotproduct(velocity) * dt * 0.12f - rollLevelGain * Z.y * HK_ROLL_INERTIA;
  rollRate = Damp(rollRate, 1.0f - rollDamping * HK_ROLL_INERTIA);
  inertia.x = HK_ROLL_INERTIA;
  const float I = inertia.z;
  pitchRate -= X.Dotproduct(a) * pitchAccelGain * I;
  pitchRate += pitchLevelGain * X.y * I + X.Dotproduct(velocity) * I * dt * 40.0f;
  pitchRate = Damp(pitchRate, 1.0f - pitchDamping * I);
  // From here to the next Integrate this holds the step's velocity change, not a velocity;
  // Integrate refills it before Steer reads it.
  previousVelocity = a;

  const float T = 0.5f * time;
  // Sines of unrelated frequencies make a sway that does not visibly repeat, at most 0.003 * 1.9 =
  // 0.0057 rad of roll per step. It depends on time alone, which a full record carries, so other
  // machines can sway alike.
  roll += 0.003f * (0.5f * std::sin(5.32764f * T + 3.2345f) + 0.1f * std::sin(11.32764f * T + 6.6542345f) +
                    std::sin(2.394f * T) + 0.3f * std::sin(7.32764f * T + 5.352345f));
  pitch += 0.003f * (0.5f * std::sin(3.32764f * T + 1.345f) + 0.4f * std::sin(6.04764f * T + 2.2345f) +
                     0.2f * std::sin(7.32764f * T + 3.42345f) + std::sin(1.6894f * T));
  roll += dt * rollRate;
  pitch += dt * pitchRate;
  // Soft limits: past them the outward rate loses 3 percent a step, so the angles may overshoot a
  // little but are never cut off.
  if ((pitch < -0.5f && pitchRate < 0) || (pitch > 1.4f && pitchRate > 0)) pitchRate *= 0.97f;
  if ((roll < -1.0f && rollRate < 0) || (roll > 1.0f && rollRate > 0)) rollRate *= 0.97f;

  // The axes are built anew from the flight direction each step, so rounding does not pile up.
  // Roll comes first, about that direction, then pitch about the resulting side axis, which pitch
  // leaves unchanged.
  cVector x = Unit(velocity);
  cVector y = Rotate(cVector(0, 1, 0), x, -roll);
  const cVector z = x % y;
  const cVector zn = Unit(z);
  y = Rotate(y, zn, -pitch);
  x = Rotate(x, zn, -pitch);
  axis[0] = x;
  axis[1] = y;
  axis[2] = z;
}

void cPhHK::AimGun(float dt) {
  cHKControl* c = HK();
  if (!c) return;
  if (attack && dyingTime == 0) {
    cVector o, a0;
    c->GetLocatorWorld(0, o, a0);
    const cVector f = axis[0];
    const cVector toTarget = destination - o;
    const float dist = toTarget.Len();
    if (dist < GUN_RANGE && dist > 1e-10f) {
      const cVector n = toTarget / dist;
      cVector aim;
      // The gun turns at most dt radians a step, that is 1 rad/s. With the target exactly opposite
      // there is no turn axis, and the gun goes to the nose direction.
      if (AngleBetween(a0, n) <= dt) {
        aim = n;
      } else if (!TurnTowards(a0, n, dt, aim)) {
        aim = f;
      }
      if (AngleBetween(f, aim) > GUN_LIMIT) TurnTowards(f, aim, GUN_LIMIT, aim);
      locatorDirection[0] = WorldToLocalDir(aim);
      const float cosine = aim.Dotproduct(n);
      // The middle term is how far the line of fire passes from the target: 0.05 rad off at 100 is
      // about 5 and fires, 0.08 rad off at 150 is about 12 and does not. The sight line ends 10
      // short, so what stands right at the target does not block it.
      if (cosine >= 0 && (n - aim * cosine).Len() * dist < GUN_MISS && fireTime <= 0 && engine &&
          !engine->IsBlocked(o, aim, dist - GUN_MISS))
        fireTime = BURST;
    }
  }
  // A burst once begun runs its half second even if the aim is lost; only dying cuts it short.
  if (fireTime > 0 && dyingTime == 0) {
    fireTime -= dt;
    c->StartShootPrimary();
  } else {
    c->StopShootPrimary();
  }
}

void cPhHK::MoveBeams(float dt) {
  cHKControl* c = HK();
  for (int i = 0; i < HK_BEAMS; ++i) {
    sHKBeam& b = beams[i];
    const int locator = HK_FIRST_BEAM_LOCATOR + i;
    const cVector P = c ? LocalToWorld(locatorPoint[locator]) : position;
    // A beam sweeps for moveTime, rests for waitTime, then gets a new point. Only the main machine
    // draws new points; elsewhere a beam holds its last point until a record brings the next
    // sweep.
    if (b.moveTime > 0 && b.initialised) {
      b.point += b.velocity * dt;
      b.moveTime -= dt;
    } else if (id & PH_ID_NETMAIN) {
      if (b.waitTime > 0 && b.initialised) {
        b.waitTime -= dt;
      } else {
        const float r0 = float(RandomDraw()) * DRAW_SCALE;
        const float r1 = float(RandomDraw()) * DRAW_SCALE;
        const float r2 = float(RandomDraw()) * DRAW_SCALE;
        const float r3 = float(RandomDraw()) * DRAW_SCALE;
        if (dyingTime == 0) {
          b.moveTime = 0.2f + r0;
          b.waitTime = r1;
        } else {
          b.moveTime = 0.1f + 0.3f * r0;
          b.waitTime = 0.5f * r1;
        }
        const float forward = BEAM_FORWARD[i] + 20.0f * r3;
        const float z = locatorPoint[locator].z;
        const float sign = z > 0 ? 1.0f : (z < 0 ? -1.0f : 0.0f);
        const float side = (1.0f + 30.0f * r2) * sign;
        const cVector target = P + axis[0] * forward + axis[2] * side - axis[1] * BEAM_DROP;
        // The first point is taken at once, as there is no earlier one to sweep from. Later the
        // velocity is chosen to arrive just as moveTime ends: 14 away with 0.7 s gives 20 per
        // second.
        if (!b.initialised) {
          b.point = target;
          b.velocity.Set(0, 0, 0);
          b.initialised = 1;
        } else {
          b.velocity = (target - b.point) / b.moveTime;
        }
        b.changed = 1;
        beamsChanged = 1;
      }
    }
    // Worked out in each step, also at rest, because the point is fixed in the world while the
    // body flies on.
    locatorDirection[locator] = WorldToLocalDir(Unit(b.point - P));
  }
}

void cPhHK::Integrate(float dt) {
  if (!flying) return;
  position += velocity * dt;
  previousVelocity = velocity;
  // The speed is taken before the velocity becomes a unit vector, since Steer needs speed and
  // heading apart.
  const float s0 = velocity.Len();
  velocity = Unit(velocity);
  Steer(dt, s0);
  Attitude(dt);
  AimGun(dt);
  MoveBeams(dt);
  time += dt;
}

void cPhHK::ApplyForces(float dt) {
  if (!flying) return;
  UpdateWorldPoints();
  facesUpToDate = false;
  if (dyingTime <= 0) {
    if (control) control->PostEvent(dt);
  } else {
    dyingTime -= dt;
    if (dyingTime <= 0) {
      // Exactly 0 again, which Kill and Steer read as not dying; the cleared active mark is what
      // tells a wreck from a flying HK.
      dyingTime = 0;
      active = false;
      collideMask = 0;
      // Cut before the post, so the crash record carries just the low 16 bits of the id.
      id &= 0xFFFF;
      PostHit(PH_COLL_HK_CRASH);
    }
  }
  if (engine && engine->PacksForNetwork() && (id & PH_ID_NETMAIN)) PackState();
}

cPhBase* CreateHKBody(cPhEngine& world, const sHKData& request) {
  auto* hk = new cPhHK(request.id);
  hk->engine = &world;
  hk->graphicsTarget = request.bodyMatrix;
  hk->UpdateMass();
  hk->ResetMotion();
  // Serves as heading and as first velocity: it starts along X at speed 3 until the first Steer
  // takes the speed from the curve.
  const cVector heading(3, 0, 0);
  hk->Place(&request.position, &heading);
  hk->gameId = request.gameId;
  cHKControl* control = hk->HK();
  control->Set(hk);
  control->SetBulletFunctions(request.fired, request.freed);
  // The text is the request's own buffer: read no further than it.
  char text[sizeof request.text + 1];
  std::memcpy(text, request.text, sizeof request.text);
  // Ends a text that fills the whole buffer without a terminator of its own.
  text[sizeof request.text] = 0;
  cFileParser parser;
  parser.Init(2048);
  parser.ParseString(text);
  while (parser.GetToken(true)) control->LoadOptionFromText(parser.Token());
  world.AddObject(hk, true);
  logWrite("---\tHK fizika : %p", request.hkBlock);
  if (request.hkBlock && request.hkBlockSize > 0) {
    cMemoryReader reader(request.hkBlock, request.hkBlockSize);
    // The body is already in the world here, so a refused block still leaves a flying HK. Mass,
    // box and radius follow from the block, and the sphere pretest is switched on after them
    // because it relies on the radius.
    if (hk->Serialize(&reader)) {
      hk->UpdateMass();
      hk->UpdateBox();
      hk->UpdateRadius();
      hk->SetCollisionFlags(PH_COLLIDE_LEVEL | PH_COLLIDE_SPHERE_PRETEST);
    } else {
      logWrite("***\tPHYSICS: HK block of %x refused, the HK flies without its shape", request.id);
    }
  }
  return control;
}
