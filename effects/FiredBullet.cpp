/*
 * Each frame's tracers pass through a fixed pool of records. Add takes a record off the free list
 * and puts it in a group chosen by batch key; Draw runs a side pass and a front pass over the same
 * groups, then ClearQueue takes the whole pool back. A pass stages tracers into shader constants
 * and sends them in batches, so the vertex array is written only when it is created. Add, Draw and
 * Warm do nothing until CreateBuffers has set live.
 */
#include "effects/FiredBullet.h"

#include <cstring>
#include <iterator>

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "kernel/Variables.h"
#include "world/BulletNodes.h"

namespace {

constexpr u32 TRACER_FORMAT = 1;  // position only: the corner and the register offset
constexpr const char* TRACER_FILE = "Particles/FiredBullet.dat";
constexpr const char* SIDE_SHADER = "Shaders\\FiredBulletSide.vso";
constexpr const char* FRONT_SHADER = "Shaders\\FiredBulletFront.vso";
constexpr int TRACER_MAX_POOL = 1 << 20;

constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// A tracer is a world size wide: one whose streak passes the eye closer than this covered the middle of the view in
// translucent bands (shots at the player pass right through it), so it is left out while it is that near.
constexpr float TRACER_CLEAR_DISTANCE = 1.5f;

// The distance from `p` to the segment from `a` to `b`.
float SegmentDistance(const cVector& p, const cVector& a, const cVector& b) {
  // Projects p onto the line and clamps to the segment. With a = (0,0,0), b = (2,0,0) and p =
  // (5,4,0), t is 10 / 4 = 2.5, clamped to 1, so the distance is taken from (2,0,0) and is 5. A
  // segment of almost no length uses t = 0 instead of dividing by zero.
  const cVector ab = b - a;
  const float span = ab.Dotproduct(ab);
  float t = span > 1e-12f ? (p - a).Dotproduct(ab) / span : 0.0f;
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  return (p - (a + ab * t)).Len();
}

}  // namespace

const char* const FiredBulletDefinitionFile = TRACER_FILE;

// Frees plain memory only; the vertex and index arrays and the materials go in ReleaseBuffers,
// which Done calls and which leaves both of these pointers null.
cFiredBullet::~cFiredBullet() {
  delete[] records;
  delete[] staging;
}

void cFiredBullet::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"TextureSide", DEF_TEXTURE, DEF_CLAMP_NONE, sideTexture},
      {"TextureFront", DEF_TEXTURE, DEF_CLAMP_NONE, frontTexture},
      {"ParticleSideSizeX", DEF_FLOAT, DEF_CLAMP_NONE, particleSideSizeX},
      {"ParticleSideSizeY", DEF_FLOAT, DEF_CLAMP_NONE, particleSideSizeY},
      {"ParticleFrontSize", DEF_FLOAT, DEF_CLAMP_NONE, particleFrontSize},
      {"ParticleFrontPosition", DEF_FLOAT, DEF_CLAMP_NONE, particleFrontPosition},
      {"OpacityMinDistance", DEF_FLOAT, DEF_CLAMP_NONE, opacityMinDistance},
      {"OpacityMaxDistance", DEF_FLOAT, DEF_CLAMP_NONE, opacityMaxDistance},
  };
  for (auto& name : sideTexture) name[0] = 0;
  for (auto& name : frontTexture) name[0] = 0;
  ::ReadDefinitions({TRACER_FILE, WeaponSlotEntries, WEAPON_SLOTS, keys, int(std::size(keys))});
}

bool cFiredBullet::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  // The definitions come before CreateBuffers, which loads the textures they name.
  ReadDefinitions();
  // Clamped to 0 to 1048576. With 0, CreateBuffers returns early, live stays 0 and every Add is
  // dropped.
  poolSize = capacity < 0 ? 0 : capacity > TRACER_MAX_POOL ? TRACER_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cFiredBullet::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (live) ReleaseBuffers();
}

