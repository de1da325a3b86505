/*
 * Spawns and draws short-lived particle sprays from fixed pools, one pool for each pair of type
 * and detail level. ReadDefinitions fills the per-type values, CreateBuffers builds one quad array
 * per level that all types share, and Spawn stamps a start time, place and direction into a pool
 * record. Draw retires aged records and passes the rest to the shader as constants, so the
 * vertices stay as they were first written. `live`, set last in CreateBuffers, gates Spawn, Draw
 * and Warm. FillTypeRegisters, FillEmitterRegisters and Draw share `staging`, the type part being
 * filled before the emitters.
 */
#include "effects/BulletHit.h"

#include <cstring>
#include <iterator>

#include "Graphics_Engine/Render.h"
#include "kernel/Variables.h"

float cBulletHit::RepeatTime[BULLETHIT_SOURCES][BULLETHIT_TYPES] = {};
cVector cBulletHit::RepeatPosition[BULLETHIT_SOURCES][BULLETHIT_TYPES] = {};

namespace {

constexpr u32 BULLETHIT_FORMAT = 35;  // position, normal and two pairs of texture coordinates
constexpr const char* BULLETHIT_SHADER = "Shaders\\BulletHit.vso";
// The finest level's 100 quads of four vertices a slot stay within sixteen-bit indices.
constexpr int BULLETHIT_MAX_POOL = 65536 / (4 * 100);

// Ten floats that must follow the declared format: seed takes the position, then seed3,
// placeFromEnd and seed4 the normal, then corner and the last two floats the texture pairs. The
// four vertices of a quad differ in corner alone.
struct sBulletHitVertex {
  float seed[3];         // s0, s1 (-1 to 1), s2 (0 to 1)
  float seed3;           // 0 to 1
  float placeFromEnd;    // m - 1 - i
  float seed4;           // 0 to 1
  float corner[2];
  float emitterRegister;  // 3 x slot
  float unused;
};
static_assert(sizeof(sBulletHitVertex) == 40);

constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

}  // namespace

const char* const BULLETHIT_FILES[2] = {"Particles/BulletHit.dat", "Particles/BulletHitPlasma.dat"};

const char* const BULLETHIT_ENTRIES[BULLETHIT_PLASMA] = {
    "BulletHit_Aluminium", "BulletHit_AluminiumOther", "BulletHit_Steel",    "BulletHit_SoftSoil",
    "BulletHit_HardSoil",  "BulletHit_HardSoilParts",  "BulletHit_Concrete", "BulletHit_ConcreteParts",
    "BulletHit_Glass",     "BulletHit_Wood",           "BulletHit_Blood",    "BulletHit_BloodOther"};

namespace {

float ViewDepth(const cMatrix& view, const cVector& p) {
  return p.x * view.m[2] + p.y * view.m[6] + p.z * view.m[10] + view.m[14];
}

}  // namespace

cBulletHit::~cBulletHit() {
  delete[] records;
  delete[] randomTable;
  delete[] staging;
}

// The offset o shifts every target array, so entry i of the normal file lands in type i and entry
// i of the plasma file in type 12 + i: BulletHit_Glass, entry 8, fills types 8 and 20. A key added
// here also needs its line in the setup dialog's text, or the next save drops it.
void cBulletHit::ReadDefinitions() {
  for (auto& name : texture) name[0] = 0;
  for (int file = 0; file < 2; ++file) {
    const int o = file * BULLETHIT_PLASMA;
    const sDefinitionKey keys[] = {
        {"Texture", DEF_TEXTURE, DEF_CLAMP_NONE, texture + o},
        {"ParticleSize", DEF_FLOAT, DEF_CLAMP_NONE, particleSize + o},
        {"ParticleSizeVariation", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeVariation + o},
        {"TimeDelay", DEF_FLOAT, DEF_CLAMP_NONE, timeDelay + o},
        {"Dispersion", DEF_FLOAT, DEF_CLAMP_NONE, dispersion + o},
        {"EmitterLifespan", DEF_FLOAT, DEF_CLAMP_NONE, emitterLifespan + o},
        {"ParticleLifespan", DEF_FLOAT, DEF_CLAMP_ZERO, particleLifespan + o},
        {"Velocity", DEF_FLOAT, DEF_CLAMP_NONE, velocity + o},
        {"ParticleNumber", DEF_INT, DEF_CLAMP_COUNT_LIMITED, particleNumber + o},
        {"Rotation", DEF_FLOAT, DEF_CLAMP_NONE, rotation + o},
        {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, opacity + o},
        {"OpacityTime", DEF_FLOAT, DEF_CLAMP_FRACTION, opacityTime + o},
        {"OpacityType", DEF_INT_AS_FLOAT, DEF_CLAMP_NONE, opacityType + o},
        {"Red", DEF_FLOAT, DEF_CLAMP_NONE, red + o},
        {"Green", DEF_FLOAT, DEF_CLAMP_NONE, green + o},
        {"Blue", DEF_FLOAT, DEF_CLAMP_NONE, blue + o},
        {"DistanceScale", DEF_FLOAT, DEF_CLAMP_NONE, distanceScale + o},
    };
    ::ReadDefinitions({BULLETHIT_FILES[file], BULLETHIT_ENTRIES, BULLETHIT_PLASMA, keys, int(std::size(keys))});
  }
}

