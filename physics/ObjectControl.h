// The control through which the game drives and queries one physics object: the body it is bound to, its switch,
// its ten weapon slots (a primary and a secondary weapon each) read from option files, and shooting. Aim, target
// lock, the thrown and missile projectiles and the geometry and damage helpers are still to come.
#pragma once
#include "kernel/Vector.h"
#include "physics/PhBase.h"
#include "physics/PhEngine.h"
#include "physics/Weapon.h"

class cFileParser;
class cPhObject;

constexpr int CONTROL_WEAPON_SLOTS = 10;

class cObjectControl : public cPhBase {
 public:
  cObjectControl() = default;
  cObjectControl(const cObjectControl&) = delete;
  cObjectControl& operator=(const cObjectControl&) = delete;
  // Frees the weapons.
  ~cObjectControl() override;
  virtual bool SetActive(bool active);
  // Fire the current weapon with the remembered shooter (the secondary with the body, only with dual fire off).
  virtual WeaponStates StartShootPrimary() { return StartShootPrimary(shooter); }
  virtual WeaponStates StartShootSecondary() { return StartShootSecondary(body, dualFire != 0); }
  virtual void StopShootPrimary();
  virtual void StopShootSecondary();
  virtual float GetAccuracy() { return 1.0f; }
  // Reads an option file: every token of its "option" blocks goes to AddOption. A file that cannot be read is
  // logged (a soldier without weapons is otherwise unexplained).
  virtual void LoadOptionFromText(const char* file);
  // The base control reads "weapon" blocks; other keys are left to the subclasses.
  virtual void AddOption(const char* key, cFileParser* parser);
  // Once a step: weapons cool down, and a continuous weapon fires again while its trigger is held.
  virtual void PostEvent(float dt);

  // Binds the body: takes its id and engine, clears the flag of its last hit.
  void Set(cPhObject* body_);
  cPhObject* GetBody() const { return body; }

  // A slot above 9 becomes 0, below 0 becomes 9; the slot's weapons become the current ones.
  int SelectWeapon(int slot);
  int SelectNextWeapon() { return SelectWeapon(selectedSlot + 1); }
  int SelectPrev() { return SelectWeapon(selectedSlot - 1); }
  int GetSelectedSlot() const { return selectedSlot; }
  cWeapon* GetPrimary() const { return currentPrimary; }
  cWeapon* GetSecondary() const { return currentSecondary; }
  void ReloadPrimary(int n);
  void ReloadSecondary(int n);
  // Every refillable weapon: a fraction of its maximum (at least one bullet), or full for a negative fraction.
  void ReloadAll(float fraction);
  void SetContinousWeapon(bool primary, bool secondary);
  void SetDelayedWeapon(bool primary, bool secondary);

  // Shooting: the attempt (trigger set, WeaponStates of the shot), then the launch of the projectile from
  // locator 0 (primary) or 1 (secondary); an empty weapon posts EV_OBJ_SHOT on the first attempt of a trigger pull.
  WeaponStates StartShootPrimary(cPhObject* shooter_);
  WeaponStates StartShootSecondary(cPhObject* shooter_, bool skip);
  void StartShootDelayedPrimary(cPhObject* shooter_, WeaponStates state);
  void StartShootDelayedSecondary(cPhObject* shooter_, WeaponStates state);
  void SetBulletFunctions(tBulletFired fired_, tBulletFreed freed_) {
    fired = fired_;
    freed = freed_;
  }
  void SetDualFire(bool on) { dualFire = on; }
  // The body's replication packing sends the control's state at once and clears the flag.
  void ForceNetRefresh() { netRefresh = 1; }
  // Locator n (0-15) in world space: the position by the body's full transform, the direction by its rotation.
  void GetLocatorWorld(int n, cVector& position, cVector& direction) const;

  tBulletFired fired = nullptr;
  tBulletFreed freed = nullptr;
  void (*hitNotification)(u32 userValue, int subtype) = nullptr;
  void (*shotNotification)(u32 userValue, int subtype) = nullptr;
  u32 userValue = 0;
  u8 netRefresh = 0;

 protected:
  cPhObject* body = nullptr;
  cWeapon* primaryWeapons[CONTROL_WEAPON_SLOTS] = {};
  cWeapon* secondaryWeapons[CONTROL_WEAPON_SLOTS] = {};
  cWeapon* currentPrimary = nullptr;
  cWeapon* currentSecondary = nullptr;
  int selectedSlot = 0;
  u8 primaryFiring = 0, secondaryFiring = 0, dualFire = 0;
  // The body that fired last: watched, so it is null once that body is gone (and null when it refused the watch).
  cPhObject* shooter = nullptr;

 private:
  void ReadWeapon(cFileParser& parser);
  void RememberShooter(cPhObject* body_);
  void Launch(cWeapon* weapon, int locator, bool firing, cPhObject* shooter_, WeaponStates state);
};
