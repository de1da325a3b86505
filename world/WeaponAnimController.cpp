/*
 * Picks one weapon animation per call from the firing and reloading flags and plays it on channel
 * 0. A template registers the state names and loads the library; an instance copies the animations
 * through its model's clone source, so the template has to be loaded before instances attach.
 * Animate then starts an animation only when the state changes or the channel reports -1.
 */
#include "world/WeaponAnimController.h"

#include "Graphics_Engine/Primitive.h"
#include "game/GameRecords.h"
#include "world/SoldierAnimController.h"

namespace {

constexpr struct {
  int id;
  const char* name;
} WEAPON_STATES[] = {{WEAPON_IDLE, "WEAPON_IDLE"},
                     {WEAPON_RELOAD_FPS, "WEAPON_RELOAD_FPS"},
                     {WEAPON_RELOAD_TPS, "WEAPON_RELOAD_TPS"},
                     {WEAPON_LAY_RELOAD_FPS, "WEAPON_LAY_RELOAD_FPS"},
                     {WEAPON_LAY_RELOAD_TPS, "WEAPON_LAY_RELOAD_TPS"},
                     {WEAPON_FIRE, "WEAPON_FIRE"},
                     {WEAPON_LAY_FIRE, "WEAPON_LAY_FIRE"},
                     {WEAPON_SECONDARY_FIRE, "WEAPON_SECONDARY_FIRE"},
                     {WEAPON_LAY_SECONDARY_FIRE, "WEAPON_LAY_SECONDARY_FIRE"},
                     {-1, "END"}};

constexpr u32 STANCE_BLEND_MS = 150;

bool CrouchLieSwap(int from, int to) {
  return (from == SOLDIER_CROUCH && to == SOLDIER_LIE) || (from == SOLDIER_LIE && to == SOLDIER_CROUCH);
}

}  // namespace

void cWeaponAnimController::AttachTemplate(cPrimitive* m) {
  model = m;
  if (!m) return;
  m->AttachController(&animation);
  m->AttachSkinController(&skin);
}

void cWeaponAnimController::LoadAnimations(const char* animLib) {
  for (const auto& s : WEAPON_STATES) animation.AddAnimState(s.id, s.name);
  animation.LoadAnimationLib(animLib);
  animation.SetAnim(0, WEAPON_IDLE, ANIM_PLAY_LOOP);
  animation.SetMoveSpeed(0, 1.0f);
}

void cWeaponAnimController::AttachInstance(cPrimitive* m) {
  if (!m) return;
  // The template is the first controller attached to the model this one was cloned from.
  const cWeaponAnimController* source = nullptr;
  // A model that is no clone, or whose first controller is of another type, leaves source null;
  // the instance is then attached without copied animations.
  if (const cObject* original = m->GetCloned(); original && original->GetControllerNumber() > 0)
    source = dynamic_cast<const cWeaponAnimController*>(original->GetControllers()[0]);
  model = m;
  m->AttachController(this);
  m->AttachController(&animation);
  m->AttachSkinController(&skin);
  if (source) source->animation.CopyAnimsTo(&animation);
  animation.SetAnim(0, WEAPON_IDLE, ANIM_PLAY_LOOP);
  animation.SetMoveSpeed(0, 1.0f);
}

void cWeaponAnimController::Detach() {
  animation.Done();
  skin.Done();
}

void cWeaponAnimController::Animate(sSoldierRecord* record, bool thirdPerson) {
  if (!record) return;
  const int stance = record->stance;
  int state = WEAPON_IDLE;
  if (primaryFire) state = WEAPON_FIRE;
  if (secondaryFire) state = WEAPON_SECONDARY_FIRE;
  // Reloading is tested last and so overrides both kinds of fire. The sum relies on the order of
  // the enum: third person while lying gives 591 + 1 + 2 = 594, WEAPON_LAY_RELOAD_TPS.
  if (reloading) state = WEAPON_RELOAD_FPS + (thirdPerson ? 1 : 0) + (stance == SOLDIER_LIE ? 2 : 0);
  // currentState starts at 0, which is no weapon state, so the first call gets through.
  if (state != currentState || animation.GetAnim(0) == -1) {
    currentState = state;
    // Going from crouching to lying in mid-reload changes 591 to 593; the blend carries the reload
    // on instead of starting it over.
    if (CrouchLieSwap(previousStance, stance))
      animation.BlendToAnimInPhase(0, state, STANCE_BLEND_MS);
    else
      animation.SetAnim(0, state, ANIM_PLAY_ONCE);
  }
  previousStance = stance;
}
