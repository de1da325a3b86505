/*
 * Holds the starting values of the HUD's shared state and turns world points into places on the
 * minimap's picture. SetMinimapWorld stores the box that MinimapPictureUV divides by, so a level's
 * box must be set before its points are converted; until then the starting box of 487 by 600
 * applies.
 */
#include "menus/HudGlobals.h"

#include <cmath>

int HudMode = 1;
float HudCursorX = 0.5f, HudCursorY = 0.5f;
int ChatToTeam = 0;
int HudCastType = 0;
cVector MinimapPosition{0, 0, 0};
float MinimapWidth = 0, MinimapHeight = 0;
cVector MinimapOffset{0, 0, 0};
float HudHealth = 1.0f, HudCarDamage = 1.0f;
int HudAmmo = 0, HudClips = 0, HudSecondaryAmmo = 0, HudMagazineSize = 0;
int HudWeaponHeat = 0;
float HudSpread = 0.3f;
int HudNoise = 0;
float MinimapScaleX = 1.0f, MinimapScaleY = 1.0f;
float MinimapWorldMinX = 0, MinimapWorldMinZ = 0;
float MinimapWorldSizeX = 487, MinimapWorldSizeZ = 600;
cVector MinimapHeading{0, 0, 0};
int OwnPlayerIconExists = 0;
sHudCarData HudCarData[HUD_CARS] = {};

u8 CallHKShown = 0;
u8 NetDisconnectShown = 0;

namespace {
constexpr float MIN_WORLD_SIDE = 1.0f;
constexpr float MAX_WORLD_SIDE = 100000.0f;
}  // namespace

bool SetMinimapWorld(float minX, float minZ, float maxX, float maxZ) {
  const float w = maxX - minX, d = maxZ - minZ;
  // Checking the extents also catches an infinite or NaN maximum. All checks precede the first
  // write, so a refused box never leaves old and new values mixed.
  if (!std::isfinite(minX) || !std::isfinite(minZ) || !std::isfinite(w) || !std::isfinite(d)) return false;
  if (w < MIN_WORLD_SIDE || d < MIN_WORLD_SIDE || w > MAX_WORLD_SIDE || d > MAX_WORLD_SIDE) return false;
  MinimapWorldMinX = minX;
  MinimapWorldMinZ = minZ;
  MinimapWorldSizeX = w;
  MinimapWorldSizeZ = d;
  return true;
}

void MinimapPictureUV(const cVector& point, float* u, float* v) {
  const float w = MinimapWorldSizeX != 0 ? MinimapWorldSizeX : 1.0f;
  const float d = MinimapWorldSizeZ != 0 ? MinimapWorldSizeZ : 1.0f;
  // In the starting box, (243.5, 0, 150) gives u 0.5 and v 0.75. Points outside the box are not
  // clamped.
  const float x = (point.x - MinimapWorldMinX) / w, z = (point.z - MinimapWorldMinZ) / d;
  *u = std::isfinite(x) ? x : 0.5f;
  *v = std::isfinite(z) ? 1.0f - z : 0.5f;
}
