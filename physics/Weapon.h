// One weapon of an object control: its magazine and spare bullets, rate and overheating, the data its projectiles
// are launched with, and the aim parameters. Made by the control from an option file's "weapon" block.
#pragma once
#include "kernel/Types.h"

// The result of a shot attempt (and of IsReady).
enum WeaponStates { WEAPON_FIRED = 0, WEAPON_NOT_READY = 1, WEAPON_EMPTY = 2 };

// Weapon types: the "type" keyword, and the kind of a shot's and a hit's collision record.
constexpr int WEAPON_MISSILE = 1;
constexpr int WEAPON_HOMING_MISSILE = 2;
constexpr int WEAPON_BULLET = 3;
constexpr int WEAPON_GRANADE = 4;
constexpr int WEAPON_AMMO = 5;
constexpr int WEAPON_HP = 6;
constexpr int WEAPON_EMP = 7;

class cWeapon {
 public:
  // Fills the magazine and clears the cooldown.
  void Init();
  WeaponStates IsReady() const;
  WeaponStates Shoot();
  void Update(float dt);
  // 0 changes the magazine (what is left in the old one is dropped); n > 0 picks up n bullets.
  void Reload(int n);
  WeaponStates Activate() {
    trigger = 1;
    return Shoot();
  }
  void DeActivate() { trigger = 0; }
  bool IsActive() const { return trigger != 0; }

  float cooldown = 0;
  float rate = 1;  // shots a second: a shot adds 1 / rate to the cooldown
  s32 bullets = 0;
  s32 magazineSize = 0;  // 0: no magazine, every bullet is in `bullets`
  s32 spare = 0;
  s32 maximum = 0;
  s32 type = WEAPON_BULLET;
  float timeToExplode = 0;
  s32 subtype = 0;
  u8 trigger = 0;
  float speed = 0;
  float weight = 0;
  float range[2] = {0, 0};
  float damage[2] = {0, 0};
  float gameRadius = -1;
  float throwTangent = 0;
  float MRV = 100;
  float TETA = 100;
  float DMP = 100;
  u8 continuous = 1;
  float heat = 0;
  s32 overheatShots = 0;  // 0: never overheats
  float coolTime = 0;
  float overheatCountdown = 0;
  u8 delayed = 0;
  WeaponStates lastState = WEAPON_NOT_READY;
  u8 refillable = 1;
};
