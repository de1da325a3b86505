/*
 * Gives a physics body its weapons, aim, target lock and damage bookkeeping. An option file fills
 * the weapon slots, and SelectWeapon makes one slot current, which the trigger, aim and reload
 * calls then act on. A trigger pull asks the weapon for its state and passes it to Launch, which
 * posts an empty click or puts a projectile into the body's world. PostEvent runs once a step to
 * advance the current weapons, repeat continuous fire, move the aim and build up the homing lock.
 * Most calls do nothing useful until Set has given the control a body.
 */
#include "physics/ObjectControl.h"

#include <cmath>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "physics/DataBlock.h"
#include "physics/PhBullet.h"
#include "physics/PhHomingMissile.h"
#include "physics/PhObject.h"
#include "physics/PhThrown.h"

namespace {
constexpr int OPTION_TOKEN_SIZE = 2048;
// Homing targets: cars, soldiers, HK machines and the FK character within 300 m and about 14 degrees of the aim.
constexpr u32 TARGET_TYPES = PH_TYPE_CAR | PH_TYPE_HUMAN | PH_TYPE_HK | PH_FLAG_FK;
constexpr float TARGET_RANGE = 300.0f;
constexpr float TARGET_MIN_COS = 0.97f;
// Option values beyond this size are refused: no weapon needs them, and they would overflow what is made of them.
constexpr float OPTION_VALUE_LIMIT = 1e6f;

// The keywords are compared exactly, case included, so the spellings here must match the option
// files; ReadWeapon treats a type not listed as fatal.
const struct {
  const char* keyword;
  int type;
} kWeaponTypes[] = {{"missile", WEAPON_MISSILE}, {"homingMissile", WEAPON_HOMING_MISSILE}, {"bullet", WEAPON_BULLET},
                    {"granade", WEAPON_GRANADE}, {"ammo", WEAPON_AMMO},   {"HP", WEAPON_HP},     {"EMP", WEAPON_EMP}};

// Reads the values of one key of a weapon block; a bad value is logged and the whole key ignored.
class cOptionValues {
 public:
  // The key is kept as a pointer, not copied, so the string must outlive this object and must not
  // be the parser's own token.
  cOptionValues(cFileParser& parser, const char* key, int slot) : parser(parser), key(key), slot(slot) {}
  bool Float(float& out) {
    parser.GetToken(true);
    const char* token = parser.Token();
    const float v = IsNumberToken(token) ? parser.GetTokenAsFloat() : NAN;
    // A token that is no number became NAN above. NAN fails every comparison, so this one negated
    // test refuses it together with values that are too large; out then keeps its old value.
    if (!(std::fabs(v) <= OPTION_VALUE_LIMIT)) return Bad(token);
    out = v;
    return true;
  }
  // A count: a number that is not negative, truncated.
  bool Count(s32& out) {
    float v;
    if (!Float(v)) return false;
    // The sign is tested before truncation, so -0.5 is refused rather than read as 0, while 2.9
    // gives 2. Float's limit of a million keeps the conversion to s32 in range.
    if (v < 0) return Bad(parser.Token());
    out = s32(v);
    return true;
  }

 private:
  // Returns false in every case, so that callers can return its result directly; ok limits the log
  // to one line per key.
  bool Bad(const char* token) {
    if (ok) logWrite("***\tOptions: bad value \"%s\" for %s of weapon %d, ignored", token, key, slot);
    ok = false;
    return false;
  }
  cFileParser& parser;
  const char* key;
  int slot;
  bool ok = true;
};
}  // namespace

// The control owns its weapons. The shooter and the locked target hold addresses of members of
// this object, so both watches must be removed before its memory goes.
cObjectControl::~cObjectControl() {
  for (int i = 0; i < CONTROL_WEAPON_SLOTS; ++i) {
    delete primaryWeapons[i];
    delete secondaryWeapons[i];
  }
  RememberShooter(nullptr);
  Lock(nullptr);
  if (exitProc) exitProc(exitArgument);
  if (attached) *attached = nullptr;
}

