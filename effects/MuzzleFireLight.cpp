/*
 * Lights the level around a shot: level polygons near the muzzle are clipped to a cube and the
 * pieces drawn until they expire. Init reads the definitions and builds the buffers, Spawn fills a
 * patch from the polygon query, and Draw drops expired patches and streams the others through one
 * vertex array. The emitter list and the slot table refer to the same records and must agree, so
 * whoever takes a record from a slot also clears the entry that pointed at it.
 */
#include "effects/FamilySetups.h"
#include "effects/MuzzleFireLight.h"
#include "effects/WeaponSlots.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/ShaderManager.h"
#include "kernel/Box.h"
#include "kernel/Variables.h"
#include "physics/BSPPrimitive.h"
#include "physics/PPoly.h"
#include "physics/PhBase.h"
#include "physics/PhEngine.h"

namespace {

constexpr u32 MUZZLE_LIGHT_FORMAT = 7;  // position, normal and diffuse colour
constexpr const char* MUZZLE_FIRE_FILE = "Particles/MuzzleFire.dat";
constexpr const char* MUZZLE_LIGHT_FILE = "Particles/MuzzleFireLight.dat";
constexpr const char* MUZZLE_LIGHT_SHADER = "Shaders\\MuzzleFireLight.vso";
constexpr const char* const LIGHT_ENTRY[1] = {"MuzzleFireLight"};
// Thrown, vehicle and soldier faces of material 4: the shells the game drops, never lit.
constexpr u32 THROWN_SHELL_FACE = PH_FACE_THROWN | PH_FACE_CAR | PH_FACE_HUMAN | 4;
constexpr int MAX_SLOTS = 4096;

// The muzzle sits where the format has its normal, so each corner brings the light's origin along
// and patches of different shots can share one draw. Six floats and a packed colour make the 28
// bytes.
struct sLightVertex {
  float x, y, z;
  float muzzleX, muzzleY, muzzleZ;
  u32 colour;
};
static_assert(sizeof(sLightVertex) == 28);

// A colour channel, truncated and kept in a byte whatever the definition files say.
u32 Channel(float value) {
  // Written as a negated test so that NaN fails it too and gives 0. Both limits are tested before
  // the cast because converting a float outside u32's range is undefined; 254.9 becomes 254.
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : u32(value);
}

bool LeftOut(u32 flags) {
  const u32 category = flags & PH_FACE_CATEGORIES;
  // Whole values are compared, not single bits: a thrown face is left out here only when its flags
  // are exactly the shell's, so one with another material still takes light.
  return category == PH_FACE_CAR || category == PH_FACE_HUMAN || flags == THROWN_SHELL_FACE;
}

}  // namespace

const char* const MuzzleFireLightDefinitionFile = MUZZLE_LIGHT_FILE;

cMuzzleFireLight::~cMuzzleFireLight() {
  delete[] records;
  delete[] pointStore;
  delete[] slots;
}

bool cMuzzleFireLight::CapableDevice() {
  const cRender* render = EffectsRender();
  return render && !render->InSoftwareVPMode() && cShaderManager::GetPixelShaderVersion() >= 1.1f;
}

void cMuzzleFireLight::ReadDefinitions() {
  // The colours come from the muzzle fire's file, one value for each weapon slot. The keys further
  // down belong to a single entry, which is why the addresses of plain floats serve as arrays of
  // one.
  const sDefinitionKey colours[] = {
      {"LightRed", DEF_FLOAT, DEF_CLAMP_NONE, lightRed},
      {"LightGreen", DEF_FLOAT, DEF_CLAMP_NONE, lightGreen},
      {"LightBlue", DEF_FLOAT, DEF_CLAMP_NONE, lightBlue},
  };
  ::ReadDefinitions({MUZZLE_FIRE_FILE, WeaponSlotEntries, WEAPON_SLOTS, colours, int(std::size(colours))});
  const sDefinitionKey keys[] = {
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, &opacity},
      {"Distance", DEF_FLOAT, DEF_CLAMP_ZERO_TENTH, &distance},
      {"LightSize", DEF_FLOAT, DEF_CLAMP_ZERO, &lightSize},
      {"Lifespan", DEF_FLOAT, DEF_CLAMP_NONE, &lifespan},
  };
  ::ReadDefinitions({MUZZLE_LIGHT_FILE, LIGHT_ENTRY, 1, keys, int(std::size(keys))});
}

