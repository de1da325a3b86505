/*
 * Runs a weapon's firing cycle: Shoot spends a bullet and adds cooldown and heat, and Update must
 * run regularly to wear both off before IsReady allows another shot.
 */
#include "physics/Weapon.h"

void cWeapon::Init() {
  cooldown = 0;
  Reload(0);
}

WeaponStates cWeapon::IsReady() const {
  // Comparing with exactly 0 works because Update clamps the cooldown. With a coolTime of 4, an
  // overheated weapon is ready again once the countdown is down to 1.
  if (cooldown != 0.0f || overheatCountdown > coolTime * 0.25f) return WEAPON_NOT_READY;
  return bullets > 0 ? WEAPON_FIRED : WEAPON_EMPTY;
}

WeaponStates cWeapon::Shoot() {
  WeaponStates state = IsReady();
  if (state == WEAPON_FIRED) {
    --bullets;
    cooldown += 1.0f / rate;
    heat += 1.0f;
    if (magazineSize == 0) {
      bullets += spare;
      spare = 0;
    }
  }
  lastState = state;
  return state;
}

void cWeapon::Update(float dt) {
  cooldown -= dt;
  if (cooldown < 0.0f) {
    cooldown = 0.0f;
    if (coolTime != 0.0f) {
      // With 10 overheatShots and a coolTime of 5, heat falls by 2 per unit of dt, but only once
      // the cooldown has run out.
      heat -= float(overheatShots) * dt / coolTime;
      if (heat < 0.0f) heat = 0.0f;
    }
  }
  if (overheatShots != 0) {
    if (heat >= float(overheatShots) && overheatCountdown == 0.0f) overheatCountdown = coolTime;
    if (overheatCountdown > 0.0f) {
      overheatCountdown -= dt;
      if (overheatCountdown < 0.0f) overheatCountdown = 0.0f;
    }
  }
}

void cWeapon::Reload(int n) {
  if (n > 0) {
    if (magazineSize == 0) {
      bullets = bullets + n > maximum ? maximum : bullets + n;
    } else {
      spare += n;
      if (spare + bullets > maximum) spare = maximum - bullets;
      if (spare < 0) spare = 0;
    }
    return;
  }
  if (magazineSize == 0) {
    bullets += spare;
    spare = 0;
    return;
  }
  if (bullets == magazineSize) return;
  if (spare >= magazineSize) {
    bullets = magazineSize;
    spare -= magazineSize;
  } else {
    bullets = spare;
    spare = 0;
  }
}