// No line here assigns the target: AddWatcher gets the address of lockedTarget and is relied on to
// fill it. The old watch is removed while the pointer still names its body, and a refused watch
// leaves no lock.
void cObjectControl::Lock(cPhObject* target) {
  if (target == lockedTarget) return;
  if (lockedTarget) lockedTarget->RemoveWatcher(&lockedTarget);
  lockedTarget = nullptr;
  if (target && !target->AddWatcher(&lockedTarget)) lockedTarget = nullptr;
}

void cObjectControl::RememberShooter(cPhObject* body_) {
  if (body_ == shooter) return;
  if (shooter) shooter->RemoveWatcher(&shooter);
  shooter = nullptr;
  // A body takes a limited number of watches; without one the control behaves as if it had no shooter.
  if (body_ && !body_->AddWatcher(&shooter)) shooter = nullptr;
}

// Without a body or with a bad index the outputs stay untouched; Launch relies on this and presets
// its origin and direction.
void cObjectControl::GetLocatorWorld(int n, cVector& position, cVector& direction) const {
  if (!body || n < 0 || n >= PH_LOCATORS) return;
  position = body->LocalToWorld(body->locatorPoint[n]);
  direction = body->LocalToWorldDir(body->locatorDirection[n]);
}

// The weight point is only rotated into world axes; the body's position is not added, so the
// result is an offset and not a place.
cVector cObjectControl::GetWeightPoint() const {
  return body ? body->LocalToWorldDir(body->weightPoint) : cVector(0, 0, 0);
}

void cObjectControl::GetAxes(cVector& x, cVector& y, cVector& z) const {
  if (!body) return;
  x = body->axis[0];
  y = body->axis[1];
  z = body->axis[2];
}

void cObjectControl::GetSize(cVector& size) const {
  if (body) size = body->boxSize;
}

cVector cObjectControl::GetSpeed() const { return body ? body->velocity : cVector(0, 0, 0); }
cVector cObjectControl::GetLocation() const { return body ? body->position : cVector(0, 0, 0); }
cVector cObjectControl::GetOrigin() const { return body ? body->boxCentre : cVector(0, 0, 0); }

// Object space is the model's: its origin lies at minus the weight point from the centre of mass.
cVector cObjectControl::Global2Object(const cVector& point) const {
  return body ? body->WorldToLocal(point) + body->weightPoint : point;
}
cVector cObjectControl::GlobalRel2Object(const cVector& direction) const {
  return body ? body->WorldToLocalDir(direction) : direction;
}
// Inverse of Global2Object. The weight point is in the body's own axes, so it is taken off before
// the transform: with a weight point of (0, 1, 0), object point (0, 1, 0) becomes local (0, 0, 0).
cVector cObjectControl::Object2Global(const cVector& point) const {
  return body ? body->LocalToWorld(point - body->weightPoint) : point;
}
cVector cObjectControl::Object2GlobalRel(const cVector& direction) const {
  return body ? body->LocalToWorldDir(direction) : direction;
}

// The aim goes back to zero even when there is no body to place.
void cObjectControl::Place(cVector& position, cVector& direction) {
  if (body) {
    body->ResetMotion();
    body->Place(&position, &direction);
  }
  SetAimPrimary(0, 0);
}

WeaponStates cObjectControl::StartShootPrimary(cPhObject* shooter_) {
  // With dual fire the secondary goes first; its state is dropped, and the caller sees only the
  // primary's result.
  if (dualFire) StartShootSecondary(shooter_, false);
  WeaponStates result = WEAPON_NOT_READY;
  if (currentPrimary) {
    result = currentPrimary->Activate();
    // A delayed weapon is only activated here; its projectile waits for a separate call of
    // StartShootDelayedPrimary.
    if (!currentPrimary->delayed) StartShootDelayedPrimary(shooter_, result);
  }
  // Set only after the launch: Launch gets the old value and so can tell a fresh pull from a held
  // trigger when the weapon is empty.
  primaryFiring = 1;
  RememberShooter(shooter_);
  return result;
}

