/*
 * Turns sparse weapon codes into dense table indices and groups the slots that share their
 * textures.
 */
#include "effects/WeaponSlots.h"

const char* const WeaponSlotEntries[WEAPON_SLOTS] = {
    "Weapon_RSB80",      "Weapon_Wm20",         "Weapon_M4",           "Weapon_M82a1",     "Weapon_G3",
    "Weapon_M249",       "Weapon_M134",         "Weapon_M47",          "Weapon_SMAW",      "Weapon_M60",
    "Weapon_XM29",       "Weapon_Wm25",         "Weapon_W25D3",        "Weapon_M2",        "Weapon_DesertEagle",
    "Weapon_VornCannon", "Weapon_FKPlasma",     "Weapon_FKMinirocket", "Weapon_HKTankPlasma", "Weapon_FKFlyerPlasma",
    "Weapon_Wm20_2",     "Weapon_M4_2",         "Weapon_XM29_2"};

// Codes 0 to 19 pass through unchanged; others must be in the small table: 102 becomes 21, while
// 20 gives -1.
int WeaponSlot(int code) {
  if (code >= 0 && code <= 19) return code;
  static constexpr int SECONDARY[3][2] = {{101, 20}, {102, 21}, {110, 22}};
  for (const auto& s : SECONDARY)
    if (code == s[0]) return s[1];
  return -1;
}

// Scans the lower slots upwards and stops at the first match, so a key never exceeds its own slot:
// if 20 shares both textures with 2 and 5, its key is 2.
void WeaponBatchKeys(const cShaderData front[WEAPON_SLOTS], const cShaderData side[WEAPON_SLOTS],
                     int keys[WEAPON_SLOTS]) {
  for (int i = 0; i < WEAPON_SLOTS; ++i) {
    keys[i] = i;
    for (int j = 0; j < i; ++j)
      if (front[j].baseTexture == front[i].baseTexture && side[j].baseTexture == side[i].baseTexture) {
        keys[i] = j;
        break;
      }
  }
}
