// The control through which the game drives and queries one physics object: the body it is bound to, its switch,
// and its ten weapon slots (a primary and a secondary weapon each) read from option files. Shooting, aim, target
// lock and the geometry and damage helpers come with the projectiles.
#pragma once
#include "physics/PhBase.h"

class cFileParser;
class cPhObject;
class cWeapon;

constexpr int CONTROL_WEAPON_SLOTS = 10;

class cObjectControl : public cPhBase {
 public:
  cObjectControl() = default;
  cObjectControl(const cObjectControl&) = delete;
  cObjectControl& operator=(const cObjectControl&) = delete;
  // Frees the weapons.
  ~cObjectControl() override;
  virtual bool SetActive(bool active);
  // Reads an option file: every token of its "option" blocks goes to AddOption. A file that cannot be read is
  // logged (a soldier without weapons is otherwise unexplained).
  virtual void LoadOptionFromText(const char* file);
  // The base control reads "weapon" blocks; other keys are left to the subclasses.
  virtual void AddOption(const char* key, cFileParser* parser);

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

 protected:
  cPhObject* body = nullptr;
  cWeapon* primaryWeapons[CONTROL_WEAPON_SLOTS] = {};
  cWeapon* secondaryWeapons[CONTROL_WEAPON_SLOTS] = {};
  cWeapon* currentPrimary = nullptr;
  cWeapon* currentSecondary = nullptr;
  int selectedSlot = 0;

 private:
  void ReadWeapon(cFileParser& parser);
};
