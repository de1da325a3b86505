/*
 * Keeps a pool of smoke trails, each owning 180 quad slots of one shared vertex array. AttachTrail
 * ties a trail to a bullet node, Draw drops puffs at that node's place while it flies, and
 * DetachTrail marks the trail so that Draw frees it once its last puff has had time to fade. A
 * slot's random size, turn, life and tint are written when the buffers are made; a drop rewrites
 * only place and time, and the shader works out the rest. The live flag gates all of this: without
 * buffers the calls return early.
 */
#include "effects/MissileSmoke.h"

#include <cstring>
#include <iterator>

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "kernel/Random.h"
#include "kernel/Variables.h"
#include "world/BulletNodes.h"

namespace {

constexpr u32 SMOKE_FORMAT = 35;  // position, normal and two pairs of texture coordinates
constexpr const char* SMOKE_FILE = "Particles/MissileSmoke.dat";
constexpr const char* SMOKE_TEXTURE = "Textures\\Particles\\smoke01.tga";
constexpr const char* SMOKE_SHADER = "Shaders\\MissileSmoke.vso";
// 720 vertices a trail stay within sixteen-bit indices.
constexpr int SMOKE_MAX_POOL = 65536 / (4 * SMOKE_PUFFS);
constexpr const char* ENTRIES[1] = {"MissileSmoke"};

// A puff's turn and lifetime, each one draw of the run-time generator.
float PuffTurn(float rotation) { return (float(CrtRand()) * 2.0f / 32767.0f - 1.0f) * rotation; }
// The factor runs from 0.4 (a draw of 0) to 1.0 (a draw of 32767), so a Lifespan of 2 gives lives
// from 0.8 to 2. Draw relies on this upper bound when it frees an ending trail one Lifespan after
// the last drop.
float PuffLife(float lifespan) { return (float(CrtRand()) * 0.6f / 32767.0f + 0.4f) * lifespan; }

// The four corners of a puff slot's quad at the given size.
void SetCorners(sSmokeVertex* puff, float size) {
  // The size is half an edge: a size of 2 puts the corners at -2 and 2. The corners run round the
  // quad, so neighbours in the array are neighbours on its outline.
  const float corners[4][2] = {{-size, size}, {-size, -size}, {size, -size}, {size, size}};
  for (int c = 0; c < 4; ++c) {
    puff[c].corner[0] = corners[c][0];
    puff[c].corner[1] = corners[c][1];
  }
}

}  // namespace

const char* const MissileSmokeDefinitionFile = SMOKE_FILE;

// Frees the records alone; the arrays and the texture go back through ReleaseBuffers, which Done
// calls while live is set.
cMissileSmoke::~cMissileSmoke() { delete[] records; }

// Binds each key of the file to the member it fills, with its type and clamp. The leading :: on
// the call is needed because this method hides the global reader of the same name.
void cMissileSmoke::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"ParticleSize", DEF_FLOAT, DEF_CLAMP_NONE, &particleSize},
      {"Lifespan", DEF_FLOAT, DEF_CLAMP_ZERO, &lifespan},
      {"ParticleNumber", DEF_INT, DEF_CLAMP_COUNT, &particleNumber},
      {"Rotation", DEF_FLOAT, DEF_CLAMP_NONE, &rotation},
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, &opacity},
      {"Red", DEF_FLOAT, DEF_CLAMP_NONE, &red},
      {"Green", DEF_FLOAT, DEF_CLAMP_NONE, &green},
      {"Blue", DEF_FLOAT, DEF_CLAMP_NONE, &blue},
      {"RedVariation", DEF_FLOAT, DEF_CLAMP_NONE, &redVariation},
      {"GreenVariation", DEF_FLOAT, DEF_CLAMP_NONE, &greenVariation},
      {"BlueVariation", DEF_FLOAT, DEF_CLAMP_NONE, &blueVariation},
  };
  ::ReadDefinitions({SMOKE_FILE, ENTRIES, 1, keys, int(std::size(keys))});
}

