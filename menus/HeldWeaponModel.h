// A hand weapon's model as the equipment screen shows it: drawn through the same mirror of the model's x axis as
// the weapon in a soldier's hand, so that the preview is no mirror image of the weapon in play.
#pragma once
#include "Graphics_Engine/Object.h"

class cHeldWeaponModel : public cObject {
 public:
  // The weapon model drawn (not owned); null draws nothing.
  void Hold(cObject* model) { held = model; }
  cObject* GetHeld() const { return held; }
  void Draw(cMatrix* matrix) override;

 private:
  cObject* held = nullptr;
};
