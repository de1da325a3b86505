/*
 * Holds at most one muzzle flash per slot-table entry and rebuilds its two quads on the processor
 * every frame. Spawn starts or restarts an entry's flash, Move keeps it on the gun, and PushLight
 * hands its light to the grid. Draw drops the flashes that are over, writes the rest grouped by
 * shared textures, and draws each group in two calls. A live flash is in both the active list and
 * the table, and the two must change together.
 */
#include "effects/MuzzleFire.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "game/GameGlobals.h"
#include "kernel/Matrix.h"
#include "kernel/Variables.h"
#include "world/LightGrid.h"

namespace {

constexpr u32 MUZZLE_FORMAT = 21;  // position, diffuse colour, one texture pair
constexpr const char* MUZZLE_FILE = "Particles/MuzzleFire.dat";
// Eight vertices a flash in two rows of entries stay within sixteen-bit indices.
constexpr int MUZZLE_MAX_ROW = 65536 / 8;
constexpr float FLICKER_FULL = 0.5f;  // of the life, in tenths of a second

// Full for the first half of the life, then linearly down to 0 at its end.
float AgeFade(float age) {
  // An age of 0.04 gives t = 0.4 and full strength, 0.075 gives 0.5 and 0.1 gives 0. Past the
  // flash's life the result turns negative, so callers test the age first.
  const float t = 10.0f * age;
  return t <= FLICKER_FULL ? 1.0f : 1.0f - 2.0f * (t - FLICKER_FULL);
}

// Clamps before converting, since casting a float outside the range of u32 is undefined. The
// negated test also sends a NaN to 0. Fractions are cut off: 0.5 becomes 127.
u32 Channel(float value) {
  const float v = value * 255.0f;
  return !(v > 0.0f) ? 0u : v >= 255.0f ? 255u : u32(v);
}

// Packs alpha into the top byte, then red, green and blue: (1, 1, 0.5, 0) gives 0xFFFF7F00.
u32 Colour(float alpha, float r, float g, float b) {
  return Channel(alpha) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

sMuzzleVertex Vertex(const cVector& p, u32 colour, float u, float v) { return {p.x, p.y, p.z, colour, u, v}; }

// The renderer culls triangles that turn away from the eye; a quad that does is written in the other order (the
// same corners and texture coordinates), so that both quads show from every side.
void FaceViewer(sMuzzleVertex q[4], const cVector& eye) {
  const cVector a(q[0].x, q[0].y, q[0].z), b(q[1].x, q[1].y, q[1].z), c(q[2].x, q[2].y, q[2].z);
  // The cross product is the normal of the first triangle; a positive product with the line from
  // the eye means that it points away. Swapping corners 1 and 3 reverses the winding of the quad
  // and keeps its 0-2 diagonal.
  if (((b - a) % (c - a)).Dotproduct(a - eye) <= 0.0f) return;
  const sMuzzleVertex swap = q[1];
  q[1] = q[3];
  q[3] = swap;
}

}  // namespace

const char* const MuzzleFireDefinitionFile = MUZZLE_FILE;

cMuzzleFire::~cMuzzleFire() {
  delete[] records;
  delete[] table;
}

// Null stands for a bad entry, an entry without a flash, and a table not yet built, so callers
// need only one test.
const sMuzzleFlash* cMuzzleFire::GetFlash(int entry) const {
  return table && entry >= 0 && entry < entries ? table[entry] : nullptr;
}

// Called back by the definition reader with the entry's slot; being static, it gets the object
// through the family pointer.
void cMuzzleFire::EntryRead(void* family, int slot) {
  // The textures are taken as the file names them; an entry read again gives back what it held before.
  auto* self = static_cast<cMuzzleFire*>(family);
  cRender* render = EffectsRender();
  const struct {
    const char* name;
    cShaderData& material;
  } both[2] = {{self->frontTexture[slot], self->frontMaterial[slot]},
               {self->sideTexture[slot], self->sideMaterial[slot]}};
  for (const auto& t : both) {
    if (render && t.material.baseTexture) render->ReleaseTexture(t.material.baseTexture);
    LoadParticleMaterial(render, t.name, t.material);
  }
}

// Each key names a whole array with one element per weapon slot, in the order of
// WeaponSlotEntries.
void cMuzzleFire::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"FrontTexture", DEF_TEXTURE, DEF_CLAMP_NONE, frontTexture},
      {"SideTexture", DEF_TEXTURE, DEF_CLAMP_NONE, sideTexture},
      {"ParticleFrontSize", DEF_FLOAT, DEF_CLAMP_NONE, particleFrontSize},
      {"ParticleFrontSizeVar", DEF_FLOAT, DEF_CLAMP_NONE, particleFrontSizeVar},
      {"ParticleSideSize", DEF_FLOAT, DEF_CLAMP_NONE, particleSideSize},
      {"ParticleSideSizeVar", DEF_FLOAT, DEF_CLAMP_NONE, particleSideSizeVar},
      {"Rotation", DEF_FLOAT, DEF_CLAMP_NONE, rotation},
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, opacity},
      {"Red", DEF_FLOAT, DEF_CLAMP_NONE, red},
      {"Green", DEF_FLOAT, DEF_CLAMP_NONE, green},
      {"Blue", DEF_FLOAT, DEF_CLAMP_NONE, blue},
      {"LightSize", DEF_FLOAT, DEF_CLAMP_NONE, lightSize},
      {"LightRed", DEF_FLOAT, DEF_CLAMP_NONE, lightRed},
      {"LightGreen", DEF_FLOAT, DEF_CLAMP_NONE, lightGreen},
      {"LightBlue", DEF_FLOAT, DEF_CLAMP_NONE, lightBlue},
  };
  ::ReadDefinitions({MUZZLE_FILE, WeaponSlotEntries, WEAPON_SLOTS, keys, int(std::size(keys)), EntryRead, this});
}