// With skip set the call leaves the weapon and the firing flag alone.
WeaponStates cObjectControl::StartShootSecondary(cPhObject* shooter_, bool skip) {
  if (skip) return WEAPON_NOT_READY;
  WeaponStates result = WEAPON_NOT_READY;
  if (currentSecondary) {
    result = currentSecondary->Activate();
    StartShootDelayedSecondary(shooter_, result);
  }
  secondaryFiring = 1;
  return result;
}

// Under dual fire one release ends both weapons. The shooter is forgotten here, so it is
// remembered only while the trigger is held.
void cObjectControl::StopShootPrimary() {
  primaryFiring = 0;
  if (dualFire) StopShootSecondary();
  if (currentPrimary) currentPrimary->DeActivate();
  RememberShooter(nullptr);
}

void cObjectControl::StopShootSecondary() {
  secondaryFiring = 0;
  if (currentSecondary) currentSecondary->DeActivate();
}

// For a delayed weapon the state passed in has no effect, since Launch takes the weapon's
// lastState instead.
void cObjectControl::StartShootDelayedPrimary(cPhObject* shooter_, WeaponStates state) {
  Launch(currentPrimary, 0, primaryFiring != 0, shooter_, state);
}

void cObjectControl::StartShootDelayedSecondary(cPhObject* shooter_, WeaponStates state) {
  Launch(currentSecondary, 1, secondaryFiring != 0, shooter_, state);
}

// Turns a weapon state into its effect: WEAPON_EMPTY posts a shot event without a projectile,
// WEAPON_FIRED creates one, and other states do nothing. The locator is both the muzzle's index on
// the body and, as 0 or 1, the index into the replicated shot arrays.
void cObjectControl::Launch(cWeapon* weapon, int locator, bool firing, cPhObject* shooter_, WeaponStates state) {
  if (!weapon || !body || !body->engine) return;
  cPhEngine& world = *body->engine;
  // A delayed shot without a shooter is launched only where the body carries the NETMAIN bit.
  if (!shooter_ && weapon->delayed && !(body->id & PH_ID_NETMAIN)) return;
  // A delayed launch comes later than the activation, so the state is taken from the weapon and
  // not from the argument.
  const WeaponStates s = weapon->delayed ? weapon->lastState : state;
  cVector origin(0, 0, 0), direction(0, 0, 1);
  const int k = locator == 0 ? 0 : 1;
  const bool received = useReceivedShot[k] != 0;
  if (received) {
    // A received shot replaces the muzzle's own position and direction, so it flies as it was sent
    // even if the body here stands a little differently.
    origin = shotOrigin[k];
    direction = shotDirection[k];
  } else {
    GetLocatorWorld(locator, origin, direction);
  }
  if (s == WEAPON_EMPTY) {
    if (firing) return;  // one click a trigger pull
    cCollision* rec = world.GetNextCollision();
    rec->position = origin;
    rec->direction = direction;
    rec->kind = weapon->type;
    rec->subtype = weapon->subtype;
    rec->id = body->id;
    rec->gameId = body->gameId;
    world.PostCollision(EV_OBJ_SHOT, rec);
    return;
  }
  if (s != WEAPON_FIRED) return;
  // The received shot is used up only by a real launch; an empty or unready attempt returns
  // earlier and leaves it waiting.
  useReceivedShot[k] = 0;
  shotOrigin[k] = origin;
  shotDirection[k] = direction;
  // Only shots that originate here wait to be sent; marking a received one would send it out
  // again.
  if (weapon->delayed && !received) shotPending[k] = 1;
  unsigned long identifier = 0;
  // The callback may supply a matrix and an identifier for the projectile. If no projectile is
  // made, the matrix is handed back through freed below.
  cMatrix* target = fired ? fired(*weapon, identifier) : nullptr;
  cPhProjectile* shot = nullptr;
  cPhThrown* thrown = nullptr;
  cPhMissile* missile = nullptr;
  cPhHomingMissile* homing = nullptr;
  // The four pointers name the same object, each set only as far as the type's class chain
  // reaches; a homing missile sets all four, a bullet only shot.
  if (weapon->type == WEAPON_BULLET) {
    shot = new cPhBullet;
  } else if (weapon->type >= WEAPON_GRANADE && weapon->type <= WEAPON_EMP) {
    shot = thrown = new cPhThrown;
  } else if (weapon->type == WEAPON_MISSILE) {
    shot = thrown = missile = new cPhMissile;
  } else if (weapon->type == WEAPON_HOMING_MISSILE) {
    shot = thrown = missile = homing = new cPhHomingMissile;
  } else {
    logWrite("***\tPHYSICS: no projectile of weapon type %d in this build, shot not launched", weapon->type);
  }
  if (shot) {
    // The order matters: the general launch first, then the set-ups from base to derived class,
    // and only then does the finished projectile enter the world.
    shot->Launch(&world, shooter_ ? shooter_ : body, target, origin, direction, *weapon, this);
    if (thrown) thrown->SetUp(*weapon);
    if (missile) missile->SetUpMissile();
    if (homing) homing->SetUpHoming();
    world.AddObject(shot, true);
    if (target) {
      shot->identifier = u32(identifier);
      shot->userValue = userValue;
    }
    // Only the primary weapon guides its missile, and only with a completed lock.
    if (homing && locator == 0 && lockProgress > 1.0f && lockedTarget) {
      // The target is passed on before Lock clears the pointer. Progress returns to zero, so the
      // next missile needs a full lock of its own.
      homing->SetTarget(lockedTarget);
      lockProgress = 0;
      Lock(nullptr);
    }
  } else if (target && freed) {
    freed(target, identifier);
  }
  // Reached for every WEAPON_FIRED state, even when the type had no projectile to launch.
  if (shotNotification) shotNotification(userValue, weapon->subtype);
}