// The definitions come before CreateBuffers, which loads the materials from the texture names, and
// the variables are bound before EffectsShown reads the switch. Capacity is clamped to 0 to 163,
// as 163 slots of 400 vertices make 65200. With effects off the call still succeeds, without
// buffers.
bool cBulletHit::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  poolSize = capacity < 0 ? 0 : capacity > BULLETHIT_MAX_POOL ? BULLETHIT_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  cVariables::GetIntPointer("Effects.DistanceScaleClamp", &distanceScaleClamp);
  cVariables::GetFloatPointer("Effects.TimeDiv", &timeDiv);
  cVariables::GetFloatPointer("Effects.Distance", &repeatDistance);
  BindLodVariables(lod);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog();
  return true;
}

void cBulletHit::Done() {
  cEffectFamily::Done();
  CloseSetupDialog();
  if (live) ReleaseBuffers();
}

void cBulletHit::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render || poolSize <= 0) return;
  // One block serves all 168 pools, each a stretch of poolSize records. Draw finds a record again
  // at pool * poolSize + slot, so the two must agree.
  records = new sBulletHitEmitter[size_t(BULLETHIT_POOLS) * size_t(poolSize)];
  for (int p = 0; p < BULLETHIT_POOLS; ++p)
    LinkEmitters(pools[p], records + size_t(p) * size_t(poolSize), sizeof(sBulletHitEmitter), poolSize, false);
  for (int l = 0; l < BULLETHIT_LEVELS; ++l) {
    const int m = Particles(l);
    auto* v = static_cast<sBulletHitVertex*>(CreateFamilyArrays(render, vertices[l], indices[l], firstVertex[l],
                                                                firstIndex[l], BULLETHIT_FORMAT, poolSize * m));
    for (int k = 0; k < poolSize; ++k)
      for (int i = 0; i < m; ++i) {
        sBulletHitVertex particle{};
        particle.seed[0] = SignedSeed();
        particle.seed[1] = SignedSeed();
        particle.seed[2] = UnitSeed();
        particle.seed3 = UnitSeed();
        particle.seed4 = UnitSeed();
        particle.placeFromEnd = float(m - 1 - i);
        // Slot k's offset in registers. Draw uploads the batch's first slot s as 3 * s, and the
        // difference 3 * (k - s) is where FillEmitterRegisters puts that slot after register 25:
        // slot 25 in a batch from 23 lies 6 registers on.
        particle.emitterRegister = float(3 * k);
        if (!v) continue;
        for (int c = 0; c < 4; ++c) {
          sBulletHitVertex& out = v[(size_t(k) * size_t(m) + size_t(i)) * 4 + size_t(c)];
          out = particle;
          out.corner[0] = CORNERS[c][0];
          out.corner[1] = CORNERS[c][1];
        }
      }
    if (v) render->UnlockVertexArray(vertices[l]);
  }
  vertexShader = render->LoadVertexShader(BULLETHIT_FORMAT, BULLETHIT_SHADER);
  randomTable = new float[BULLETHIT_RANDOM_TABLE];
  FillRandomTable(randomTable, BULLETHIT_RANDOM_TABLE);
  registerCount = ConstantRegisterCount(render);
  staging = new float[size_t(registerCount > 0 ? registerCount : 1)][4]();
  for (int t = 0; t < BULLETHIT_TYPES; ++t) LoadParticleMaterial(render, texture[t], materials[t]);
  live = 1;
}