// The definitions must be read before the buffers are made, since CreateBuffers bakes the particle
// size, rotation and lifespan into the vertices.
bool cMissileSmoke::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  // 65536 / 720 gives at most 91 trails, whose 65520 vertices a sixteen-bit index can still reach.
  poolSize = capacity < 0 ? 0 : capacity > SMOKE_MAX_POOL ? SMOKE_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  BindLodVariables(lod);
  // While the setting hides the effects no buffers exist and live stays 0, so attaching, detaching
  // and drawing do nothing.
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cMissileSmoke::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (live) ReleaseBuffers();
}

// Does nothing when the buffers already exist, so a repeated call can't leak the records or
// arrays. live is set last, once all that the other methods use is in place.
void cMissileSmoke::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render || poolSize <= 0) return;
  records = new sSmokeTrail[size_t(poolSize)];
  // The record size is passed as the stride because a trail is larger than the sEmitter it derives
  // from.
  LinkEmitters(trails, records, sizeof(sSmokeTrail), poolSize, false);
  LoadParticleMaterial(render, SMOKE_TEXTURE, material);
  const int slots = SMOKE_PUFFS * poolSize;
  void* vertexData = CreateFamilyArrays(render, vertices, indices, baseVertex, indexBase, SMOKE_FORMAT, slots);
  auto* v = static_cast<sSmokeVertex*>(vertexData);
  for (int p = 0; p < slots; ++p) {
    // The draws in this order for every slot.
    sSmokeVertex puff{};
    puff.size = float(CrtRand()) * 0.5f / 32767.0f + 0.5f;
    puff.turn = PuffTurn(rotation);
    puff.life = PuffLife(lifespan);
    puff.variation = float(CrtRand()) * 2.0f / 32767.0f - 1.0f;
    // A failed lock still uses up four random draws a slot, so the shared generator moves on by
    // the same amount either way.
    if (!v) continue;
    for (int c = 0; c < 4; ++c) v[4 * size_t(p) + size_t(c)] = puff;
    SetCorners(v + 4 * size_t(p), particleSize);
  }
  if (v) render->UnlockVertexArray(vertices);
  vertexShader = render->LoadVertexShader(SMOKE_FORMAT, SMOKE_SHADER);
  live = 1;
}

// Only the turn, life and corners are baked in from definition values, so only they need rewriting
// after a change. Opacity and the colours reach the shader as constants in each Draw.
void cMissileSmoke::RedrawPuffs() {
  cRender* render = EffectsRender();
  if (!live || !render) return;
  void* data = nullptr;
  render->LockVertexArray(vertices, &data);
  auto* v = static_cast<sSmokeVertex*>(data);
  if (!v) return;
  const int slots = SMOKE_PUFFS * poolSize;
  for (int p = 0; p < slots; ++p) {
    sSmokeVertex* puff = v + 4 * size_t(p);
    const float turn = PuffTurn(rotation);
    const float life = PuffLife(lifespan);
    for (int c = 0; c < 4; ++c) {
      puff[c].turn = turn;
      puff[c].life = life;
    }
    SetCorners(puff, particleSize);
  }
  render->UnlockVertexArray(vertices);
}

// The list must be reset along with the records, because its links point into the deleted array.
void cMissileSmoke::ReleaseBuffers() {
  ReleaseFamilyArrays(vertices, indices, &material, 1);
  delete[] records;
  records = nullptr;
  trails = sEmitterList();
  live = 0;
}

