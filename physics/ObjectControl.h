// The control through which the game drives and queries one physics object: the body it is bound to, its switch,
// its ten weapon slots (a primary and a secondary weapon each) read from option files, shooting, aim, the target
// lock of homing missiles, and its geometry and damage helpers.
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
  // The soldier's control, or null: a virtual call where a dynamic_cast walks the type tree, for the queries that
  // ask it for every soldier every step.
  virtual class cHumanControl* AsHuman() { return nullptr; }
  // Fire the current weapon with the remembered shooter (the secondary with the body, only with dual fire off).
  virtual WeaponStates StartShootPrimary() { return StartShootPrimary(shooter); }
  virtual WeaponStates StartShootSecondary() { return StartShootSecondary(body, dualFire != 0); }
  virtual void StopShootPrimary();
  virtual void StopShootSecondary();
  // The locked target's game id and position (0 and zero without one); returns the lock progress.
  virtual float GetTarget(unsigned long& targetId, cVector& targetPosition);
  virtual float GetAccuracy() { return 1.0f; }
  virtual void LoadFromText(const char*) {}
  // Reads an option file: every token of its "option" blocks goes to AddOption. A file that cannot be read is
  // logged (a soldier without weapons is otherwise unexplained).
  virtual void LoadOptionFromText(const char* file);
  // The base control reads "weapon" blocks; other keys are left to the subclasses.
  virtual void AddOption(const char* key, cFileParser* parser);
  // Once a step: weapons cool down, and a continuous weapon fires again while its trigger is held.
  virtual void PostEvent(float dt);
  virtual unsigned long GetFragID();
  // A vehicle's seat operations tell the control seated in it which body it rides (null on leaving); the soldier
  // control makes that body its own body's parent. False when the control cannot ride it: it takes no seat then.
  virtual bool SetVehicle(cPhObject* vehicle) { return true; }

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
  // Locator n (0-15) in world space: the position by the body's full transform, the direction by its rotation.
  // Locators are kept from the centre of mass (a car's weight point moves them there), as the drawn parts read
  // them; they are not object-space points for Object2Global.
  void GetLocatorWorld(int n, cVector& position, cVector& direction) const;
  void GetLocator(int n, cVector& position, cVector& direction) const;
  void SetLocator(int n, const cVector& position, const cVector& direction);
  // The weight point turned into world axes (no translation), the orientation rows, the box size, the velocity,
  // the position (centre of mass) and the world box centre.
  cVector GetWeightPoint() const;
  void GetAxes(cVector& x, cVector& y, cVector& z) const;
  void GetSize(cVector& size) const;
  cVector GetSpeed() const;
  cVector GetLocation() const;
  cVector GetOrigin() const;
  // Points and directions between world and object (model) space; the model's origin lies at minus the weight
  // point from the centre of mass.
  cVector Global2Object(const cVector& point) const;
  cVector GlobalRel2Object(const cVector& direction) const;
  cVector Object2Global(const cVector& point) const;
  cVector Object2GlobalRel(const cVector& direction) const;
  // Resets the body's motion, places it, and centres the aim.
  void Place(cVector& position, cVector& direction);

  // Identity and flags.
  void SetNETMAIN(bool on);
  u32 GetGameID() const;
  float GetTime() const;
  bool HasParent() const;
  bool GetActive() const;
  void SetExitProc(void* procedure, void* argument) {
    exitProc = reinterpret_cast<void (*)(void*)>(procedure);
    exitArgument = argument;
  }
  void SetCastName(const char* name);
  const char* GetCastName() const { return castName; }
  // One caller at a time may hold a pointer to the control; a second one gets null.
  void AttachPointer(void** p);
  void DetachPointer(void** p);
  void SetRagDoll(bool on) { ragDoll = on; }
  bool GetRagDoll() const { return ragDoll != 0; }
  bool GetDualFire() const { return dualFire != 0; }
  void ForceNetRefresh() { netRefresh = 1; }
  bool GetNetRefresh() const { return netRefresh != 0; }
  // Reads and clears the flag (the body's replication packing).
  bool TakeNetRefresh() {
    const bool set = netRefresh != 0;
    netRefresh = 0;
    return set;
  }

  // Damage, as fractions of the body's maximum damage.
  void SetDamageMode(float maximum, float threshold);
  float GetDamage() const;
  float GetHealth() const { return 1.0f - GetDamage(); }
  void SetDamage(float amount);
  void AddDamage(float fraction, bool absolute, unsigned long attacker);
  u32 GetFragger() const;
  void SetLastDamageInfo(const cVector& point, const cVector& direction, float amount, unsigned long attacker);
  void SetLastDamageInfo(const cVector& point, const cVector& direction);
  bool GetLastDamageInfo(cVector& point, cVector& direction, float& amount, unsigned long& attacker);
  void ClearDamageInfo();

  // Aim of the primary weapon: angles in radians, a negative limit is none.
  void AimPrimary(float upDown, float leftRight);
  void SetAimPrimary(float upDown, float leftRight);
  void GetAimPrimary(float& upDown, float& leftRight) const {
    upDown = aimUpDown;
    leftRight = aimLeftRight;
  }
  void SetAimLimitPrimary(float upDown, float leftRight) {
    aimLimitUpDown = upDown;
    aimLimitLeftRight = leftRight;
  }
  float GetUDMAX() const { return aimLimitUpDown; }
  void SetAimParamsPrimary(float MRV, float TETA, float DMP);

  // Targets for homing missiles: the best visible body in front of the shot origin, and the lock on it.
  void FindTargets(bool on);
  cPhObject* UpdateTargets();
  cPhObject* LockTarget(float dt);
  cPhObject* GetLockedTarget() const { return lockedTarget; }
  float GetLockProgress() const { return lockProgress; }

  // Replicated shots, index 0 the primary weapon, 1 the secondary: where each weapon's last launch left from and
  // the direction it took; a launch of a delayed weapon leaves its shot waiting to be sent, and a received shot
  // makes the next launch of that weapon leave from the received origin in the received direction.
  cVector shotOrigin[2] = {{0, 0, 0}, {0, 0, 0}};
  cVector shotDirection[2] = {{0, 0, 1}, {0, 0, 1}};
  u8 shotPending[2] = {0, 0};
  u8 useReceivedShot[2] = {0, 0};

  tBulletFired fired = nullptr;
  tBulletFreed freed = nullptr;
  void (*hitNotification)(u32 userValue, int subtype) = nullptr;
  void (*shotNotification)(u32 userValue, int subtype) = nullptr;
  u32 userValue = 0;

 protected:
  cPhObject* body = nullptr;
  cWeapon* primaryWeapons[CONTROL_WEAPON_SLOTS] = {};
  cWeapon* secondaryWeapons[CONTROL_WEAPON_SLOTS] = {};
  cWeapon* currentPrimary = nullptr;
  cWeapon* currentSecondary = nullptr;
  int selectedSlot = 0;
  u8 primaryFiring = 0, secondaryFiring = 0, dualFire = 0;
  // The body that fired last and the locked target: watched, so each is null once its body is gone (and null when
  // the body refused the watch).
  cPhObject* shooter = nullptr;
  cPhObject* lockedTarget = nullptr;
  float lockProgress = 0;
  int lockStep = 0;
  u8 findTargets = 1;
  u8 netRefresh = 0;
  u8 ragDoll = 0;
  cVector primaryOrigin{0, 0, 0}, primaryDirection{0, 0, 1};
  float aimUpDown = 0, aimLeftRight = 0;
  float aimLimitUpDown = -1, aimLimitLeftRight = -1;
  float aimSpeedUpDown = 0, aimSpeedLeftRight = 0;
  void (*exitProc)(void*) = nullptr;
  void* exitArgument = nullptr;
  void** attached = nullptr;
  char castName[256] = {};

 private:
  void ReadWeapon(cFileParser& parser);
  void RememberShooter(cPhObject* body_);
  void Lock(cPhObject* target);
  void Launch(cWeapon* weapon, int locator, bool firing, cPhObject* shooter_, WeaponStates state);
};