void cObjectControl::PostEvent(float dt) {
  // The pointer is held for the whole step, because StartShootPrimary is virtual and might change
  // the selection; the lock test below therefore compares it with currentPrimary again.
  if (cWeapon* w = currentPrimary) {
    w->Update(dt);
    if (w->trigger && w->continuous) StartShootPrimary();
    // Aim: the angular speed is capped at MRV and loses DMP of its length every step.
    float vu = aimSpeedUpDown, vl = aimSpeedLeftRight;
    // Example with MRV 2 and DMP 0.5: speeds 3 and 4 have length 5 and are scaled to 1.2 and 1.6.
    // The aim moves by dt times these, then the factor (2 - 0.5) / 2 = 0.75 leaves 0.9 and 1.2.
    // DMP is taken off per step, whatever dt is.
    float speed = std::sqrt(vu * vu + vl * vl);
    if (speed > w->MRV) {
      vu *= w->MRV / speed;
      vl *= w->MRV / speed;
      speed = w->MRV;
    }
    SetAimPrimary(aimUpDown + dt * vu, aimLeftRight + dt * vl);
    // Avoids dividing by zero when the aim is at rest; fmax stops the damping at zero so that it
    // can't reverse the motion.
    if (speed > 0.0f) {
      const float k = std::fmax(speed - w->DMP, 0.0f) / speed;
      vu *= k;
      vl *= k;
    }
    aimSpeedUpDown = vu;
    aimSpeedLeftRight = vl;
    // The lock on a target, one step in three.
    if (w == currentPrimary && w->type == WEAPON_HOMING_MISSILE && findTargets && w->bullets + w->spare > 0 &&
        w->cooldown == 0.0f) {
      // The counter runs 1, 2, 0, so the search through the world's bodies happens on every third
      // step; LockTarget makes up for it by adding three times dt.
      if (++lockStep >= 3) lockStep = 0;
      if (lockStep == 0) LockTarget(dt);
    } else {
      // Any failed condition, such as an empty weapon or one still cooling down, drops the lock at
      // once instead of pausing it.
      lockProgress = 0;
      Lock(nullptr);
    }
  }
  if (currentSecondary) {
    currentSecondary->Update(dt);
    if (currentSecondary->trigger && currentSecondary->continuous) StartShootSecondary();
  }
}

