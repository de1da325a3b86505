#include "ai/BotAim.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotLineOfFire.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/Weapon.h"

namespace {
constexpr float RADIANS = 0.017453292f;
constexpr float TARGET_JUMP2 = 25.0f;  // a target point that moves 5 m in a tick is another target
constexpr float MAX_TICK_SECONDS = 1.0f;
// A grenade costs the time to take it, throw it and take the gun again: it is taken only by a soldier with this much
// of its health left at least (of the maximum), at a group at least this far (metres); nearer or worse hit, the
// fight is on and the gun in hand does more.
constexpr float GRENADE_MIN_HEALTH = 0.75f;
constexpr float GRENADE_FROM = 15.0f;
// The throwing move releases a grenade this far above the aim (radians), at the weapon's speed.
constexpr float THROW_LIFT = 0.5235988f;
constexpr float GRAVITY = 9.8f;
constexpr float MIN_THROW_SPEED = 0.1f, MAX_THROW_SPEED = 200.0f;  // a file's speed, held to a throw's
constexpr float FARTHEST_THROW = 0.7853982f;  // the release of the longest throw, for a target out of reach

// How far the ground lies below a point (a body's chest), up to GROUND_SEARCH; 0 when none is found: a grenade
// comes down on the level, not on the body.
constexpr float GROUND_SEARCH = 3.0f;
float GroundBelow(cPhEngine* physics, const cVector& at) {
  if (!physics) return 0.0f;
  cVector start = at;
  const float hit = physics->GetNearestPoint(start, cVector(0, -1, 0), GROUND_SEARCH);
  return hit >= 0 && hit <= GROUND_SEARCH ? hit : 0.0f;
}

// The pitch to aim at for a grenade to come down at `d` (from the eye): the flatter of the two arcs through the
// point, lowered by the throw's lift. A target out of the throw's reach gets the longest throw.
float ThrowPitch(const cVector& d, float speed) {
  const float v = std::isfinite(speed) ? std::clamp(speed, MIN_THROW_SPEED, MAX_THROW_SPEED) : MIN_THROW_SPEED;
  const float x = std::sqrt(d.x * d.x + d.z * d.z);
  if (!(x > 0.01f)) return std::atan2(d.y, x) - THROW_LIFT;
  const float v2 = v * v;
  const float root = v2 * v2 - GRAVITY * (GRAVITY * x * x + 2.0f * d.y * v2);
  const float release = root >= 0 ? std::atan((v2 - std::sqrt(root)) / (GRAVITY * x)) : FARTHEST_THROW;
  return release - THROW_LIFT;
}

// A grenade thrown flat comes down and bounces on for metres before its fuse ends: the point its arc is aimed at is
// drawn back by the overshoot of the burst that the line-of-fire check predicts, a few times, and the throw that
// bursts nearest `ground` (the level below the target) is kept. The point stays between the thrower and the target
// (a throw bursting short, by a wall or a slope, is not sent on past the target), and a throw is kept only with its
// burst clear of the thrower where he stands and where his running takes him by then; with none, the arc comes down
// at the target.
constexpr int BURST_TRIES = 4;
constexpr float BURST_CLOSE = 0.5f;     // metres: a predicted burst this near the target is taken
constexpr float NEAREST_AIMED = 1.0f;   // metres: the point aimed at is never drawn nearer than this
constexpr float OWN_CLEARANCE = 2.0f;   // metres the thrower keeps beyond the blast
float BurstPitch(const sBotWorld& w, const sSoldierRecord& s, const cVector& feet, const cVector& ground, float speed) {
  const cVector toward = ground - BotEye(s, feet);
  const float reach = std::sqrt(toward.x * toward.x + toward.z * toward.z);
  const float landing = ThrowPitch(toward, speed);
  if (!w.physics || !(reach > NEAREST_AIMED) || !std::isfinite(reach)) return landing;
  const cHumanControl* c = BotControl(&s);
  const cPhObject* body = c ? c->GetBody() : nullptr;
  const cVector ran = body ? Running(body->velocity) : cVector(0, 0, 0);
  const cVector running(ran.x, 0, ran.z);
  const float ax = toward.x / reach, az = toward.z / reach;
  float aimed = reach, best = landing, bestMiss = -1;
  for (int i = 0; i < BURST_TRIES; ++i) {
    const float pitch = ThrowPitch(cVector(ax * aimed, toward.y, az * aimed), speed);
    const cVector view(ax * std::cos(pitch), std::sin(pitch), az * std::cos(pitch));
    sShotLine shot;
    if (!ShotOf(w, s, ground, shot, false, &view) || !Finite(shot.impact)) break;
    const cVector ran = feet + running * (shot.fuse + THROW_MOVE_SECONDS);
    if (!(ToStretch(shot.impact, feet, ran) > shot.blastRadius + OWN_CLEARANCE)) break;  // drawn nearer, only nearer him
    const float dx = shot.impact.x - ground.x, dz = shot.impact.z - ground.z;
    const float miss = std::sqrt(dx * dx + dz * dz);
    if (bestMiss < 0 || miss < bestMiss) {
      bestMiss = miss;
      best = pitch;
    }
    const float over = dx * ax + dz * az;
    if (!(std::fabs(over) > BURST_CLOSE)) break;
    aimed = std::clamp(aimed - over, NEAREST_AIMED, reach);
  }
  return best;
}

// Whether `ms` have passed since `at` (always when nothing happened yet).
bool Due(u32 now, u32 at, bool happened, u32 ms) { return !happened || s32(now - at) >= s32(ms); }

int TypeOf(const sSoldierRecord& s, int entry) {
  if (entry < 0 || entry >= WEAPON_PAIRS) return -1;
  const sWeaponPair& p = s.weapons[entry];
  return p.slot >= 0 && p.weapon ? p.weapon->type : -1;
}

// The first entry of the weapon type, other than `skip`; -1 when none.
int FirstOfType(const sSoldierRecord& s, int type, int skip) {
  for (int i = 0; i < WEAPON_PAIRS; ++i)
    if (i != skip && TypeOf(s, i) == type) return i;
  return -1;
}
}  // namespace