// Chains the whole pool in array order as the free list. The groups are emptied with it, or they
// would still point at records that Add hands out again.
void cFiredBullet::ClearQueue() {
  for (auto& group : groups) group = nullptr;
  free = records;
  for (int i = 0; i < poolSize && records; ++i) records[i].next = i + 1 < poolSize ? &records[i + 1] : nullptr;
}

void cFiredBullet::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render || poolSize <= 0) return;
  records = new sTracer[size_t(poolSize)];
  ClearQueue();
  registerCount = ConstantRegisterCount(render);
  // After the frame's 8 registers each tracer takes 3: a device with 96 gives (96 - 8) / 3 = 29
  // tracers a draw.
  batchCapacity = registerCount > TRACER_FRAME_REGISTERS ? (registerCount - TRACER_FRAME_REGISTERS) / 3 : 0;
  const int b = batchCapacity > 0 ? batchCapacity : 1;
  const bool software = render->InSoftwareVPMode();
  vertices = render->CreateVertexArray(TRACER_FORMAT, 4 * b, false, software);
  indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, 6 * b, false, software);
  void* vertexData = nullptr;
  void* indexData = nullptr;
  baseVertex = render->LockVertexArray(vertices, &vertexData);
  if (auto* v = static_cast<float*>(vertexData)) {
    for (int j = 0; j < b; ++j)
      for (int c = 0; c < 4; ++c) {
        float* out = v + 3 * (4 * j + c);
        out[0] = CORNERS[c][0];
        out[1] = CORNERS[c][1];
        // Tracer j of a batch has its data 3 * j registers past the frame's: j = 4 stores 12,
        // which is staging register 20. Pass fills the registers in the same order.
        out[2] = float(3 * j);
      }
    render->UnlockVertexArray(vertices);
  }
  indexBase = render->LockIndexArray(indices, &indexData);
  if (indexData) {
    WriteQuadIndices(static_cast<u16*>(indexData), b);
    render->UnlockIndexArray(indices);
  }
  sideShader = render->LoadVertexShader(TRACER_FORMAT, SIDE_SHADER);
  frontShader = render->LoadVertexShader(TRACER_FORMAT, FRONT_SHADER);
  staging = new float[size_t(registerCount > 0 ? registerCount : 1)][4]();
  for (int s = 0; s < WEAPON_SLOTS; ++s) {
    LoadParticleMaterial(render, sideTexture[s], sideMaterial[s]);
    LoadParticleMaterial(render, frontTexture[s], frontMaterial[s]);
  }
  WeaponBatchKeys(frontMaterial, sideMaterial, batchKey);
  live = 1;
}

void cFiredBullet::ReleaseBuffers() {
  ReleaseFamilyArrays(vertices, indices, frontMaterial, WEAPON_SLOTS);
  ReleaseMaterials(sideMaterial, WEAPON_SLOTS);
  delete[] records;
  records = nullptr;
  free = nullptr;
  for (auto& group : groups) group = nullptr;
  delete[] staging;
  staging = nullptr;
  live = 0;
}