// Returns the requested value, also when there is no body to carry it.
bool cObjectControl::SetActive(bool active) {
  if (body) body->active = active;
  return active;
}

// A null body detaches the control, but id and engine keep their last values. Clearing the hit
// flag stops a hit from before the attachment being reported as new.
void cObjectControl::Set(cPhObject* body_) {
  body = body_;
  if (!body) return;
  id = body->id;
  engine = body->engine;
  body->lastHitFlag = 0;
}

// Wraps round at both ends, so callers can step by one: past the last slot comes 0, and below 0
// comes the last. The result is a valid index, but the slot may be empty and both current pointers
// null. Selecting drops the lock, even for the same slot.
int cObjectControl::SelectWeapon(int slot) {
  if (slot > CONTROL_WEAPON_SLOTS - 1) slot = 0;
  if (slot < 0) slot = CONTROL_WEAPON_SLOTS - 1;
  selectedSlot = slot;
  currentPrimary = primaryWeapons[slot];
  currentSecondary = secondaryWeapons[slot];
  Lock(nullptr);
  lockProgress = 0;
  return slot;
}

void cObjectControl::GetLocator(int n, cVector& position, cVector& direction) const {
  if (!body || n < 0 || n >= PH_LOCATORS) return;
  position = body->locatorPoint[n];
  direction = body->locatorDirection[n];
}

// Values are in the body's own space. Launch takes locator 0 as the primary muzzle and locator 1
// as the secondary.
void cObjectControl::SetLocator(int n, const cVector& position, const cVector& direction) {
  if (!body || n < 0 || n >= PH_LOCATORS) return;
  body->locatorPoint[n] = position;
  body->locatorDirection[n] = direction;
}

void cObjectControl::SetNETMAIN(bool on) {
  if (!body) return;
  body->id = on ? (body->id | PH_ID_NETMAIN) : (body->id & ~PH_ID_NETMAIN);
}

u32 cObjectControl::GetGameID() const { return body ? body->gameId : 0; }
float cObjectControl::GetTime() const { return body ? body->time : 0.0f; }
bool cObjectControl::HasParent() const { return body && body->parent; }
bool cObjectControl::GetActive() const { return body && body->active; }
unsigned long cObjectControl::GetFragID() { return GetGameID(); }

void cObjectControl::SetCastName(const char* name) {
  std::strncpy(castName, name ? name : "", sizeof castName - 1);
  // strncpy writes no terminator when the name fills the buffer, so the last byte is set by hand
  // and longer names are cut.
  castName[sizeof castName - 1] = 0;
}

void cObjectControl::AttachPointer(void** p) {
  if (!p) return;
  // One outside pointer can be attached at a time; another is set to null, which tells its owner
  // that it was not taken. The destructor clears the attached one.
  if (attached) {
    *p = nullptr;
    return;
  }
  *p = this;
  attached = p;
}

void cObjectControl::DetachPointer(void** p) {
  if (!p) return;
  if (p == attached) attached = nullptr;
  *p = nullptr;
}

void cObjectControl::SetDamageMode(float maximum, float threshold) {
  if (!body) return;
  body->maxDamage = maximum;
  body->damageThreshold = threshold;
}

float cObjectControl::GetDamage() const {
  // The negated test also catches NAN, and a body without a damage maximum reports 0 instead of
  // dividing by it.
  if (!body || !(body->maxDamage > 0.0f)) return 0.0f;
  return body->damage / body->maxDamage;
}

// Takes a raw amount, whereas GetDamage and AddDamage work in fractions of the maximum: with a
// maximum of 120, an amount of 30 reads back as 0.25.
void cObjectControl::SetDamage(float amount) {
  if (body) body->damage = amount;
}

void cObjectControl::AddDamage(float fraction, bool absolute, unsigned long attacker) {
  if (!body) return;
  const cVector zero(0, 0, 0);
  body->Damage(fraction * body->maxDamage, 1.0f, u32(attacker), absolute, &zero, &zero);
}