bool cMuzzleFire::Init(int capacity, int second) {
  Free();  // a second Init without Done starts afresh too
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  // The keys are worked out from the materials, so this has to follow ReadDefinitions, whose
  // callback loads them.
  WeaponBatchKeys(frontMaterial, sideMaterial, batchKey);
  rowSize = capacity < 0 ? 0 : capacity > MUZZLE_MAX_ROW ? MUZZLE_MAX_ROW : capacity;
  entries = 2 * rowSize;
  cRender* render = EffectsRender();
  // Without a capacity or a renderer the records and table stay null, and Spawn, Move, LightOf and
  // Draw then do nothing.
  if (entries > 0 && render) {
    records = new sMuzzleFlash[size_t(entries)];
    LinkEmitters(flashes, records, sizeof(sMuzzleFlash), entries, false);
    // The empty brackets set every pointer to null, which means no flash.
    table = new sMuzzleFlash*[size_t(entries)]();
    const bool software = render->InSoftwareVPMode();
    vertices = render->CreateVertexArray(MUZZLE_FORMAT, 4 * entries, true, software);
    indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, 6 * entries, false, software);
    void* indexData = nullptr;
    indexBase = render->LockIndexArray(indices, &indexData);
    if (indexData) {
      WriteQuadIndices(static_cast<u16*>(indexData), 2 * entries);
      render->UnlockIndexArray(indices);
    }
  }
  OpenSetupDialog(*this);
  return true;
}

void cMuzzleFire::ReleaseTextures() {
  ReleaseMaterials(frontMaterial, WEAPON_SLOTS);
  ReleaseMaterials(sideMaterial, WEAPON_SLOTS);
}

void cMuzzleFire::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  Free();
}

// Leaves everything null or zero, so it can run before the first Init and again after Done. The
// list is reset because it points into the deleted records, and a rowSize of 0 makes Spawn and
// Move turn down every slot.
void cMuzzleFire::Free() {
  ReleaseFamilyArrays(vertices, indices, nullptr, 0);
  ReleaseTextures();
  delete[] records;
  records = nullptr;
  delete[] table;
  table = nullptr;
  flashes = sEmitterList();
  entries = rowSize = 0;
}

void cMuzzleFire::Spawn(int slot, int weaponCode, int row, const float pos[3], const float dir[3], bool viewed) {
  if (EffectsProbe) EffectsProbe("MuzzleFire.Spawn", slot);
  if (viewed && ZoomMode != 0) return;
  const int weaponSlot = WeaponSlot(weaponCode);
  // With a capacity of 32, slot 5 of row 1 is entry 37. The slot is also checked on its own below,
  // because slot 40 of row 0 would otherwise land on slot 8 of row 1.
  const int entry = slot + row * rowSize;
  if (weaponSlot < 0 || !table || !pos || !dir || slot < 0 || slot >= rowSize || entry < 0 || entry >= entries)
    return;
  sMuzzleFlash* flash = table[entry];
  if (!flash) {
    // There are as many records as entries and an entry holds at most one, so an empty entry
    // always finds a free record and no other entry's flash is taken over.
    flash = static_cast<sMuzzleFlash*>(TakeEmitter(flashes));
    if (!flash) return;
    table[entry] = flash;
  }
  flash->start = EffectsNow();
  flash->position = cVector(pos[0], pos[1], pos[2]);
  flash->direction = cVector(dir[0], dir[1], dir[2]);
  flash->weaponSlot = weaponSlot;
  // Draw needs the entry to clear the table when the flash ends.
  flash->entry = entry;
}

