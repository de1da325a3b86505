// Soft shadows of the nearest characters and vehicles. Each frame the nearest casters are drawn as flat silhouettes,
// seen from the light, into 64 x 64 tiles of the shared 256 x 256 atlas "ShadowTexture" (tiles run down the first
// column first); afterwards each caster's tile is projected onto the level under it by one of the manager's
// projectors. The vehicle manager takes the first tiles, the characters' manager the ones after.
#pragma once
#include <memory>

#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "world/ShadowProjector.h"

class cCamera;
class cObject;
class cPhEngine;
struct sScenePlayer;
struct sSceneVehicle;
struct sTexture;

constexpr int SHADOW_ATLAS_SIZE = 256;
constexpr int SHADOW_TILE_SIZE = 64;
constexpr int SHADOW_TILES_A_COLUMN = SHADOW_ATLAS_SIZE / SHADOW_TILE_SIZE;
constexpr int SHADOW_TILES = SHADOW_TILES_A_COLUMN * SHADOW_TILES_A_COLUMN;
constexpr float SHADOW_TILE_UV = 1.0f / SHADOW_TILES_A_COLUMN;
constexpr float SHADOW_UNSORTED = 1000000.0f;
constexpr int SHADOW_PROJECTORS = 8;  // of each manager

// The pixel corner and the texture-space corner of atlas tile t.
struct sShadowTile {
  int x, y;
  float u, v;
};
sShadowTile ShadowTile(int tile);
// The flat colour of a caster at `distance`: the shadow colour at or below `nearDistance`, fading to white at
// `farDistance`; 0x00RRGGBB. With far not above near the plain shadow colour.
u32 ShadowFadeColour(int red, int green, int blue, float nearDistance, float farDistance, float distance);

// What both managers share: the sorted casters, the tile of each slot, the colour and the projectors.
class cShadowCasters {
 public:
  cShadowCasters() = default;
  cShadowCasters(const cShadowCasters&) = delete;
  cShadowCasters& operator=(const cShadowCasters&) = delete;
  ~cShadowCasters() { Done(); }

  void Init(int slotCount, int projectorCount, sTexture* texture);
  void SetShadowColour(int red, int green, int blue, float nearDistance, float farDistance);
  void Done();
  // The slot of the j-th nearest caster (-1 outside the table).
  int GetCaster(int j) const;
  // The caster index the slot got this frame, -1 for none.
  int GetTile(int slot) const;
  // Kept for symmetry with the drawing; the frame never calls it.
  void SetTile(int caster, int tile);
  int GetDrawnCount() const { return drawnCount; }
  int GetSlotCount() const { return slotCount; }
  // The atlas becomes the render target and is cleared white; false when either fails. The frame renders both
  // managers' casters inside the vehicle manager's pair.
  bool BeginRender();
  // Ends the atlas frame when it began and gives the back buffer back in every case.
  void EndRender();
  cShadowProjector* GetProjector(int i) { return i >= 0 && i < projectorCount ? &projectors[i] : nullptr; }

 protected:
  struct sCaster {
    float distance;
    int slot;
  };
  // Every entry unsorted and every tile -1; then the given distances sorted (equal distances keep slot order).
  void ResetSort();
  void Sort();
  // Points the renderer at the tile of the atlas for a caster at P, seen from the light, orthographic `size` wide.
  static void SetupTileView(int tile, const cVector& position, float size);
  // The flat colour for a caster at `distance`, false beyond the far distance.
  bool CasterColour(float distance, u32* colour) const;
  void Project(int projector, int tile, const cVector& position, cPhEngine* world, const cVector& extent);

  int slotCount = 0;
  int projectorCount = 0;
  int drawnCount = 0;
  int red = 0, green = 0, blue = 0;
  float nearDistance = 0, farDistance = 0;
  std::unique_ptr<sCaster[]> casters;
  std::unique_ptr<int[]> tiles;
  sTexture* texture = nullptr;
  std::unique_ptr<cShadowProjector[]> projectors;
  float texelOffset = 0;
  u8 began = 0;
};

class cObjectShadows : public cShadowCasters {
 public:
  void Init(int slotCount, int projectorCount, sTexture* atlas);
  void SortCasters(sScenePlayer* players, const cVector& cameraPosition, int firstTile);
  void RenderCaster(sScenePlayer* players, int slot, cCamera* camera);
  void ProjectShadow(sScenePlayer* players, int slot, const cVector& position, cPhEngine* world,
                     const cVector& extent);
  int GetFirstTile() const { return firstTile; }

 private:
  int firstTile = 0;
};

class cVehicleShadows : public cShadowCasters {
 public:
  void Init(int slotCount, int projectorCount, sTexture* atlas);
  void SortCasters(sSceneVehicle* slots, const cVector& cameraPosition);
  void RenderCaster(sSceneVehicle* slots, int slot, cCamera* camera);
  void ProjectShadow(sSceneVehicle* slots, int slot, const cVector& position, cPhEngine* world,
                     const cVector& extent);
};