u32 cObjectControl::GetFragger() const { return body ? body->lastAttacker : 0; }

void cObjectControl::SetLastDamageInfo(const cVector& point, const cVector& direction, float amount,
                                       unsigned long attacker) {
  if (!body) return;
  body->lastHitPoint = point;
  body->lastHitDirection = direction;
  body->lastHitAmount = amount;
  body->lastHitAttacker = u32(attacker);
  // Marks the hit as unread for GetLastDamageInfo. A second hit before that read overwrites the
  // first.
  body->lastHitFlag = 1;
}

// Corrects only where and from which direction the hit came; the amount, the attacker and the
// unread flag stay as they are.
void cObjectControl::SetLastDamageInfo(const cVector& point, const cVector& direction) {
  if (!body) return;
  body->lastHitPoint = point;
  body->lastHitDirection = direction;
}

// Each recorded hit is handed out once: reading clears the flag, and further calls return false
// with the outputs untouched.
bool cObjectControl::GetLastDamageInfo(cVector& point, cVector& direction, float& amount, unsigned long& attacker) {
  if (!body || !body->lastHitFlag) return false;
  body->lastHitFlag = 0;
  point = body->lastHitPoint;
  direction = body->lastHitDirection;
  amount = body->lastHitAmount;
  attacker = body->lastHitAttacker;
  return true;
}

void cObjectControl::ClearDamageInfo() {
  if (body) body->lastHitFlag = 0;
}

// Input changes the angular speed, not the angle; PostEvent turns the speed into motion and then
// damps it.
void cObjectControl::AimPrimary(float upDown, float leftRight) {
  if (!currentPrimary) return;
  aimSpeedUpDown += upDown * currentPrimary->TETA;
  aimSpeedLeftRight += leftRight * currentPrimary->TETA;
}

void cObjectControl::SetAimPrimary(float upDown, float leftRight) {
  aimUpDown = upDown;
  aimLeftRight = leftRight;
  // A negative limit leaves that axis free, while a limit of 0 holds it at 0.
  if (aimLimitUpDown >= 0.0f) aimUpDown = std::fmax(-aimLimitUpDown, std::fmin(aimLimitUpDown, aimUpDown));
  if (aimLimitLeftRight >= 0.0f) {
    aimLeftRight = std::fmax(-aimLimitLeftRight, std::fmin(aimLimitLeftRight, aimLeftRight));
  }
}

// These values live in the weapon, so they affect only the current primary and stay with it when
// another slot is selected.
void cObjectControl::SetAimParamsPrimary(float MRV, float TETA, float DMP) {
  if (!currentPrimary) return;
  currentPrimary->MRV = MRV;
  currentPrimary->TETA = TETA;
  currentPrimary->DMP = DMP;
}

// Returns the lock progress; Launch treats a value above 1 as complete. Without a target the id
// and position are zeroed.
float cObjectControl::GetTarget(unsigned long& targetId, cVector& targetPosition) {
  if (lockedTarget) {
    targetId = lockedTarget->gameId;
    targetPosition = lockedTarget->position;
  } else {
    targetId = 0;
    targetPosition.Set(0, 0, 0);
  }
  return lockProgress;
}

void cObjectControl::FindTargets(bool on) {
  // Repeating the current setting must not disturb a lock that is building up, so only a real
  // change resets it.
  if (u8(on) == findTargets) return;
  Lock(nullptr);
  lockProgress = 0;
  findTargets = on;
}