void cBulletHit::ReleaseBuffers() {
  for (int l = 0; l < BULLETHIT_LEVELS; ++l) ReleaseFamilyArrays(vertices[l], indices[l], nullptr, 0);
  ReleaseMaterials(materials, BULLETHIT_TYPES);
  delete[] records;
  records = nullptr;
  // The lists point into the records just freed, so they are emptied too; CreateBuffers links them
  // anew.
  for (auto& pool : pools) pool = sEmitterList();
  delete[] randomTable;
  randomTable = nullptr;
  delete[] staging;
  staging = nullptr;
  live = 0;
}

void cBulletHit::ApplySettings() {
  if (EffectsProbe) EffectsProbe("BulletHit.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

// The scene task passes sources -1 to 63 and types 0 to 23 only.
void cBulletHit::Spawn(int source, int type, const float pos[3], const float dir[3]) {
  if (EffectsProbe) EffectsProbe("BulletHit.Spawn", type);
  cRender* render = EffectsRender();
  if (!live || !render || !pos || !dir) return;
  const cVector position(pos[0], pos[1], pos[2]);
  const float w = ZoomedViewDepth(lod, render, position);
  const float now = EffectsNow();
  if (source != -1) {
    // With lifespans of 1.5 and 0.5 and a divisor of 4 the window is 0.5 seconds: a hit 0.3
    // seconds after the remembered one and nearer than the repeat distance is dropped. A dropped
    // hit leaves the memory untouched, so steady fire at one spot is not held off for good.
    const float t0 = RepeatTime[source][type];
    // A "Effects.TimeDiv" of 0 makes the window endless: only the distance decides then.
    const float window = (particleLifespan[type] + emitterLifespan[type]) / VarValue(timeDiv);
    const float near = VarValue(repeatDistance);
    if (t0 != 0.0f && now - t0 < window && (RepeatPosition[source][type] - position).SqrLen() < near * near) return;
    RepeatTime[source][type] = now;
    RepeatPosition[source][type] = position;
  }
  // The sum must stay within 0 to 6, or the index below reaches another type's pools. Type 3 at
  // level 2 takes pool 23, and Draw gets both back as 23 / 7 and 23 % 7.
  const int level = EffectQuality(lod.quality) + LodBand(lod, w);
  auto* e = static_cast<sBulletHitEmitter*>(TakeEmitter(pools[type * BULLETHIT_LEVELS + level]));
  if (!e) return;
  e->start = now;
  e->position = position;
  e->direction = NormaliseDirection(dir);
}

void cBulletHit::FillTypeRegisters(int t, int level, const float* viewProjection, const cVector& eye, float now) {
  float (*c)[4] = staging;
  std::memcpy(c[0], viewProjection, 16 * sizeof(float));
  const float m = float(Particles(level));
  // Fewer particles than levels halve give infinite spacing: such a level shows nothing.
  const float n = float(particleNumber[t] / (1 << level));
  const float pl = particleLifespan[t];
  StoreRegister(c, 4, now, timeDelay[t], particleSize[t], particleSizeVariation[t]);
  StoreRegister(c, 5, rotation[t], dispersion[t], emitterLifespan[t], pl);
  // For 50 particles, level 1 and a lifespan of 2, n is 25 and m is 50: births are 0.08 seconds
  // apart and all m particles span 4 seconds. Register 7 also carries the inverses, 0.25 and 0.5,
  // of that span and of the lifespan.
  StoreRegister(c, 6, pl / n, 4.905f, 10.0f, 0.1f);
  StoreRegister(c, 7, velocity[t], m * pl / n, n / (m * pl), 1.0f / pl);
  StoreRegister(c, 8, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(c, 9, 0.0f, 1.0f, 0.0f, 0.0f);
  StoreRegister(c, 10, opacity[t], 1.0f - opacityTime[t], 1.0f / (1.0f - opacityTime[t]), opacityType[t]);
  StoreRegister(c, 11, red[t], green[t], blue[t], 0.0f);
  StoreSeriesRegisters(c, 12);
  // Forty floats fill registers 15 to 24, right up to the first emitter register; a longer table
  // would collide with the emitters.
  std::memcpy(c[15], randomTable, BULLETHIT_RANDOM_TABLE * sizeof(float));
}

// j is the place in the batch, not the slot in the pool. The clamp bounds the depth from above, so
// growth with distance stops there.
void cBulletHit::FillEmitterRegisters(int j, int t, const sBulletHitEmitter& e, float now, const cMatrix& view) {
  float (*c)[4] = staging + BULLETHIT_FIRST_EMITTER_REGISTER + 3 * j;
  const float depth = ViewDepth(view, e.position), clamp = float(VarValue(distanceScaleClamp));
  const float d = depth < clamp ? depth : clamp;
  const float zoom = VarValue(lod.fovMul), ds = distanceScale[t];
  StoreRegister(c, 0, e.position.x, e.position.y, e.position.z, now - e.start);
  // With zoom 0.5, scale 0.1 and depth 20 the last value below is 2 in the upright form and 1.5 in
  // the other. A direction almost straight up gets the z axis beside it, since the y axis would
  // nearly coincide with it.
  StoreRegister(c, 1, e.direction.x, e.direction.y, e.direction.z, 0.0f);
  // The upright form adds its 1 after the zoom, the other zooms it too.
  if (e.direction.y > 0.99f) StoreRegister(c, 2, 0.0f, 0.0f, 1.0f, zoom * ds * d + 1.0f);
  else StoreRegister(c, 2, 0.0f, 1.0f, 0.0f, zoom * (ds * d + 1.0f));
}

void cBulletHit::Draw() {
  if (EffectsProbe) EffectsProbe("BulletHit.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  float viewProjection[16];
  ViewProjectionConstants(render, viewProjection);
  cMatrix view;
  render->GetViewMatrix(&view);
  const cVector eye = render->GetCameraPos();
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  // Whole emitters that fit above the shared registers: 96 registers give (96 - 25) / 3 = 23.
  const int batch = (registerCount - BULLETHIT_FIRST_EMITTER_REGISTER) / 3;
  for (int pool = 0; pool < BULLETHIT_POOLS; ++pool) {
    const int type = pool / BULLETHIT_LEVELS, level = pool % BULLETHIT_LEVELS;
    // Expiry comes before the checks below, so old records are retired even when nothing can be
    // drawn.
    const sLiveSlots liveSlots = ExpireRun(pools[pool], now, particleLifespan[type] + emitterLifespan[type]);
    if (liveSlots.count == 0 || batch < 1 || !vertices[level] || !indices[level]) continue;
    render->SetVertexArray(vertices[level]);
    render->SetIndexArray(indices[level], firstVertex[level]);
    FillTypeRegisters(type, level, viewProjection, eye, now);
    const sBulletHitEmitter* poolRecords = records + size_t(pool) * size_t(poolSize);
    const int m = Particles(level);
    const sSlotRuns runs = LiveRuns(liveSlots, poolSize, false);
    for (int r = 0; r < runs.count; ++r)
      for (int s = runs.first[r]; s <= runs.last[r]; s += batch) {
        // Slots 0 to 49 with a batch of 23 go out as 23, 23 and 4.
        const int count = runs.last[r] - s + 1 < batch ? runs.last[r] - s + 1 : batch;
        for (int j = 0; j < count; ++j) FillEmitterRegisters(j, type, poolRecords[s + j], now, view);
        // FillTypeRegisters left 0 here; the value changes with each batch, and the upload from
        // register 0 carries it along.
        staging[11][3] = float(3 * s);
        render->SetVertexShaderConstant(0, staging, BULLETHIT_FIRST_EMITTER_REGISTER + 3 * count);
        const sRunDraw d = RunDraw(firstIndex[level], m, s, s + count - 1);
        render->ShowIndexedPrimitive(&materials[type], PARTICLE_TRIANGLE_LIST, d.firstIndex, d.triangles,
                                     d.lowestVertex, d.vertices);
      }
  }
  render->EndCustomShaderDraw();
}

// Level 0 stands for the other levels, which share its vertex format and shader.
void cBulletHit::Warm() {
  if (live)
    WarmFamily(EffectsRender(), vertexShader, vertices[0], indices[0], firstVertex[0], firstIndex[0], materials,
               BULLETHIT_TYPES);
}
