// Animates a weapon model (magazine, bolt and barrel) after its soldier's firing and reloading. The controller of
// a weapon model list record is the template that holds the weapon's animation list; the per-soldier and per-vehicle
// instances copy it through their model's clone source.
#pragma once
#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/SkinController.h"

class cPrimitive;
struct sSoldierRecord;

enum eWeaponAnimState {
  WEAPON_IDLE = 590,
  WEAPON_RELOAD_FPS = 591,
  WEAPON_RELOAD_TPS = 592,
  WEAPON_LAY_RELOAD_FPS = 593,
  WEAPON_LAY_RELOAD_TPS = 594,
  WEAPON_FIRE = 595,
  WEAPON_LAY_FIRE = 596,
  WEAPON_SECONDARY_FIRE = 597,
  WEAPON_LAY_SECONDARY_FIRE = 598
};

class cWeaponAnimController : public cController {
 public:
  cWeaponAnimController() = default;
  cWeaponAnimController(const cWeaponAnimController&) = delete;
  cWeaponAnimController& operator=(const cWeaponAnimController&) = delete;

  void ClearReload() { reloading = 0; }
  void AttachTemplate(cPrimitive* model);
  void LoadAnimations(const char* animLib);
  void AttachInstance(cPrimitive* model);
  void Detach();
  void Animate(sSoldierRecord* record, bool thirdPerson);

  cAnimController& GetAnimation() { return animation; }
  cPrimitive* GetModel() const { return model; }
  int GetCurrentState() const { return currentState; }

  // Set every frame by the owner from the soldier's controller or the first-person view.
  int primaryFire = 0;
  int secondaryFire = 0;
  u8 reloading = 0;

 private:
  cAnimController animation;
  cSkinController skin;
  cPrimitive* model = nullptr;
  int currentState = 0;
  int previousStance = 0;
};