const sBotSkill& BotSkillOf(int skill) {
  static const sBotSkill table[3] = {{6.0f, 600, 120.0f}, {3.0f, 350, 200.0f}, {1.5f, 200, 300.0f}};
  return table[std::clamp(skill, 0, 2)];
}

const sWeaponRecord* HeldWeapon(const sSoldierRecord& s) {
  return TypeOf(s, s.currentWeapon) >= 0 ? s.weapons[s.currentWeapon].weapon : nullptr;
}

float WeaponRange(const sSoldierRecord& s) {
  const sWeaponRecord* w = HeldWeapon(s);
  return !s.inVehicle && w && w->type == WEAPON_TYPE_GRENADE ? GRENADE_RANGE : GUN_RANGE;
}

bool cBotAim::Update(sBotWorld& w, sSoldierRecord& s, const cVector* target, float seconds, int targetId) {
  cVector at;
  if (!target || !Finite(*target) || !BotPosition(&s, at)) {
    Reset(&s);
    return false;
  }
  const sBotSkill& skill = BotSkillOf(w.botSkill);
  const bool jumped = hadTarget && (*target - lastTarget).SqrLen() > TARGET_JUMP2;
  if (!hadTarget || targetId != lastTargetId || jumped) {
    hadTarget = true;
    targetSince = w.now;
  }
  lastTargetId = targetId;
  lastTarget = *target;
  const float maxError = skill.aimErrorDegrees * RADIANS;
  if (Due(w.now, errorDrawnAt, errorDrawn, AIM_ERROR_MS)) {
    // A point in the disc of the skill's error: both offsets stay within it.
    const float angle = w.Fraction() * 6.2831853f;
    const float radius = w.Fraction() * maxError;
    error.Set(radius * std::cos(angle), radius * std::sin(angle), 0);
    errorDrawnAt = w.now;
    errorDrawn = true;
  }

  const cVector d = *target - BotEye(s, at);
  // A grenade in hand is aimed by its arc to burst at the target: the view goes below the line to it by the throw's
  // lift and by the bounces after the arc comes down.
  const cHumanControl* c = BotControl(&s);
  const cWeapon* held = c ? c->GetPrimary() : nullptr;
  const bool throwing = !s.inVehicle && held && held->type == WEAPON_GRANADE;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  const float pitch = throwing ? BurstPitch(w, s, at, *target - cVector(0, GroundBelow(w.physics, *target), 0),
                                           held->speed)
                               : std::atan2(d.y, flat);
  const float across = flat > 0 ? 1.0f / flat : 0.0f;
  const float length = d.Len();
  const cVector line = cVector(d.x * across * std::cos(pitch), std::sin(pitch), d.z * across * std::cos(pitch)) * length;
  const float heading = HeadingOf(d) + error.x;
  const float elevation = pitch + error.y;
  const cVector aim(-std::sin(heading) * std::cos(elevation), std::sin(elevation), std::cos(heading) * std::cos(elevation));
  const float dt = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, MAX_TICK_SECONDS) : 0.0f;
  TurnToward(s, aim, skill.turnDegreesPerSecond * RADIANS * dt);

  const float tolerance = maxError + AIM_MARGIN_DEGREES * RADIANS;
  const bool onTarget = std::fabs(TurnNeeded(s, d)) <= tolerance && std::fabs(PitchNeeded(s, line)) <= tolerance;
  const bool inRange = d.SqrLen() <= WeaponRange(s) * WeaponRange(s);
  const bool reacted = s32(w.now - targetSince) >= s32(skill.reactionMs);
  const bool fire = onTarget && inRange && reacted && !s.reloading;
  s.primaryFire = fire ? 1 : 0;
  return fire;
}

