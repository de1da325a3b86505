// The weapon slots the shot families share: their definition entries, the slot of a weapon code and the slots
// drawn together.
#pragma once
#include "Graphics_Engine/ShaderData.h"

// The weapon slots: codes 0 to 19 are slots 0 to 19, codes 101, 102 and 110 slots 20, 21 and 22.
constexpr int WEAPON_SLOTS = 23;
// The slot of a weapon code, -1 for a code without one.
int WeaponSlot(int weaponCode);
// The definition files' entry names of the slots.
extern const char* const WeaponSlotEntries[WEAPON_SLOTS];
// Per slot the lowest slot whose front and side textures are the same objects: the slots drawn together.
void WeaponBatchKeys(const cShaderData front[WEAPON_SLOTS], const cShaderData side[WEAPON_SLOTS],
                     int keys[WEAPON_SLOTS]);
