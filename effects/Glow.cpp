/*
 * Each glow owns four vertices of one array, found by its emitter's slot. Spawn writes the place,
 * start time and kind into them once; after that Draw only retires old glows and sends the camera,
 * the clock and two registers a kind, from which the shader works. Spawn and Draw do nothing until
 * CreateBuffers has set live, and the emitter list ties the two together.
 */
#include "effects/Glow.h"

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "kernel/Variables.h"
#include "physics/PhEngine.h"

namespace {

constexpr u32 GLOW_FORMAT = 33;  // position and two pairs of texture coordinates
constexpr const char* GLOW_FILE = "Particles/Glow.dat";
constexpr const char* GLOW_TEXTURE = "Textures\\Particles\\glow1.tga";
constexpr const char* GLOW_SHADER = "Shaders\\Glow.vso";
// Four vertices a glow, sixteen-bit indices.
constexpr int GLOW_MAX_POOL = 16384;

struct sGlowVertex {
  float x, y, z;
  float start, kindRegister;  // the kind's first register, counted from c6
  float cornerX, cornerY;
};
static_assert(sizeof(sGlowVertex) == 28);

constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// In kind order: Spawn's kind indexes the arrays these entries fill, so the entry for GLOW_EMP has
// to stay at index 8. The setup dialog lists its names in the same order.
constexpr const char* ENTRIES[GLOW_KINDS] = {"Glow_Missile", "Glow_Grenade",     "Glow_Car",
                                             "Glow_HK",      "Glow_HKFinal",     "Glow_HKBulletHit",
                                             "Glow_FK",      "Glow_Gorran",      "Glow_EMP"};

}  // namespace

const char* const GlowDefinitionFile = GLOW_FILE;
const char* const* const GlowEntries = ENTRIES;

void cGlow::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"ParticleSize", DEF_FLOAT, DEF_CLAMP_NONE, particleSize},
      {"ParticleSizeScale", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeScale},
      {"Lifespan", DEF_FLOAT, DEF_CLAMP_ZERO, lifespan},
      {"Distance", DEF_FLOAT, DEF_CLAMP_NONE, distance},
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, opacity},
      {"OpacityTime", DEF_FLOAT, DEF_CLAMP_FRACTION, opacityTime},
      {"OpacityType", DEF_INT_AS_FLOAT, DEF_CLAMP_NONE, opacityType},
  };
  ::ReadDefinitions({GLOW_FILE, ENTRIES, GLOW_KINDS, keys, int(std::size(keys))});
  // The longest lifespan becomes the one expiry limit for all kinds, so that no glow is retired
  // before its own kind's time is over.
  lifeLimit = 0.0f;
  for (const float life : lifespan)
    if (life > lifeLimit) lifeLimit = life;
}

bool cGlow::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  // At most 16384 glows, whose 65536 vertices are numbered 0 to 65535, the most a sixteen-bit
  // index reaches.
  poolSize = capacity < 0 ? 0 : capacity > GLOW_MAX_POOL ? GLOW_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  static const char* const CAMERA[3] = {"CAMERA_X", "CAMERA_Y", "CAMERA_Z"};
  for (int i = 0; i < 3; ++i) cVariables::GetFloatPointer(CAMERA[i], &camera[i]);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cGlow::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (live) ReleaseBuffers();
}

void cGlow::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render || poolSize <= 0) return;
  records = new sEmitter[size_t(poolSize)];
  LinkEmitters(emitters, records, sizeof(sEmitter), poolSize, true);
  material = cShaderData();
  material.type = MATERIAL_PARTICLE_ADDITIVE;
  material.baseTexture = render->LoadTexture(GLOW_TEXTURE, TEXTURE_KEEPSIZE);
  if (auto* v = static_cast<sGlowVertex*>(
          CreateFamilyArrays(render, vertices, indices, firstVertex, firstIndex, GLOW_FORMAT, poolSize))) {
    // Just the corners last: Spawn rewrites the other five fields and leaves these as set here.
    for (int i = 0; i < poolSize * 4; ++i) v[i] = {0, 0, 0, 0, 0, CORNERS[i % 4][0], CORNERS[i % 4][1]};
    render->UnlockVertexArray(vertices);
  }
  vertexShader = render->LoadVertexShader(GLOW_FORMAT, GLOW_SHADER);
  live = 1;
}