bool cMuzzleFireLight::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  capable = CapableDevice() ? 1 : 0;
  // A device that can't draw the light still reports success; capable stays 0 and turns Spawn,
  // Draw and the buffer methods into no-ops.
  if (!capable) return true;
  ReadDefinitions();
  // Has to be settled before CreateBuffers, which sizes the slot table by it; a negative capacity
  // becomes 0.
  slotCount = capacity < 0 ? 0 : capacity > MAX_SLOTS ? MAX_SLOTS : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cMuzzleFireLight::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (capable && live) ReleaseBuffers();
}

void cMuzzleFireLight::CreateBuffers() {
  cRender* render = EffectsRender();
  if (!capable || live || !render) return;
  records = new sLightPatch[MUZZLE_LIGHT_PATCHES];
  LinkEmitters(patches, records, sizeof(sLightPatch), MUZZLE_LIGHT_PATCHES, false);
  slots = new sLightPatch*[size_t(slotCount > 0 ? slotCount : 1)]();
  pointStore = new cVector[size_t(MUZZLE_LIGHT_PATCHES) * MUZZLE_LIGHT_POINTS];
  for (int i = 0; i < MUZZLE_LIGHT_PATCHES; ++i) records[i].points = pointStore + size_t(i) * MUZZLE_LIGHT_POINTS;
  const bool software = render->InSoftwareVPMode();
  vertices = render->CreateVertexArray(MUZZLE_LIGHT_FORMAT, MUZZLE_LIGHT_VERTICES, true, software);
  indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, MUZZLE_LIGHT_VERTICES, false, software);
  void* indexData = nullptr;
  firstIndex = render->LockIndexArray(indices, &indexData);
  if (auto* index = static_cast<u16*>(indexData)) {
    // Each index equals its position because triangles share no corners; the highest, 24575, fits
    // in 16 bits.
    for (int i = 0; i < MUZZLE_LIGHT_VERTICES; ++i) index[i] = u16(i);
    render->UnlockIndexArray(indices);
  }
  material = cShaderData();
  material.type = MATERIAL_MUZZLE_LIGHT;
  vertexShader = render->LoadVertexShader(MUZZLE_LIGHT_FORMAT, MUZZLE_LIGHT_SHADER);
  live = 1;
}

void cMuzzleFireLight::ReleaseBuffers() {
  if (!capable) return;
  ReleaseFamilyArrays(vertices, indices, nullptr, 0);
  delete[] records;
  records = nullptr;
  delete[] pointStore;
  pointStore = nullptr;
  delete[] slots;
  slots = nullptr;
  // The list's links point into the records just deleted, so it is emptied with them.
  patches = sEmitterList();
  live = 0;
}

void cMuzzleFireLight::ApplySettings() {
  if (EffectsProbe) EffectsProbe("MuzzleFireLight.ApplySettings", 0);
  if (capable) ApplyEffectsSetting(*this, effects, live != 0);
}

const sLightPatch* cMuzzleFireLight::PatchOfSlot(int slot) const {
  // The live test comes first since slots is null without buffers. A patch past its lifespan is
  // still returned until the next Draw clears its entry.
  return live && slot >= 0 && slot < slotCount ? slots[slot] : nullptr;
}