// Picks the unblocked body closest to the aim line, not the nearest one. It reads primaryOrigin
// and primaryDirection, which LockTarget refreshes first, and leaves the lock itself to the
// caller.
cPhObject* cObjectControl::UpdateTargets() {
  if (!body || !body->engine) return nullptr;
  cPhObject* best = nullptr;
  float bestCos = TARGET_MIN_COS;
  for (cPhObject* o = body->engine->GetObjectA(); o; o = o->next) {
    if (!o->active || o == body || !(o->id & TARGET_TYPES)) continue;
    const cVector d = o->position + o->boxCentreOffset - primaryOrigin;
    const float dd = d.SqrLen();
    // A body whose centre is at the shot origin has no direction.
    if (!(dd < TARGET_RANGE * TARGET_RANGE) || dd <= 0.0f) continue;
    const float length = std::sqrt(dd);
    const cVector u = d * (1.0f / length);
    const float c = u.Dotproduct(primaryDirection);
    // bestCos rises with each find, so later bodies must lie closer to the aim. The cosine is
    // tested first, which spares the line-of-sight query for bodies that could not win.
    if (c > bestCos && !body->engine->IsBlocked(primaryOrigin, u, length)) {
      best = o;
      bestCos = c;
    }
  }
  return best;
}

cPhObject* cObjectControl::LockTarget(float dt) {
  GetLocatorWorld(0, primaryOrigin, primaryDirection);
  cPhObject* t = UpdateTargets();
  if (t != lockedTarget) {
    Lock(t);
    lockProgress = 0;
  } else if (t) {
    // Three steps' worth of time is added because this runs on one step in three, so progress
    // counts seconds on the same target. At dt 0.02 each call adds 0.06, and 17 additions give
    // 1.02, just past the 1 that Launch asks for.
    lockProgress += 3.0f * dt;
  }
  return lockedTarget;
}

void cObjectControl::ReloadPrimary(int n) {
  if (currentPrimary) currentPrimary->Reload(n);
}

void cObjectControl::ReloadSecondary(int n) {
  if (currentSecondary) currentSecondary->Reload(n);
}

void cObjectControl::ReloadAll(float fraction) {
  const int remembered = selectedSlot;
  for (int slot = 0; slot < CONTROL_WEAPON_SLOTS; ++slot) {
    // Walking the slots through SelectWeapon also drops any lock; the original selection is
    // restored at the end.
    SelectWeapon(slot);
    for (cWeapon* w : {currentPrimary, currentSecondary}) {
      if (!w || !w->refillable) continue;
      if (fraction >= 0) {
        const int n = int(fraction * float(w->maximum));
        // At least one round is given: 0.25 of 30 truncates to 7, but 0.01 of 30 truncates to 0
        // and becomes 1.
        w->Reload(n != 0 ? n : 1);
      } else {
        w->Reload(w->maximum);
        w->Reload(0);
        w->Reload(w->maximum);
      }
    }
  }
  SelectWeapon(remembered);
}

// Affects the selected slot only. PostEvent fires a continuous weapon again for as long as its
// trigger is set.
void cObjectControl::SetContinousWeapon(bool primary, bool secondary) {
  if (currentPrimary) currentPrimary->continuous = primary;
  if (currentSecondary) currentSecondary->continuous = secondary;
}

void cObjectControl::SetDelayedWeapon(bool primary, bool secondary) {
  if (currentPrimary) currentPrimary->delayed = primary;
  if (currentSecondary) currentSecondary->delayed = secondary;
}

void cObjectControl::LoadOptionFromText(const char* file) {
  cFileParser parser;
  parser.Init(OPTION_TOKEN_SIZE);
  if (!file || !parser.ParseFile(file)) {
    logWrite("***\tOptions: can't read option file %s", file ? file : "(none)");
    return;
  }
  while (parser.GetToken(true)) {
    // Tokens outside an option block are skipped. Inside, ReadWeapon consumes its own closing
    // brace, so the next one seen here ends the option block.
    if (std::strcmp(parser.Token(), "option") != 0) continue;
    while (parser.GetToken(true) && std::strcmp(parser.Token(), "}") != 0) AddOption(parser.Token(), &parser);
  }
}

void cObjectControl::AddOption(const char* key, cFileParser* parser) {
  // The key may be the parser's own token, so it must be compared before anything more is read.
  // Other keys are ignored.
  if (parser && std::strcmp(key, "weapon") == 0) ReadWeapon(*parser);
}