void cGlow::ReleaseBuffers() {
  ReleaseFamilyArrays(vertices, indices, &material, 1);
  delete[] records;
  records = nullptr;
  emitters = sEmitterList();
  live = 0;
}

void cGlow::ApplySettings() { ApplyEffectsSetting(*this, effects, live != 0); }

void cGlow::Spawn(int kind, const float pos[3], const float dir[3], cPhEngine* engine) {
  if (EffectsProbe) EffectsProbe("Glow.Spawn", kind);
  // The kind picks the definition values and the shader's registers: nothing past the nine.
  if (!live || kind < 0 || kind >= GLOW_KINDS || !pos || !dir) return;
  cRender* render = EffectsRender();
  if (!render) return;
  const cVector position(pos[0], pos[1], pos[2]);
  // The test uses the given position, before the shift along dir, and comes before TakeEmitter so
  // that a hidden glow uses up no record.
  if (engine) {
    const cVector eye(VarValue(camera[0]), VarValue(camera[1]), VarValue(camera[2]));
    if (engine->IsBlocked(eye, position - eye, 0.99f)) return;
  }
  sEmitter* e = TakeEmitter(emitters);
  if (!e) return;
  const float now = EffectsNow();
  e->start = now;
  // Moves the glow out along dir: position (0,0,0), dir (0,0,4) and distance 0.5 give (0,0,0.5).
  const cVector at = position + NormaliseDirection(dir) * distance[kind];
  void* data = nullptr;
  // Locks this glow's four vertices alone: slot 3 covers 12 to 15.
  render->LockVertexArray(vertices, &data, 4 * e->slot, 4);
  if (auto* v = static_cast<sGlowVertex*>(data)) {
    for (int i = 0; i < 4; ++i) {
      v[i].x = at.x;
      v[i].y = at.y;
      v[i].z = at.z;
      v[i].start = now;
      // Two registers a kind: kind 8 gives 16, so c22 and c23, the last of the 24 that Draw fills.
      v[i].kindRegister = float(2 * kind);
    }
    render->UnlockVertexArray(vertices);
  }
}

void cGlow::Draw() {
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  const sLiveSlots liveSlots = ExpireRun(emitters, now, lifeLimit);
  if (liveSlots.count == 0) return;

  ViewProjectionConstants(render, constants[0]);
  const cVector& eye = render->GetCameraPos();
  StoreRegister(constants, 4, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(constants, 5, 0.0f, 1.0f, 0.0f, now);
  // The reciprocals are worked out here, once a frame for each kind, so the shader receives them
  // ready made: an opacityTime of 0.75 stores 0.25 and 4.
  for (int k = 0; k < GLOW_KINDS; ++k) {
    StoreRegister(constants, 6 + 2 * k, particleSize[k], particleSizeScale[k], lifespan[k], 1.0f / lifespan[k]);
    StoreRegister(constants, 7 + 2 * k, opacity[k], 1.0f - opacityTime[k], 1.0f / (1.0f - opacityTime[k]),
                  opacityType[k]);
  }

  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, firstVertex);
  render->SetVertexShaderConstant(0, constants, GLOW_REGISTERS);
  // The live slots may form more than one stretch of the pool; each run gets its own draw over its
  // slots.
  const sSlotRuns runs = LiveRuns(liveSlots, poolSize, true);
  for (int r = 0; r < runs.count; ++r) {
    const sRunDraw d = RunDraw(firstIndex, 1, runs.first[r], runs.last[r]);
    render->ShowIndexedPrimitive(&material, PARTICLE_TRIANGLE_LIST, d.firstIndex, d.triangles, d.lowestVertex,
                                 d.vertices);
  }
  render->EndCustomShaderDraw();
}

void cGlow::Warm() {
  if (live) WarmFamily(EffectsRender(), vertexShader, vertices, indices, firstVertex, firstIndex, &material, 1);
}