// Clips a convex polygon in place. One plane adds at most one corner, so a triangle cut by six
// planes has at most 3 + 6 = 9. With corners A and B inside and C outside, the result is A, B, the
// cut on BC and the cut on CA. A count outside 1 to 9 gives an empty polygon.
void cMuzzleFireLight::ClipPolygon(const cPlane& plane, int& count, cVector* points) {
  if (count <= 0 || count > MUZZLE_LIGHT_CLIP_POINTS) {
    count = 0;
    return;
  }
  float value[MUZZLE_LIGHT_CLIP_POINTS];
  bool inside = true;
  for (int i = 0; i < count; ++i) {
    value[i] = plane.normal.Dotproduct(points[i]) + plane.d;
    inside = inside && value[i] >= 0.0f;
  }
  if (inside) return;
  // The walk starts at the first corner and ends with the edge back to it, so the kept corners and the cut points
  // come in the polygon's own order from its first corner (the level's shadow clipper starts at the closing edge).
  cVector kept[MUZZLE_LIGHT_CLIP_POINTS + 1];
  int n = 0;
  auto keep = [&](const cVector& p) {
    if (n < MUZZLE_LIGHT_CLIP_POINTS) kept[n++] = p;
  };
  if (value[0] >= 0.0f) keep(points[0]);
  for (int i = 1; i <= count; ++i) {
    const int cur = i % count, prev = i - 1;
    // At a crossing one value is negative and the other is not, so the divisor is never zero:
    // going from 3 to -1, the cut lies at 3 / 4 of the edge.
    const bool curIn = value[cur] >= 0.0f, prevIn = value[prev] >= 0.0f;
    // No cut point towards a corner without a number: it would be no number too.
    if (curIn != prevIn && !std::isnan(value[cur]) && !std::isnan(value[prev]))
      keep(points[prev] + (points[cur] - points[prev]) * (value[prev] / (value[prev] - value[cur])));
    if (curIn && i < count) keep(points[cur]);
  }
  std::memcpy(static_cast<void*>(points), kept, sizeof(cVector) * size_t(n));
  count = n;
}

void cMuzzleFireLight::Spawn(int slot, int weaponCode, const float pos[3], cPhEngine* engine) {
  if (EffectsProbe) EffectsProbe("MuzzleFireLight.Spawn", slot);
  if (!capable || !live || !pos || !engine || slot < 0 || slot >= slotCount) return;
  const int weaponSlot = WeaponSlot(weaponCode);
  if (weaponSlot < 0) return;
  const cVector p(pos[0], pos[1], pos[2]);
  const float s = lightSize;
  if (!std::isfinite(p.x + p.y + p.z + s)) return;
  cPPoly* found[MUZZLE_LIGHT_POLYGONS];
  const int n = engine->GetPolygons(cBox3d(p - cVector(s, s, s), p + cVector(s, s, s)), found, MUZZLE_LIGHT_POLYGONS);
  if (n <= 0) return;
  // A slot that still has a patch gets it rebuilt in place, so one slot never holds two; only a
  // slot without one takes from the pool.
  sLightPatch* patch = slots[slot];
  if (!patch) {
    patch = static_cast<sLightPatch*>(TakeEmitter(patches));
    if (!patch) return;
    // The pool outnumbered: the patch taken from another slot leaves it.
    for (int i = 0; i < slotCount; ++i)
      if (slots[i] == patch) slots[i] = nullptr;
    slots[slot] = patch;
  }
  patch->start = EffectsNow();
  patch->muzzle = p;
  patch->slot = slot;
  patch->weaponSlot = weaponSlot;
  patch->count = 0;
  // Each pair bounds one axis: with p.x 10 and s 2 the first two give 12 - x and x - 8, so x from
  // 8 to 12 is kept.
  const cPlane planes[6] = {cPlane(cVector(-1, 0, 0), p.x + s), cPlane(cVector(1, 0, 0), s - p.x),
                            cPlane(cVector(0, -1, 0), p.y + s), cPlane(cVector(0, 1, 0), s - p.y),
                            cPlane(cVector(0, 0, -1), p.z + s), cPlane(cVector(0, 0, 1), s - p.z)};
  for (int i = 0; i < n && patch->count < MUZZLE_LIGHT_POINTS; ++i) {
    const cPPoly* poly = found[i];
    // The level's query hands out tree polygons only; their face flags are in the tree entry.
    if (LeftOut(static_cast<const cBSPPoly*>(poly)->id)) continue;
    cVector corners[MUZZLE_LIGHT_CLIP_POINTS] = {poly->p0, poly->p1, poly->p2};
    int count = 3;
    for (const cPlane& plane : planes) ClipPolygon(plane, count, corners);
    // The clipped polygon becomes a fan from its first corner: 5 corners give 3 triangles, fewer
    // than 3 give none. MUZZLE_LIGHT_POINTS is a multiple of 3, so a full patch ends on a whole
    // triangle.
    for (int k = 2; k < count && patch->count < MUZZLE_LIGHT_POINTS; ++k) {
      patch->points[patch->count++] = corners[0];
      patch->points[patch->count++] = corners[k - 1];
      patch->points[patch->count++] = corners[k];
    }
  }
}