// Leaves the start time alone, so a flash that follows the gun still ends on time.
void cMuzzleFire::Move(int slot, int row, const float pos[3], const float dir[3]) {
  if (EffectsProbe) EffectsProbe("MuzzleFire.Move", slot);
  if (slot < 0 || slot >= rowSize || !pos || !dir) return;
  sMuzzleFlash* flash = const_cast<sMuzzleFlash*>(GetFlash(slot + row * rowSize));
  if (!flash) return;
  flash->position = cVector(pos[0], pos[1], pos[2]);
  flash->direction = cVector(dir[0], dir[1], dir[2]);
}

// The outputs are written only when it returns true.
bool cMuzzleFire::LightOf(int entry, cVector* position, float* range, float colour[3]) const {
  const sMuzzleFlash* flash = GetFlash(entry);
  if (!flash) return false;
  const float age = EffectsNow() - flash->start;
  // A flash that is over stays in the table until the next Draw, so finding one does not prove
  // that it still burns.
  if (age > MUZZLE_FLASH_LIFE) return false;
  const int w = flash->weaponSlot;
  // Only the colour fades; the range stays the same. At an age of 0.075 an opacity of 0.8 gives
  // 0.8 x 0.5 x 255 = 102.
  const float scale = opacity[w] * AgeFade(age) * 255.0f;
  *position = flash->position;
  *range = lightSize[w];
  colour[0] = lightRed[w] * scale;
  colour[1] = lightGreen[w] * scale;
  colour[2] = lightBlue[w] * scale;
  return true;
}

void cMuzzleFire::PushLight(int entry, cLightGrid* grid) {
  if (EffectsProbe) EffectsProbe("MuzzleFire.PushLight", entry);
  cVector position;
  float range = 0.0f, colour[3];
  if (grid && LightOf(entry, &position, &range, colour))
    grid->AddPointLight(position, range, colour[0], colour[1], colour[2]);
}

void cMuzzleFire::MakeQuads(const sMuzzleFlash& flash, const cVector& eye, float now, sMuzzleVertex side[4],
                            sMuzzleVertex front[4]) const {
  const int w = flash.weaponSlot;
  // Every call draws new random values, so it should run once a flash and frame; the order of the
  // draws decides which value goes to the turn, the front size and the side size.
  const float rot = SignedSeed() * rotation[w];
  const float fs = (SignedSeed() * particleFrontSizeVar[w] + 1.0f) * particleFrontSize[w];
  const float ss = (SignedSeed() * particleSideSizeVar[w] + 1.0f) * particleSideSize[w];
  const float ageFade = AgeFade(now - flash.start);
  const cVector& p = flash.position;
  const cVector d = NormaliseDirection(flash.direction);

  // The streak fades out as the camera comes to look along the barrel.
  const cVector muzzle = p + d * ss;
  const cVector view = NormaliseDirection(muzzle - eye);
  const float c = view.Dotproduct(d);
  // c is the cosine between the line of sight and the barrel: 0.95 or less gives 1, 0.975 gives
  // 0.75 and 1 gives 0.
  const float sideFade = c <= 0.95f ? 1.0f : 1.0f - (20.0f * (c - 0.95f)) * (20.0f * (c - 0.95f));
  // Perpendicular to both barrel and sight, so the streak turns about the barrel to face the
  // camera. It reaches ss to either side and 2 x ss forward from the muzzle position.
  const cVector s = NormaliseDirection(view % d) * ss;
  const cVector l = d * (2.0f * ss);
  const u32 sideColour = Colour(sideFade * ageFade * opacity[w], red[w], green[w], blue[w]);
  side[0] = Vertex(p + s, sideColour, 1, 0);
  side[1] = Vertex(p - s, sideColour, 1, 1);
  side[2] = Vertex(p - s + l, sideColour, 0, 1);
  side[3] = Vertex(p + s + l, sideColour, 0, 0);

  // The star fades out only while the barrel is nearly edge-on to the viewer.
  const float c2 = NormaliseDirection(p - eye).Dotproduct(d);
  // Squaring makes the fade the same from in front and behind: a cosine of 0.05 or more either way
  // gives 1, 0.025 gives 0.25 and 0 gives 0.
  const float frontFade = std::fmin(1.0f, (20.0f * c2) * (20.0f * c2));
  // u is level and at right angles to the barrel, and v completes the plane across it; the flicker
  // angle then turns both within that plane.
  const cVector u = NormaliseDirection(cVector(d.z, 0.0f, -d.x));
  const cVector v = NormaliseDirection(d % u);
  // Dividing by the root of 2 puts the corners, not the edges, at distance fs from the centre.
  const float cs = std::cos(rot), sn = std::sin(rot), scale = fs / std::sqrt(2.0f);
  const cVector u2 = (u * cs + v * sn) * scale, v2 = (v * cs - u * sn) * scale;
  const u32 frontColour = Colour(frontFade * ageFade * opacity[w], red[w], green[w], blue[w]);
  front[0] = Vertex(p - u2 + v2, frontColour, 1, 0);
  front[1] = Vertex(p - u2 - v2, frontColour, 1, 1);
  front[2] = Vertex(p + u2 - v2, frontColour, 0, 1);
  front[3] = Vertex(p + u2 + v2, frontColour, 0, 0);
}