void cMissileSmoke::ApplySettings() {
  if (EffectsProbe) EffectsProbe("MissileSmoke.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

// The trail keeps the bare node pointer and Draw reads its matrix every frame, so the node must
// stay valid until DetachTrail is called for it.
void cMissileSmoke::AttachTrail(sBulletNode* node) {
  if (EffectsProbe) EffectsProbe("AttachTrail", reinterpret_cast<intptr_t>(node));
  if (!live || !node) return;
  // With every trail in use the newest missile takes over the oldest trail.
  auto* trail = static_cast<sSmokeTrail*>(TakeEmitter(trails));
  if (!trail) return;
  trail->node = node;
  trail->ending = 0;
  // With a start of 0 the first Draw sees a long gap since the last drop and, once the clock is
  // past one interval, drops a puff at once.
  trail->start = 0.0f;
  trail->nextPuff = SMOKE_PUFFS - 1;
}

void cMissileSmoke::DetachTrail(sBulletNode* node) {
  if (EffectsProbe) EffectsProbe("DetachTrail", reinterpret_cast<intptr_t>(node));
  if (!live) return;
  for (sEmitter* e = trails.active; e; e = e->next) {
    auto* trail = static_cast<sSmokeTrail*>(e);
    if (trail->node == node) {
      // The trail is only marked here: Draw stops reading its node but goes on drawing the puffs
      // already dropped.
      trail->ending = 1;
      return;
    }
  }
}

// Locks only the four vertices of the next slot: trail 2 with nextPuff 179 gives slot 539,
// vertices 2156 to 2159. Draw has already checked the renderer and the buffers.
void cMissileSmoke::DropPuff(sSmokeTrail& trail, const cVector& at, float now) {
  cRender* render = EffectsRender();
  const int slot = SMOKE_PUFFS * trail.slot + trail.nextPuff;
  void* data = nullptr;
  render->LockVertexArray(vertices, &data, 4 * slot, 4);
  if (auto* v = static_cast<sSmokeVertex*>(data)) {
    for (int c = 0; c < 4; ++c) {
      v[c].x = at.x;
      v[c].y = at.y;
      v[c].z = at.z;
      v[c].dropTime = now;
    }
    render->UnlockVertexArray(vertices);
  }
  // The time and slot move on even when the lock fails, which keeps the drop rate steady. After
  // 180 drops the ring returns to its first slot and overwrites the oldest puff.
  trail.start = now;
  trail.nextPuff = trail.nextPuff == 0 ? SMOKE_PUFFS - 1 : trail.nextPuff - 1;
}

// Walks the active trails once, freeing the finished, dropping puffs for the flying and drawing
// each one left.
void cMissileSmoke::Draw() {
  if (EffectsProbe) EffectsProbe("MissileSmoke.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  const cVector eye = render->GetCameraPos();
  ViewProjectionConstants(render, constants[0]);
  StoreRegister(constants, 4, now, 1.0f / lifespan, opacity, 0.0f);
  StoreRegister(constants, 5, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(constants, 6, 0.0f, 1.0f, 0.0f, 0.0f);
  StoreRegister(constants, 7, red, green, blue, 0.0f);
  StoreRegister(constants, 8, redVariation, greenVariation, blueVariation, 0.0f);
  StoreSeriesRegisters(constants, 9);
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, baseVertex);
  // One upload serves every trail, as no register holds anything particular to a trail.
  render->SetVertexShaderConstant(0, constants, SMOKE_REGISTERS);
  const int quality = EffectQuality(lod.quality);
  for (sEmitter* e = trails.active; e;) {
    // Taken before the trail can be freed, because FreeEmitter relinks the record.
    sEmitter* const next = e->next;
    auto* trail = static_cast<sSmokeTrail*>(e);
    if (trail->ending) {
      if (now - trail->start > lifespan) {
        FreeEmitter(trails, trail);
        e = next;
        continue;
      }
    } else if (trail->node) {
      // Elements 12 to 14 of the node's matrix hold its position.
      const cMatrix& m = trail->node->matrix;
      const cVector at(m.m[12], m.m[13], m.m[14]);
      // Each level farther doubles the interval between puffs.
      const int level = quality + LodBand(lod, ZoomedDistance(lod, at, eye));
      // A Lifespan of 3 and 60 particles give 0.05 between puffs at level 0, 0.1 at level 1 and
      // 0.2 at level 2.
      const float interval = lifespan / float(particleNumber) * float(1 << level);
      // At most one puff drops a frame; a long frame leaves a wider gap instead of catching up.
      if (now - trail->start > interval) DropPuff(*trail, at, now);
    }
    const int block = SMOKE_PUFFS * trail->slot;
    // The whole ring is drawn, used slots or not. Trail 1 has block 180, so its 360 triangles
    // start 1080 indices in and use vertices 720 to 1439.
    render->ShowIndexedPrimitive(&material, PARTICLE_TRIANGLE_LIST, indexBase + 6 * block, 2 * SMOKE_PUFFS,
                                 4 * block, 4 * SMOKE_PUFFS);
    e = next;
  }
  render->EndCustomShaderDraw();
}

void cMissileSmoke::Warm() {
  if (live) WarmFamily(EffectsRender(), vertexShader, vertices, indices, baseVertex, indexBase, &material, 1);
}