void cBotAim::ManageWeapons(sBotWorld& w, sPlayerSlot& slot, float targetRange, bool grenadeFits) {
  sSoldierRecord* s = slot.soldier;
  cHumanControl* c = BotControl(s);
  if (!c || s->inVehicle || c->GetVehicleControl()) return;
  const cWeapon* held = c->GetPrimary();
  if (held && held->bullets <= 0 && held->spare > 0 && !s->reloading && w.callbacks.reload &&
      Due(w.now, lastReload, reloadRequested, WEAPON_REQUEST_MS)) {
    w.callbacks.reload(&slot);
    lastReload = w.now;
    reloadRequested = true;
  }

  int carried = 0;
  for (int i = 0; i < WEAPON_PAIRS; ++i) carried += TypeOf(*s, i) >= 0 ? 1 : 0;
  if (carried < 2 || s->secondWeapon != -1 || s->reloading || !w.callbacks.selectWeapon ||
      !Due(w.now, lastWeaponRequest, weaponRequested, WEAPON_REQUEST_MS))
    return;

  const int current = std::clamp(s->currentWeapon, -1, WEAPON_PAIRS);
  const int currentType = TypeOf(*s, current);
  // A weapon with nothing left, magazine and spare, is put away.
  const bool dry = held && held->bullets <= 0 && held->spare <= 0;
  const int skip = dry ? current : -1;
  // The grenade taken is still to be thrown while the throw still fits (the group there, no team mate near it or
  // the thrower); once it may not go, the gun comes back at once.
  if (currentType == WEAPON_TYPE_GRENADE && !dry && grenadeFits &&
      !Due(w.now, grenadeTakenAt, grenadeTaken, GRENADE_HOLD_MS))
    return;
  const bool grenadeRange = targetRange >= std::max(GRENADE_NEAREST, GRENADE_FROM) && targetRange <= GRENADE_RANGE;
  const bool unhurt = c->GetHealth() >= GRENADE_MIN_HEALTH;
  const bool grenade =
      grenadeFits && grenadeRange && unhurt && Due(w.now, grenadeTakenAt, grenadeTaken, GRENADE_PAUSE_MS);
  int want = -1;
  for (const int type : {WEAPON_TYPE_GRENADE, WEAPON_TYPE_AUTOMATE, WEAPON_TYPE_HALFAUTOMATE}) {
    if (type == WEAPON_TYPE_GRENADE && !grenade) continue;
    if (type == currentType && !dry) return;  // holding the weapon of the preferred kind
    want = FirstOfType(*s, type, skip);
    if (want >= 0) break;
  }
  if (want < 0 || want == current) return;
  w.callbacks.selectWeapon(&slot, s->weapons[want].slot);
  lastWeaponRequest = w.now;
  weaponRequested = true;
  if (TypeOf(*s, want) == WEAPON_TYPE_GRENADE) {
    // Taken or refused (none left): either way no other grenade for a while.
    grenadeTakenAt = w.now;
    grenadeTaken = true;
  }
}

void cBotAim::Reset(sSoldierRecord* s) {
  hadTarget = false;
  lastTargetId = -1;
  errorDrawn = false;
  if (s) s->primaryFire = 0;
}