// The first block for a slot becomes its primary weapon, the second its secondary, and later ones
// replace the secondary. The slot read last stays selected.
void cObjectControl::ReadWeapon(cFileParser& parser) {
  parser.GetToken(true);
  const int slot = SelectWeapon(parser.GetTokenAsInt());
  auto* w = new cWeapon;
  if (!primaryWeapons[slot]) {
    primaryWeapons[slot] = w;
  } else {
    delete secondaryWeapons[slot];
    secondaryWeapons[slot] = w;
  }
  // Selected again because the current pointers were taken before the new weapon was stored, and
  // may still name the secondary just deleted.
  SelectWeapon(slot);
  bool rated = false;
  while (parser.GetToken(true)) {
    // The key is copied: reading its values replaces the parser's token.
    char key[32];
    std::strncpy(key, parser.Token(), sizeof key - 1);
    key[sizeof key - 1] = 0;
    if (std::strcmp(key, "}") == 0) break;
    cOptionValues values(parser, key, slot);
    float a, b;
    s32 n;
    if (!std::strcmp(key, "weight")) {
      if (values.Float(a)) w->weight = a;
    } else if (!std::strcmp(key, "bullets")) {
      if (values.Count(n)) w->spare = w->maximum = n;
    } else if (!std::strcmp(key, "magazineSize")) {
      if (values.Count(n)) w->magazineSize = n;
    } else if (!std::strcmp(key, "shootsPerMin")) {
      // Used as shots a second, as the game has always read it.
      rated = true;
      if (values.Float(a)) {
        if (a > 0) {
          w->rate = a;
        } else {
          logWrite("***\tOptions: shootsPerMin %g of weapon %d is not positive, one shot a second", a, slot);
        }
      }
    } else if (!std::strcmp(key, "type")) {
      parser.GetToken(true);
      bool known = false;
      for (const auto& t : kWeaponTypes) {
        if (std::strcmp(parser.Token(), t.keyword) != 0) continue;
        w->type = t.type;
        known = true;
      }
      if (!known) FatalError("Unknown weapon type");
    } else if (!std::strcmp(key, "timeToExplode")) {
      if (values.Float(a)) w->timeToExplode = a;
    } else if (!std::strcmp(key, "subType")) {
      // Read as a float and truncated rather than as a count, so negative subtypes are accepted.
      if (values.Float(a)) w->subtype = s32(a);
    } else if (!std::strcmp(key, "range")) {
      // Both values must be good before either is stored, so a bad second number can't leave a
      // half-changed range.
      if (values.Float(a) && values.Float(b)) {
        w->range[0] = a;
        w->range[1] = b;
      }
    } else if (!std::strcmp(key, "damage")) {
      if (values.Float(a) && values.Float(b)) {
        w->damage[0] = a;
        w->damage[1] = b;
      }
    } else if (!std::strcmp(key, "speed")) {
      if (values.Float(a)) w->speed = a;
    } else if (!std::strcmp(key, "throw")) {
      // The file gives degrees and the weapon keeps the tangent: 45 becomes about 1.
      if (values.Float(a)) w->throwTangent = std::tan(a * 3.14159265f / 180.0f);
    } else if (!std::strcmp(key, "MRV")) {
      if (values.Float(a)) w->MRV = a;
    } else if (!std::strcmp(key, "TETA")) {
      if (values.Float(a)) w->TETA = a;
    } else if (!std::strcmp(key, "DMP")) {
      if (values.Float(a)) w->DMP = a;
    } else if (!std::strcmp(key, "heatUp")) {
      if (values.Count(n) && values.Float(b)) {
        w->overheatShots = n;
        w->coolTime = b;
      }
    } else if (!std::strcmp(key, "gameRadius")) {
      if (values.Float(a)) w->gameRadius = a;
    }
  }
  if (!rated) logWrite("***\tOptions: weapon %d has no shootsPerMin, one shot a second", slot);
  // Runs after the closing brace, when the values from the whole block are in place, since the
  // keys may come in any order.
  w->Init();
}