// Runs in two passes, because the number of live flashes must be known before the write: all side
// quads come first and the front quads start behind them.
void cMuzzleFire::Draw() {
  if (EffectsProbe) EffectsProbe("MuzzleFire.Draw", 0);
  cRender* render = EffectsRender();
  if (!records || !render || !vertices) return;
  const float now = EffectsNow();
  int n = 0;
  for (sEmitter* e = flashes.active; e;) {
    sEmitter* const next = e->next;
    auto* flash = static_cast<sMuzzleFlash*>(e);
    if (now - flash->start > MUZZLE_FLASH_LIFE) {
      // Cleared before the record is freed, or the entry would go on pointing at a record that
      // another entry may take.
      table[flash->entry] = nullptr;
      FreeEmitter(flashes, flash);
    } else {
      ++n;
    }
    e = next;
  }
  if (n == 0) return;

  void* data = nullptr;
  baseVertex = render->LockVertexArray(vertices, &data, 0, 8 * n);
  auto* out = static_cast<sMuzzleVertex*>(data);
  const cVector eye = render->GetCameraPos();
  int written = 0;
  for (int g = 0; g < WEAPON_SLOTS; ++g) {
    // Starts and counts are in triangles, two a quad, and cover the side quads alone; the front
    // quads repeat the same layout 2 x n triangles later.
    groupStart[g] = g == 0 ? 0 : groupStart[g - 1] + groupCount[g - 1];
    groupCount[g] = 0;
    for (const sEmitter* e = flashes.active; e; e = e->next) {
      const auto* flash = static_cast<const sMuzzleFlash*>(e);
      // Weapon slots with the same key share one group, which is drawn with the materials of slot
      // g.
      if (batchKey[flash->weaponSlot] != g) continue;
      sMuzzleVertex side[4], front[4];
      MakeQuads(*flash, eye, now, side, front);
      FaceViewer(side, eye);
      FaceViewer(front, eye);
      if (out) {
        std::memcpy(out + 4 * written, side, sizeof side);
        // With three flashes, the second one written has its side quad in vertices 4 to 7 and its
        // front quad in 16 to 19.
        std::memcpy(out + 4 * (n + written), front, sizeof front);
      }
      ++written;
      groupCount[g] += 2;
    }
  }
  if (!out) return;
  render->UnlockVertexArray(vertices);

  // The corners are already in world space, so the object matrix must leave them unchanged.
  cMatrix identity;
  identity.Ident();
  render->UseVertexShader(false);
  render->SetObjectMatrix(&identity);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, baseVertex);
  for (int g = 0; g < WEAPON_SLOTS; ++g) {
    const int c = groupCount[g];
    if (c <= 0) continue;
    // A triangle accounts for three indices and two vertices. With n = 3, a group starting at
    // triangle 2 begins at index 6 and vertex 4 for its sides, and at index 24 and vertex 16 for
    // its fronts.
    const int start = groupStart[g], frontStart = start + 2 * n;
    render->ShowIndexedPrimitive(&sideMaterial[g], PARTICLE_TRIANGLE_LIST, 3 * start + indexBase, c, 2 * start,
                                 2 * c);
    render->ShowIndexedPrimitive(&frontMaterial[g], PARTICLE_TRIANGLE_LIST, 3 * frontStart + indexBase, c,
                                 2 * frontStart, 2 * c);
  }
}

// Passes 0 as the shader, as Draw uses none, and covers the side and front materials of every
// weapon slot.
void cMuzzleFire::Warm() {
  cRender* render = EffectsRender();
  if (!records || !render) return;
  WarmFamily(render, 0, vertices, indices, baseVertex, indexBase, sideMaterial, WEAPON_SLOTS);
  WarmFamily(render, 0, vertices, indices, baseVertex, indexBase, frontMaterial, WEAPON_SLOTS);
}
