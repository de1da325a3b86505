// The material of a drawn batch: its type picks the renderer's fixed-function recipe; the colour is the texture
// factor of the flat and sound types; the textures go on the stages with their texture-coordinate sets. Records
// are copied by assignment.
#pragma once
#include "kernel/Types.h"

struct sTexture;

enum eMaterialType : u32 {
  MATERIAL_NOZ = 0,
  MATERIAL_COLOR = 1,
  MATERIAL_BASE = 2,
  MATERIAL_DIFFUSE = 3,
  MATERIAL_DIFFUSE_SPECULAR = 4,
  MATERIAL_ADDITIVE = 5,
  MATERIAL_DIFFUSE_UVANIM = 6,
  MATERIAL_LIGHTMAP = 8,
  MATERIAL_SOUND = 9,
  MATERIAL_OVERLAY = 10,
  MATERIAL_ALPHABLEND = 11,
  MATERIAL_GLOW = 12,
  MATERIAL_HALO = 13,
  MATERIAL_TRANSPARENT = 14,
  MATERIAL_ADD = 15,
  MATERIAL_DECAL = 16,
  // The effects' names of 12 to 15.
  MATERIAL_PARTICLE_ALPHA_ADDITIVE = MATERIAL_GLOW,
  MATERIAL_MUZZLE_LIGHT = MATERIAL_HALO,
  MATERIAL_PARTICLE_ALPHA = MATERIAL_TRANSPARENT,
  MATERIAL_PARTICLE_ADDITIVE = MATERIAL_ADD,
};

// Drawn opaque and depth-tested: what such a material leaves on the screen does not depend on what lies behind it.
constexpr bool MaterialDrawsOpaque(u32 type) {
  return type == MATERIAL_COLOR || type == MATERIAL_BASE || type == MATERIAL_DIFFUSE ||
         type == MATERIAL_DIFFUSE_SPECULAR || type == MATERIAL_DIFFUSE_UVANIM || type == MATERIAL_LIGHTMAP ||
         type == MATERIAL_SOUND;
}

class cShaderData {
 public:
  u32 type = MATERIAL_NOZ;
  u32 color = 0;  // ARGB, the texture factor
  sTexture* baseTexture = nullptr;
  int baseSet = 0;
  sTexture* lightmapTexture = nullptr;
  int lightmapSet = 0;
  sTexture* detailTexture = nullptr;
  float uOffset = 0.0f, vOffset = 0.0f;  // "DIFFUSE_UVANIM"
  u32 last = 0;
};
