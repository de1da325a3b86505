/*
 * Draws soldiers and vehicles as flat silhouettes into the tiles of one atlas texture and projects
 * each tile onto the world as a shadow. After Init and SetShadowColour, a frame runs SortCasters,
 * BeginRender, RenderCaster for the slots, EndRender and then ProjectShadow. RenderCaster gives
 * out tiles in the order of its calls and notes them in `tiles`, from which ProjectShadow finds
 * the picture again; the next sort clears them. Both kinds of caster share this machinery in
 * cShadowCasters and differ in how they find position, size and models.
 */
#include "world/ObjectShadows.h"

#include <algorithm>
#include <cmath>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/ShaderData.h"
#include "Graphics_Engine/Viewport.h"
#include "game/GameRecords.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "world/SceneTask.h"
#include "world/WorldRender.h"

namespace {

constexpr float OBJECT_TEXEL = 1.0f / 256.0f;
constexpr float VEHICLE_TEXEL = 1.0f / 128.0f;
constexpr float SOLDIER_ORTHO = 1.8f;
constexpr float VEHICLE_ORTHO = 1.1f;
constexpr float CORPSE_EXTENT = 2.0f;
constexpr float SOLDIER_EXTENT = 1.5f;
constexpr float LIGHT_DISTANCE = 10.0f;
constexpr int CASTER_LOD = 3;

cPrimitive* AsPrimitive(cObject* model) {
  return model ? static_cast<cPrimitive*>(model->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
}

// Draws a model in one flat colour at the casters' level of detail, its materials put back afterwards. With
// `firstOnly` only the first material of each mesh takes the colour (the wheels).
void DrawFlat(cObject* object, u32 colour, const cMatrix* matrix, bool firstOnly) {
  cPrimitive* model = AsPrimitive(object);
  if (!model) return;
  struct sSaved {
    cShaderData* material;
    u32 type, color;
  };
  std::vector<sSaved> saved;
  for (const auto& mesh : model->meshes) {
    if (!mesh) continue;
    for (const auto& sub : mesh->subMeshes) {
      if (!sub) continue;
      // The old values must be saved before the next two lines overwrite them, since the same
      // materials serve the normal drawing of the model.
      saved.push_back({&sub->material, sub->material.type, sub->material.color});
      sub->material.type = MATERIAL_COLOR;
      sub->material.color = colour;
      if (firstOnly) break;
    }
  }
  model->SetActLODLevel(CASTER_LOD);
  model->Draw(const_cast<cMatrix*>(matrix));
  for (const sSaved& s : saved) {
    s.material->type = s.type;
    s.material->color = s.color;
  }
  model->SetActLODLevel(-1);
}

// The player's own control goes before the record's. ProjectShadow treats a player with a control
// of its own as a corpse and gives it the larger extent.
cObjectControl* PlayerControl(const sScenePlayer& player) {
  if (player.control) return player.control;
  return player.record ? player.record->control : nullptr;
}

// Works for human controls only. A null or other control returns false and leaves the position
// unwritten, so callers must check the result.
bool ControlPosition(cObjectControl* control, cVector* position) {
  auto* human = dynamic_cast<cHumanControl*>(control);
  if (!human) return false;
  cMatrix m;
  human->GetMatrix(m);
  *position = m.GetTranslate();
  return true;
}

float LargerHorizontal(const cVector& size) { return std::max(size.x, size.z); }

// Tests the position against the plane through the camera, not against the view's edges. Without a
// camera everything counts as in front.
bool InFront(const cVector& position, const cCamera* camera) {
  return !camera || (position - camera->position).Dotproduct(camera->direction) >= 0.0f;
}

float CameraDistance(const cVector& position, const cCamera* camera) {
  return camera ? (camera->position - position).Len() : 0.0f;
}

cObjectControl* VehicleControl(const sSceneVehicle& vehicle) {
  return vehicle.record && vehicle.record->physObject ? vehicle.record->physObject->GetControl() : nullptr;
}

}  // namespace

// Tiles are numbered down each column before moving to the next. If a column held 4 tiles, tile 5
// would be in column 1, row 1.
sShadowTile ShadowTile(int tile) {
  const int column = tile / SHADOW_TILES_A_COLUMN, row = tile % SHADOW_TILES_A_COLUMN;
  return {SHADOW_TILE_SIZE * column, SHADOW_TILE_SIZE * row, SHADOW_TILE_UV * float(column),
          SHADOW_TILE_UV * float(row)};
}

// Fades the shadow colour towards white, which is the atlas's clear colour and so leaves no
// visible shadow. With near 10, far 30 and distance 20, k is 0.5 and a channel of 100 becomes 177.
u32 ShadowFadeColour(int red, int green, int blue, float nearDistance, float farDistance, float distance) {
  // Far not above near would divide by zero or less: the plain colour then.
  float k = 0.0f;
  if (farDistance > nearDistance) k = (std::max(distance, nearDistance) - nearDistance) / (farDistance - nearDistance);
  // Also catches the NaN that a NaN distance produces, which would make the conversion to int
  // undefined.
  if (!(k >= 0.0f)) k = 0.0f;
  k = std::min(k, 1.0f);
  auto channel = [k](int c) {
    c = std::clamp(c, 0, 255);
    return u32(int(k * float(255 - c) + float(c)));
  };
  return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

void cShadowCasters::Init(int slots, int projectorsWanted, sTexture* atlas) {
  // Releases what an earlier Init set up, while projectorCount still matches the old array.
  Done();
  slotCount = std::max(slots, 0);
  projectorCount = std::clamp(projectorsWanted, 0, SHADOW_TILES);
  casters = std::make_unique<sCaster[]>(size_t(slotCount));
  tiles = std::make_unique<int[]>(size_t(slotCount));
  projectors = std::make_unique<cShadowProjector[]>(size_t(projectorCount));
  // texelOffset has to be set before this point, which is why the derived Init methods assign it
  // before calling this one.
  for (int i = 0; i < projectorCount; ++i) projectors[i].Init(texelOffset);
  texture = atlas;
  drawnCount = 0;
  // The new tile array holds zeros, and 0 is a valid caster number; this turns them into -1,
  // meaning not drawn.
  ResetSort();
}

void cShadowCasters::SetShadowColour(int r, int g, int b, float nearD, float farD) {
  red = r;
  green = g;
  blue = b;
  // A distance that is not finite becomes 0. For the far distance this means CasterColour refuses
  // casters at any distance above 0.
  nearDistance = std::isfinite(nearD) ? nearD : 0.0f;
  farDistance = std::isfinite(farD) ? farD : 0.0f;
}

void cShadowCasters::Done() {
  if (projectors)
    for (int i = 0; i < projectorCount; ++i) projectors[i].Release();
  projectors.reset();
  casters.reset();
  tiles.reset();
  slotCount = projectorCount = drawnCount = 0;
  texture = nullptr;
}

// Maps a place in the sorted order to a slot, whereas GetTile maps a slot to the number it got
// when drawn. Both answer -1 outside the slots.
int cShadowCasters::GetCaster(int j) const { return j >= 0 && j < slotCount ? casters[j].slot : -1; }

int cShadowCasters::GetTile(int slot) const { return slot >= 0 && slot < slotCount ? tiles[slot] : -1; }

void cShadowCasters::SetTile(int caster, int tile) {
  if (caster >= 0 && caster < slotCount) tiles[caster] = tile;
}

void cShadowCasters::ResetSort() {
  for (int i = 0; i < slotCount; ++i) {
    casters[i] = {SHADOW_UNSORTED, i};
    tiles[i] = -1;
  }
}

void cShadowCasters::Sort() {
  // Stable, so casters at equal distances keep their slot order and do not swap tiles from frame
  // to frame. Slots at distances 8, 3 and 8 come out as 1, 0, 2.
  std::stable_sort(casters.get(), casters.get() + slotCount,
                   [](const sCaster& a, const sCaster& b) { return a.distance < b.distance; });
  drawnCount = 0;
}

// Looks at the caster along the light with a parallel projection, so the distance of the eye does
// not change the silhouette's size. The eye still has to lie outside the caster, as parts behind
// it are cut off.
void cShadowCasters::SetupTileView(int tile, const cVector& position, float size) {
  cRender* render = WorldRender();
  if (!render) return;
  const cVector light = render->GetSpecularLight().direction;
  const cVector eye = position - light * LIGHT_DISTANCE;
  cVector d = position - eye;
  d = d.Len() < 1e-10f ? cVector(0, 0, 0) : d * (1.0f / d.Len());
  // Perpendicular to the view direction by construction. For light falling straight down, d = (0,
  // -1, 0), it is (0, 0, 1), where a vertical up vector would be parallel to the view and useless.
  const cVector up(0, d.z, -d.y);  // (-1, 0, 0) x d
  const sShadowTile t = ShadowTile(tile);
  cViewport viewport;
  viewport.Init();
  // One pixel smaller than the tile, so its last column and row stay white and separate it from
  // its neighbours.
  viewport.SetupViewport(0.001f, 1000.0f, 1.0f, 20.0f, float(t.x), float(t.y), float(SHADOW_TILE_SIZE - 1),
                         float(SHADOW_TILE_SIZE - 1));
  viewport.SetPos(eye);
  viewport.SetTarget(position);
  viewport.SetUpVector(up);
  viewport.SetOrtho(1);
  render->SetViewport(&viewport, size, nullptr);
}

bool cShadowCasters::CasterColour(float distance, u32* colour) const {
  // Beyond the far distance the caster is refused and takes no tile. Exactly at it the colour is
  // already white.
  if (distance > farDistance) return false;
  *colour = ShadowFadeColour(red, green, blue, nearDistance, farDistance, distance);
  return true;
}

void cShadowCasters::Project(int projector, int tile, const cVector& position, cPhEngine* world,
                             const cVector& extent) {
  cShadowProjector* p = GetProjector(projector);
  // A tile outside the atlas would give texture coordinates that belong to no caster.
  if (!p || tile < 0 || tile >= SHADOW_TILES) return;
  const sShadowTile t = ShadowTile(tile);
  p->Project(position, texture, world, extent, t.v, t.u, SHADOW_TILE_UV, SHADOW_TILE_UV);
  p->Draw();
}

// The back buffer is pushed before anything can fail, and EndRender pops it whether or not the
// frame began. EndRender must therefore be called even after a false result, or the push stays
// unmatched when there is a renderer.
bool cShadowCasters::BeginRender() {
  began = 0;
  cRender* render = WorldRender();
  if (!render) return false;
  render->PushBackBuffer();
  if (render->RenderToTexture(texture, 0))
    began = render->FastBeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{255, 255, 255, 255}, 1.0f, 0) == CR_OK;
  return began != 0;
}

void cShadowCasters::EndRender() {
  cRender* render = WorldRender();
  if (!render) return;
  if (began) render->EndFrame();
  render->PopBackBuffer();
  began = 0;
}

void cObjectShadows::Init(int slots, int projectorsWanted, sTexture* atlas) {
  texelOffset = OBJECT_TEXEL;
  cShadowCasters::Init(slots, projectorsWanted, atlas);
}

// `players` needs at least slotCount entries. Slots without a record, a model or a human control
// keep SHADOW_UNSORTED. `first` shifts the soldiers' tiles within the atlas: with 4, the first one
// drawn goes to tile 4.
void cObjectShadows::SortCasters(sScenePlayer* players, const cVector& cameraPosition, int first) {
  ResetSort();
  for (int i = 0; players && i < slotCount; ++i) {
    const sScenePlayer& player = players[i];
    if (!player.record || !player.model) continue;
    cVector position;
    if (ControlPosition(PlayerControl(player), &position)) casters[i].distance = (position - cameraPosition).Len();
  }
  Sort();
  firstTile = std::clamp(first, 0, SHADOW_TILES);
}

// Tiles and projectors go to whoever is drawn first, so the slots should be passed in GetCaster
// order to favour the nearest.
void cObjectShadows::RenderCaster(sScenePlayer* players, int slot, cCamera* camera) {
  if (!players || slot < 0 || slot >= slotCount || drawnCount >= projectorCount) return;
  const int tile = firstTile + drawnCount;
  if (tile >= SHADOW_TILES) return;
  sScenePlayer& player = players[slot];
  cObjectControl* control = PlayerControl(player);
  cVector position;
  if (!ControlPosition(control, &position) || !InFront(position, camera)) return;
  cVector size(0, 0, 0);
  control->GetSize(size);
  SetupTileView(tile, position, SOLDIER_ORTHO * LargerHorizontal(size));
  u32 colour = 0;
  // Leaving here has set the tile's view but not raised drawnCount, so the next caster simply sets
  // it again.
  if (!CasterColour(CameraDistance(position, camera), &colour)) return;
  DrawFlat(player.model, colour, nullptr, false);

  // Seated soldiers hold no weapon in hand.
  if (const sSoldierRecord* record = player.record) {
    // currentWeapon may lie outside the weapon arrays, so it is checked before it is used as an
    // index.
    const int current = record->currentWeapon;
    const bool hasWeapon = current >= 0 && current < SCENE_WEAPONS && record->weapons[current].weapon;
    if (!record->inVehicle && hasWeapon && player.weapons[current] && player.weapons[current]->model) {
      // The weapon is a separate model and needs its own matrix to appear in the soldier's hand.
      const cMatrix weapon = player.controller.GetWeaponMatrix();
      DrawFlat(player.weapons[current]->model, colour, &weapon, false);
    }
  }
  // Counted only once drawn, so that refused soldiers use up neither a tile nor a projector.
  tiles[slot] = drawnCount++;
}

void cObjectShadows::ProjectShadow(sScenePlayer* players, int slot, const cVector& position, cPhEngine* world,
                                   const cVector&) {
  if (!players || slot < 0 || slot >= slotCount || tiles[slot] < 0) return;
  const sScenePlayer& player = players[slot];
  cObjectControl* control = player.control ? player.control : player.record ? player.record->control : nullptr;
  if (!control) return;
  // Scales the projected volume from the control's size. A living soldier of size (0.6, 1.8, 0.4)
  // gets (0.9, 2.7, 0.9), the larger horizontal side serving for both x and z.
  const float factor = player.control ? CORPSE_EXTENT : SOLDIER_EXTENT;
  cVector size(0, 0, 0);
  control->GetSize(size);
  const float g = LargerHorizontal(size);
  const int caster = tiles[slot];
  // The caster number picks the projector directly but the tile only after firstTile is added, as
  // in RenderCaster. SortCasters must not run between the two.
  Project(caster, firstTile + caster, position, world, cVector(factor * g, factor * size.y, factor * g));
}

void cVehicleShadows::Init(int slots, int projectorsWanted, sTexture* atlas) {
  texelOffset = VEHICLE_TEXEL;
  cShadowCasters::Init(slots, projectorsWanted, atlas);
}

// Empty slots get a distance from their matrix too; RenderCaster is what turns them away.
void cVehicleShadows::SortCasters(sSceneVehicle* slots, const cVector& cameraPosition) {
  ResetSort();
  for (int i = 0; slots && i < slotCount; ++i)
    casters[i].distance = (slots[i].matrix.GetTranslate() - cameraPosition).Len();
  Sort();
}

void cVehicleShadows::RenderCaster(sSceneVehicle* slots, int slot, cCamera* camera) {
  if (!slots || slot < 0 || slot >= slotCount || drawnCount >= projectorCount || drawnCount >= SHADOW_TILES) return;
  sSceneVehicle& vehicle = slots[slot];
  cObjectControl* control = VehicleControl(vehicle);
  // A control exists only if the vehicle has a record, so the later look at record->alive needs no
  // check of its own.
  if (!control || !vehicle.body) return;
  const cVector position = vehicle.matrix.GetTranslate();
  if (!InFront(position, camera)) return;
  cVector size(0, 0, 0);
  control->GetSize(size);
  // Vehicles use the draw count itself as the tile and so fill the atlas from tile 0.
  SetupTileView(drawnCount, position, VEHICLE_ORTHO * LargerHorizontal(size));
  u32 colour = 0;
  if (!CasterColour(CameraDistance(position, camera), &colour)) return;
  DrawFlat(vehicle.body, colour, &vehicle.matrix, false);
  // A vehicle that is no longer alive casts the shadow of its body alone.
  if (vehicle.record->alive)
    for (int w = 0; vehicle.wheels && w < vehicle.wheelCount; ++w)
      if (vehicle.wheels[w].model) DrawFlat(vehicle.wheels[w].model, colour, &vehicle.wheels[w].matrix, true);
  tiles[slot] = drawnCount++;
}

void cVehicleShadows::ProjectShadow(sSceneVehicle* slots, int slot, const cVector& position, cPhEngine* world,
                                    const cVector&) {
  if (!slots || slot < 0 || slot >= slotCount || tiles[slot] < 0) return;
  const sSceneVehicle& vehicle = slots[slot];
  cObjectControl* control = VehicleControl(vehicle);
  if (!control) return;
  cVector size(0, 0, 0);
  control->GetSize(size);
  const float g = LargerHorizontal(size);
  // The height is stretched fourfold and the sides are not: a size of (3, 1.5, 5) gives (5, 6, 5).
  Project(tiles[slot], tiles[slot], position, world, cVector(g, 4.0f * size.y, g));
}