void cMuzzleFireLight::DrawPoints(cRender* render, int count) {
  render->UnlockVertexArray(vertices);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, firstVertex);
  render->ShowIndexedPrimitive(&material, PARTICLE_TRIANGLE_LIST, firstIndex, count / 3, 0, count);
}

void cMuzzleFireLight::Draw() {
  if (EffectsProbe) EffectsProbe("MuzzleFireLight.Draw", 0);
  cRender* render = EffectsRender();
  if (!capable || !live || !render) return;
  const float now = EffectsNow();
  int total = 0;
  ExpireEach(patches, now, lifespan, [&](sEmitter* e) { total += static_cast<sLightPatch*>(e)->count; });
  // Spawn rebuilds whatever its slot points at, so the entries of patches that have just expired
  // must go, by the same time and lifespan.
  for (int i = 0; i < slotCount; ++i)
    if (slots[i] && now - slots[i]->start > lifespan) slots[i] = nullptr;
  if (total == 0) return;

  float constants[5][4];
  ViewProjectionConstants(render, constants[0]);
  const float c4[4] = {1.0f / lightSize, 0.5f, 0.0f, 0.0f};
  std::memcpy(constants[4], c4, sizeof c4);
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexShaderConstant(0, constants, 5);

  const cVector& eye = render->GetCameraPos();
  auto lock = [&]() {
    void* data = nullptr;
    firstVertex = render->LockVertexArray(vertices, &data, 0,
                                          total < MUZZLE_LIGHT_VERTICES ? total : MUZZLE_LIGHT_VERTICES);
    return static_cast<sLightVertex*>(data);
  };
  sLightVertex* out = lock();
  int written = 0;
  for (sEmitter* e = patches.active; e && out; e = e->next) {
    const auto* patch = static_cast<const sLightPatch*>(e);
    // Patches are never split. With five patches of 6000 points, four take 24000 of the 24576; the
    // fifth forces a draw, total drops to 6000 and the next lock asks for just those.
    if (written + patch->count > MUZZLE_LIGHT_VERTICES) {
      DrawPoints(render, written);
      total -= written;
      written = 0;
      out = lock();
      if (!out) break;
    }
    // Dims the light as the eye nears the muzzle: at a quarter of distance with opacity 0.8, c is
    // 0.8 * 0.25 * 255 = 51. From distance outwards nothing is taken off.
    const float near = (patch->muzzle - eye).Len() / distance;
    const float c = opacity * (near < 1.0f ? near : 1.0f) * 255.0f;
    const int w = patch->weaponSlot;
    const u32 colour =
        Channel(c * lightRed[w]) << 16 | Channel(c * lightGreen[w]) << 8 | Channel(c * lightBlue[w]);
    for (int i = 0; i < patch->count; ++i) {
      const cVector& q = patch->points[i];
      out[written++] = {q.x, q.y, q.z, patch->muzzle.x, patch->muzzle.y, patch->muzzle.z, colour};
    }
  }
  if (out) DrawPoints(render, written);
  render->EndCustomShaderDraw();
}

void cMuzzleFireLight::Warm() {
  if (capable && live)
    WarmFamily(EffectsRender(), vertexShader, vertices, indices, firstVertex, firstIndex, &material, 1);
}