void cFiredBullet::ApplySettings() {
  if (EffectsProbe) EffectsProbe("FiredBullet.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

void cFiredBullet::Add(sBulletNode* node) {
  if (EffectsProbe) EffectsProbe("FiredBullet.Add", reinterpret_cast<intptr_t>(node));
  if (!live || !node) return;
  const cVector p(node->matrix.m[12], node->matrix.m[13], node->matrix.m[14]);
  if (p.x == BULLET_UNPLACED) return;  // physics has not placed the projectile yet
  const int w = WeaponSlot(node->weaponCode);
  if (w < 0 || !free) return;
  sTracer* t = free;
  free = t->next;
  t->next = groups[batchKey[w]];
  groups[batchKey[w]] = t;
  // At its first placed frame the node stores its own position, so the length starts at 0. Add
  // leaves a placed lastPosition alone, so a shot that has flown from (0,0,0) to (0,0,6) gets
  // length 6.
  if (node->lastPosition[0] == BULLET_UNPLACED) {
    node->lastPosition[0] = p.x;
    node->lastPosition[1] = p.y;
    node->lastPosition[2] = p.z;
  }
  const cVector last(node->lastPosition[0], node->lastPosition[1], node->lastPosition[2]);
  t->position = p;
  // Negated so that direction points along the flight: Pass looks for the streak behind the
  // projectile, at position minus direction.
  t->direction = NormaliseDirection(-cVector(node->matrix.m[8], node->matrix.m[9], node->matrix.m[10]));
  t->length = (p - last).Len();
  t->weaponSlot = w;
}

// Draws each group with the side or the front shader. Weapons with the same batch key share a
// group and the material at that key; their sizes can still differ, as these travel in each
// tracer's own registers. Draw has to fill registers 0 to 7 first.
void cFiredBullet::Pass(bool front, const cVector& eye) {
  cRender* render = EffectsRender();
  render->SetVertexShader(front ? frontShader : sideShader);
  const cShaderData* materials = front ? frontMaterial : sideMaterial;
  for (int g = 0; g < WEAPON_SLOTS; ++g) {
    int i = 0;
    auto flush = [&] {
      if (i == 0) return;
      render->SetVertexShaderConstant(0, staging, 3 * i + TRACER_FRAME_REGISTERS);
      render->ShowIndexedPrimitive(&materials[g], PARTICLE_TRIANGLE_LIST, indexBase, 2 * i, 0, 4 * i);
      i = 0;
    };
    for (const sTracer* t = groups[g]; t; t = t->next) {
      const int w = t->weaponSlot;
      const float along = t->length < particleSideSizeY[w] ? t->length : particleSideSizeY[w];
      // The negated >= also leaves out a tracer whose distance is not a number.
      if (!(SegmentDistance(eye, t->position - t->direction * along, t->position) >= TRACER_CLEAR_DISTANCE)) continue;
      // Tracer i needs 3 * i + 11 registers, the frame's included. With 96 of them, i = 29 would
      // need 98, so the batch goes out first.
      if (3 * i + 11 > registerCount) flush();
      const int r = TRACER_FRAME_REGISTERS + 3 * i;
      StoreRegister(staging, r, t->position.x, t->position.y, t->position.z, t->length);
      const float across = front ? particleSideSizeX[w] : 0.0f;
      StoreRegister(staging, r + 1, t->direction.x, t->direction.y, t->direction.z, across);
      if (front)
        StoreRegister(staging, r + 2, particleFrontSize[w], particleFrontPosition[w], opacityMinDistance[w],
              opacityMaxDistance[w]);
      else
        StoreRegister(staging, r + 2, particleSideSizeX[w], particleSideSizeY[w], opacityMinDistance[w],
              opacityMaxDistance[w]);
      ++i;
    }
    flush();
  }
}

void cFiredBullet::Draw() {
  if (EffectsProbe) EffectsProbe("FiredBullet.Draw", 0);
  cRender* render = EffectsRender();
  // A capacity of 1 or more means at least 11 registers, so the writes to staging registers 4 to 7
  // below stay inside the array.
  if (!live || !render || batchCapacity < 1) return;
  bool queued = false;
  for (const sTracer* group : groups) queued = queued || group;
  if (!queued) return;
  ViewProjectionConstants(render, staging[0]);
  const cVector eye = render->GetCameraPos();
  StoreRegister(staging, 4, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(staging, 5, 0.0f, 1.0f, 0.0f, 0.0f);
  StoreRegister(staging, 6, 0.0f, 0.0f, 1.0f, 0.99f);
  StoreRegister(staging, 7, 0.9993f, 0.9961f, 0.9848f, 0.9396f);
  render->UseVertexShader(true);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, baseVertex);
  Pass(false, eye);
  Pass(true, eye);
  render->EndCustomShaderDraw();
  // Comes after both passes, since they read the same groups. Without it the records would not
  // return to the free list and old tracers would be drawn again.
  ClearQueue();
}

void cFiredBullet::Warm() {
  if (!live) return;
  WarmFamily(EffectsRender(), sideShader, vertices, indices, baseVertex, indexBase, sideMaterial, WEAPON_SLOTS);
  WarmFamily(EffectsRender(), frontShader, vertices, indices, baseVertex, indexBase, frontMaterial, WEAPON_SLOTS);
}
