#include "physics/ObjectControl.h"

#include <cmath>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "physics/DataBlock.h"
#include "physics/PhBullet.h"
#include "physics/PhObject.h"

namespace {
constexpr int OPTION_TOKEN_SIZE = 2048;
// Option values beyond this size are refused: no weapon needs them, and they would overflow what is made of them.
constexpr float OPTION_VALUE_LIMIT = 1e6f;

const struct {
  const char* keyword;
  int type;
} kWeaponTypes[] = {{"missile", WEAPON_MISSILE}, {"homingMissile", WEAPON_HOMING_MISSILE}, {"bullet", WEAPON_BULLET},
                    {"granade", WEAPON_GRANADE}, {"ammo", WEAPON_AMMO},   {"HP", WEAPON_HP},     {"EMP", WEAPON_EMP}};

// Reads the values of one key of a weapon block; a bad value is logged and the whole key ignored.
class cOptionValues {
 public:
  cOptionValues(cFileParser& parser, const char* key, int slot) : parser(parser), key(key), slot(slot) {}
  bool Float(float& out) {
    parser.GetToken(true);
    const char* token = parser.Token();
    const float v = IsNumberToken(token) ? parser.GetTokenAsFloat() : NAN;
    if (!(std::fabs(v) <= OPTION_VALUE_LIMIT)) return Bad(token);
    out = v;
    return true;
  }
  // A count: a number that is not negative, truncated.
  bool Count(s32& out) {
    float v;
    if (!Float(v)) return false;
    if (v < 0) return Bad(parser.Token());
    out = s32(v);
    return true;
  }

 private:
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

cObjectControl::~cObjectControl() {
  for (int i = 0; i < CONTROL_WEAPON_SLOTS; ++i) {
    delete primaryWeapons[i];
    delete secondaryWeapons[i];
  }
  RememberShooter(nullptr);
}

void cObjectControl::RememberShooter(cPhObject* body_) {
  if (body_ == shooter) return;
  if (shooter) shooter->RemoveWatcher(&shooter);
  shooter = nullptr;
  // A body takes a limited number of watches; without one the control behaves as if it had no shooter.
  if (body_ && !body_->AddWatcher(&shooter)) shooter = nullptr;
}

void cObjectControl::GetLocatorWorld(int n, cVector& position, cVector& direction) const {
  if (!body || n < 0 || n >= PH_LOCATORS) return;
  position = body->position + body->LocalToWorldDir(body->locatorPoint[n] - body->weightPoint);
  direction = body->LocalToWorldDir(body->locatorDirection[n]);
}

WeaponStates cObjectControl::StartShootPrimary(cPhObject* shooter_) {
  if (dualFire) StartShootSecondary(shooter_, false);
  WeaponStates result = WEAPON_NOT_READY;
  if (currentPrimary) {
    result = currentPrimary->Activate();
    if (!currentPrimary->delayed) StartShootDelayedPrimary(shooter_, result);
  }
  primaryFiring = 1;
  RememberShooter(shooter_);
  return result;
}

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

void cObjectControl::StartShootDelayedPrimary(cPhObject* shooter_, WeaponStates state) {
  Launch(currentPrimary, 0, primaryFiring != 0, shooter_, state);
}

void cObjectControl::StartShootDelayedSecondary(cPhObject* shooter_, WeaponStates state) {
  Launch(currentSecondary, 1, secondaryFiring != 0, shooter_, state);
}

void cObjectControl::Launch(cWeapon* weapon, int locator, bool firing, cPhObject* shooter_, WeaponStates state) {
  if (!weapon || !body || !body->engine) return;
  cPhEngine& world = *body->engine;
  if (!shooter_ && weapon->delayed && !(body->id & PH_ID_NETMAIN)) return;
  const WeaponStates s = weapon->delayed ? weapon->lastState : state;
  cVector origin(0, 0, 0), direction(0, 0, 1);
  GetLocatorWorld(locator, origin, direction);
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
  unsigned long identifier = 0;
  cMatrix* target = fired ? fired(*weapon, identifier) : nullptr;
  cPhProjectile* shot = nullptr;
  if (weapon->type == WEAPON_BULLET) {
    shot = new cPhBullet;
  } else {
    logWrite("***\tPHYSICS: no projectile of weapon type %d in this build, shot not launched", weapon->type);
  }
  if (shot) {
    shot->Launch(&world, shooter_ ? shooter_ : body, target, origin, direction, *weapon, this);
    world.AddObject(shot, true);
    if (target) {
      shot->identifier = u32(identifier);
      shot->userValue = userValue;
    }
  } else if (target && freed) {
    freed(target, identifier);
  }
  if (shotNotification) shotNotification(userValue, weapon->subtype);
}

void cObjectControl::PostEvent(float dt) {
  if (currentPrimary) {
    currentPrimary->Update(dt);
    if (currentPrimary->trigger && currentPrimary->continuous) StartShootPrimary();
  }
  if (currentSecondary) {
    currentSecondary->Update(dt);
    if (currentSecondary->trigger && currentSecondary->continuous) StartShootSecondary();
  }
}

bool cObjectControl::SetActive(bool active) {
  if (body) body->active = active;
  return active;
}

void cObjectControl::Set(cPhObject* body_) {
  body = body_;
  if (!body) return;
  id = body->id;
  engine = body->engine;
  body->lastHitFlag = 0;
}

int cObjectControl::SelectWeapon(int slot) {
  if (slot > CONTROL_WEAPON_SLOTS - 1) slot = 0;
  if (slot < 0) slot = CONTROL_WEAPON_SLOTS - 1;
  selectedSlot = slot;
  currentPrimary = primaryWeapons[slot];
  currentSecondary = secondaryWeapons[slot];
  return slot;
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
    SelectWeapon(slot);
    for (cWeapon* w : {currentPrimary, currentSecondary}) {
      if (!w || !w->refillable) continue;
      if (fraction >= 0) {
        const int n = int(fraction * float(w->maximum));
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
    if (std::strcmp(parser.Token(), "option") != 0) continue;
    while (parser.GetToken(true) && std::strcmp(parser.Token(), "}") != 0) AddOption(parser.Token(), &parser);
  }
}

void cObjectControl::AddOption(const char* key, cFileParser* parser) {
  if (parser && std::strcmp(key, "weapon") == 0) ReadWeapon(*parser);
}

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
      if (values.Float(a)) w->subtype = s32(a);
    } else if (!std::strcmp(key, "range")) {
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
  w->Init();
}
