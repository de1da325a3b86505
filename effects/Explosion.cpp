/*
 * Starts, ages and draws explosions whose particles are animated on the graphics card. Init reads
 * one definition per entry and CreateBuffers sets up the emitter pools, one for each pair of entry
 * and level of detail. Spawn and SpawnHKFallParts lead through StartEmitter, which builds the
 * particle geometry when the quality has changed and fills a record in the right pool. Draw drops
 * expired emitters and uploads constants for the rest in batches. The particle vertices stay
 * unchanged between draws, so the motion comes from the registers filled by FillEntryRegisters and
 * FillEmitterRegisters.
 */
#include "effects/Explosion.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "kernel/Random.h"
#include "kernel/Variables.h"

// With -1 a first call at time 0 gets through the limit in SpawnHKFallParts: (0 + 1) * 1 is not
// below 1 when "EmitterNumber" is 1.
float cExplosion::LastHKFallTime = -1.0f;

const char* const EXPLOSION_FILE = "Particles/Explosion.dat";

// Three entries in a row belong to one kind, in the order of eExplosionKind: two layers, then the
// parts. Spawn relies on this when it computes kind * 3.
const char* const EXPLOSION_ENTRY_NAMES[EXPLOSION_ENTRIES] = {
    "Explosion_Missile_1",       "Explosion_Missile_2",       "Explosion_Missile_Parts",
    "Explosion_Grenade_1",       "Explosion_Grenade_2",       "Explosion_Grenade_Parts",
    "Explosion_Car_1",           "Explosion_Car_2",           "Explosion_Car_Parts",
    "Explosion_HK_1",            "Explosion_HK_2",            "Explosion_HK_Parts",
    "Explosion_HKFinal_1",       "Explosion_HKFinal_2",       "Explosion_HKFinal_Parts",
    "Explosion_HKBulletHit_1",   "Explosion_HKBulletHit_2",   "Explosion_HKBulletHit_Parts",
    "Explosion_FK_1",            "Explosion_FK_2",            "Explosion_FK_Parts",
    "Explosion_Gorran_1",        "Explosion_Gorran_2",        "Explosion_Gorran_Parts",
    nullptr,                     nullptr,                     "Explosion_HKFall_Parts"};

namespace {

constexpr u32 EXPLOSION_FORMAT = 131;  // position, normal and four pairs of texture coordinates
constexpr const char* EXPLOSION_SHADER = "Shaders\\Explosion.vso";
// The finest level's 100 quads of four vertices a slot stay within sixteen-bit indices.
constexpr int EXPLOSION_MAX_POOL = 65536 / (4 * 100);
constexpr float GRAVITY = 9.81f;

// One corner of a particle. The four corners of a quad share everything but the corner field, so
// the shader moves them as one.
struct sExplosionVertex {
  float seed[3];       // u1, u2, u3
  float seed45[2];     // u4, u5
  float placeFromEnd;  // q - 1 - k
  float seed67[2];     // u6, u7
  float corner[2];
  float emitterRegister;  // 4 x slot
  float inverseSeed3;     // 1 / u3
  float seed8;
  float unused;
};
// The fields are laid over the format: 3 floats of position, 3 of normal and 4 * 2 of texture
// coordinates make 14 floats, or 56 bytes. A field added or moved shifts what the shader receives.
static_assert(sizeof(sExplosionVertex) == 56);

constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// The two middle keys of a ramp made valid, in the order the file has always been corrected.
void ClampTimePair(float& a, float& b) {
  // The result satisfies 0 < a < b < 1, which Slopes needs for its three divisions. For example
  // 0.7 and 0.3 become 0.29 and 0.3, and 1.2 and 1.5 become 0.98 and 0.99.
  if (a >= b) a = b - 0.01f;
  if (!(a > 0.0f)) {
    a = 0.01f;
    if (b <= 0.01f) b = 0.02f;
  }
  if (b >= 1.0f) {
    b = 0.99f;
    if (a >= 0.99f) a = 0.98f;
  }
}

// The keys stand at the times 0, a, b and 1. Keys 0, 1, 1, 0 with a = 0.2 and b = 0.8 give the
// slopes 5, 0 and -5.
void Slopes(const float keys[4], float a, float b, float out[3]) {
  out[0] = (keys[1] - keys[0]) / a;
  out[1] = (keys[2] - keys[1]) / (b - a);
  out[2] = (keys[3] - keys[2]) / (1.0f - b);
}

}  // namespace

bool ExplosionIsPartsEntry(int entry) { return entry % 3 == 2; }

// ReleaseBuffers leaves these pointers null, and delete[] of null does nothing, so destruction
// after Done frees nothing twice.
cExplosion::~cExplosion() {
  delete[] records;
  delete[] randomTable;
  delete[] staging;
}

// The arrays run by key first and entry last, so the four keys of the entry are gathered before
// the slopes are taken. The times must already be in order, and a change to a key or a time needs
// another call.
void cExplosion::ComputeSlopes(int entry) {
  float keys[4];
  float out[3];
  for (int i = 0; i < 4; ++i) keys[i] = opacity[i][entry];
  Slopes(keys, opacityTime[0][entry], opacityTime[1][entry], out);
  for (int i = 0; i < 3; ++i) opacitySlope[i][entry] = out[i];
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 4; ++i) keys[i] = colour[c][i][entry];
    Slopes(keys, colourTime[0][entry], colourTime[1][entry], out);
    for (int i = 0; i < 3; ++i) colourSlope[c][i][entry] = out[i];
  }
}

// Passed as a callback together with the object, which comes back as family. It puts the times in
// order before ReadDefinitions computes the slopes.
void cExplosion::EntryRead(void* family, int entry) {
  auto* self = static_cast<cExplosion*>(family);
  ClampTimePair(self->opacityTime[0][entry], self->opacityTime[1][entry]);
  ClampTimePair(self->colourTime[0][entry], self->colourTime[1][entry]);
}

void cExplosion::ReadDefinitions() {
  static const char* const OPACITY[4] = {"Opacity_1", "Opacity_2", "Opacity_3", "Opacity_4"};
  static const char* const COLOURS[3][4] = {{"Red_1", "Red_2", "Red_3", "Red_4"},
                                            {"Green_1", "Green_2", "Green_3", "Green_4"},
                                            {"Blue_1", "Blue_2", "Blue_3", "Blue_4"}};
  // The calls below fill 38 of the 40 places; a third new key needs a larger array.
  sDefinitionKey keys[40];
  int n = 0;
  auto add = [&](const char* name, eDefinitionKind kind, eDefinitionClamp clamp, void* values,
                 bool (*accepts)(int) = nullptr) { keys[n++] = {name, kind, clamp, values, accepts}; };
  add("Texture", DEF_TEXTURE, DEF_CLAMP_NONE, texture);
  add("ParticleSize", DEF_FLOAT, DEF_CLAMP_NONE, particleSize);
  add("ParticleSizeVariation", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeVariation);
  add("ParticleSizeScale", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeScale);
  add("EmitterLifespan", DEF_FLOAT, DEF_CLAMP_NONE, emitterLifespan);
  add("ParticleLifespan", DEF_FLOAT, DEF_CLAMP_ZERO, particleLifespan);
  add("Velocity", DEF_FLOAT, DEF_CLAMP_NONE, velocity);
  add("Dispersion", DEF_FLOAT, DEF_CLAMP_NONE, dispersion);
  add("Deceleration", DEF_FLOAT, DEF_CLAMP_ZERO, deceleration);
  add("ParticleNumber", DEF_INT, DEF_CLAMP_COUNT, particleNumber);
  add("Rotation", DEF_FLOAT, DEF_CLAMP_NONE, rotation);
  add("RotationScale", DEF_FLOAT, DEF_CLAMP_NONE, rotationScale);
  for (int i = 0; i < 4; ++i) add(OPACITY[i], DEF_FLOAT, DEF_CLAMP_NONE, opacity[i]);
  add("OpacityTime_2", DEF_FLOAT, DEF_CLAMP_NONE, opacityTime[0]);
  add("OpacityTime_3", DEF_FLOAT, DEF_CLAMP_NONE, opacityTime[1]);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i) add(COLOURS[c][i], DEF_FLOAT, DEF_CLAMP_NONE, colour[c][i]);
  add("ColorTime_2", DEF_FLOAT, DEF_CLAMP_NONE, colourTime[0]);
  add("ColorTime_3", DEF_FLOAT, DEF_CLAMP_NONE, colourTime[1]);
  add("RedVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[0]);
  add("GreenVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[1]);
  add("BlueVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[2]);
  // The parts entries alone accept the three emitter keys.
  add("EmitterNumber", DEF_INT, DEF_CLAMP_NONE, emitterNumber, ExplosionIsPartsEntry);
  add("EmitterVelocity", DEF_FLOAT, DEF_CLAMP_NONE, emitterVelocity, ExplosionIsPartsEntry);
  add("EmitterDispersion", DEF_FLOAT, DEF_CLAMP_NONE, emitterDispersion, ExplosionIsPartsEntry);

  // Clears the names left by an earlier Init before the file is read.
  for (auto& name : texture) name[0] = 0;
  ::ReadDefinitions({EXPLOSION_FILE, EXPLOSION_ENTRY_NAMES, EXPLOSION_ENTRIES, keys, n, EntryRead, this});
  for (int e = 0; e < EXPLOSION_ENTRIES; ++e) ComputeSlopes(e);
}

bool cExplosion::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  // The limit is 65536 / 400 = 163, so 200 becomes 163 and a negative capacity becomes 0.
  // CreateBuffers makes nothing for a pool size of 0.
  poolSize = capacity < 0 ? 0 : capacity > EXPLOSION_MAX_POOL ? EXPLOSION_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  BindLodVariables(lod);
  // With effects switched off the memory is not taken here.
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog();
  return true;
}

void cExplosion::Done() {
  cEffectFamily::Done();
  CloseSetupDialog();
  if (live) ReleaseBuffers();
}

// Does nothing when the buffers exist already. The particle geometry is left to the first
// StartEmitter, which knows the quality then in force.
void cExplosion::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render || poolSize <= 0) return;
  // One block for 27 * 7 = 189 pools, where pool p owns the poolSize records from p * poolSize on.
  // Draw finds its records by the same sum.
  records = new sExplosionEmitter[size_t(EXPLOSION_POOLS) * size_t(poolSize)];
  for (int p = 0; p < EXPLOSION_POOLS; ++p)
    LinkEmitters(pools[p], records + size_t(p) * size_t(poolSize), sizeof(sExplosionEmitter), poolSize, false);
  vertexShader = render->LoadVertexShader(EXPLOSION_FORMAT, EXPLOSION_SHADER);
  randomTable = new float[EXPLOSION_RANDOM_TABLE];
  FillRandomTable(randomTable, EXPLOSION_RANDOM_TABLE);
  registerCount = ConstantRegisterCount(render);
  // At least one register is allocated even if the count is 0. Below 38 registers Draw gets a
  // batch under 1 and skips the filling, so the short array is not written past its end.
  staging = new float[size_t(registerCount > 0 ? registerCount : 1)][4]();
  builtQuality = -1;
  for (int e = 0; e < EXPLOSION_ENTRIES; ++e) LoadParticleMaterial(render, texture[e], materials[e]);
  live = 1;
}

void cExplosion::ReleaseBuffers() {
  // Must come first, because it links the pools to the records that are freed below.
  ReleaseQualityBuffers();
  ReleaseMaterials(materials, EXPLOSION_ENTRIES);
  delete[] records;
  records = nullptr;
  for (auto& pool : pools) pool = sEmitterList();
  delete[] randomTable;
  randomTable = nullptr;
  delete[] staging;
  staging = nullptr;
  live = 0;
}

// Builds up to four levels from the quality on. Quality 2 builds levels 2 to 5 with 25, 12, 6 and
// 3 quads an emitter; the other levels keep null arrays, which Draw skips.
void cExplosion::CreateQualityBuffers(int quality) {
  cRender* render = EffectsRender();
  for (int l = 0; l < EXPLOSION_LEVELS; ++l) {
    vertices[l] = nullptr;
    indices[l] = nullptr;
  }
  if (!render) return;
  for (int l = quality; l < quality + 4 && l < EXPLOSION_LEVELS; ++l) {
    const int q = Quads(l);
    auto* v = static_cast<sExplosionVertex*>(CreateFamilyArrays(render, vertices[l], indices[l], firstVertex[l],
                                                                firstIndex[l], EXPLOSION_FORMAT, q * poolSize));
    for (int e = 0; e < poolSize; ++e)
      for (int k = 0; k < q; ++k) {
        sExplosionVertex particle{};
        particle.seed[0] = SignedSeed();
        particle.seed[1] = UnitSeed();
        particle.seed[2] = UnitSeed();
        particle.seed45[0] = SignedSeed();
        particle.seed45[1] = UnitSeed();
        particle.seed67[0] = UnitSeed();
        particle.seed67[1] = UnitSeed();
        particle.seed8 = SignedSeed();
        // With q = 4 the quads get 3, 2, 1 and 0.
        particle.placeFromEnd = float(q - 1 - k);
        // Counts from slot 0 of the pool, not from the start of a batch; Draw supplies the batch's
        // own offset in register 11.
        particle.emitterRegister = float(4 * e);
        particle.inverseSeed3 = 1.0f / particle.seed[2];
        // Tested after the seeds are taken, so a missing array does not change how many are used
        // up.
        if (!v) continue;
        for (int c = 0; c < 4; ++c) {
          // The quads of a slot lie together and the slots follow in order, which lets Draw show a
          // run of slots with one index range.
          sExplosionVertex& out = v[(size_t(e) * size_t(q) + size_t(k)) * 4 + size_t(c)];
          out = particle;
          out.corner[0] = CORNERS[c][0];
          out.corner[1] = CORNERS[c][1];
        }
      }
    if (v) render->UnlockVertexArray(vertices[l]);
  }
}

// Linking the pools afresh ends all running emitters, whose levels may not exist at the next
// quality.
void cExplosion::ReleaseQualityBuffers() {
  builtQuality = -1;  // the next emitter builds the levels again
  if (records)
    for (int p = 0; p < EXPLOSION_POOLS; ++p)
      LinkEmitters(pools[p], records + size_t(p) * size_t(poolSize), sizeof(sExplosionEmitter), poolSize, false);
  for (int l = 0; l < EXPLOSION_LEVELS; ++l) ReleaseFamilyArrays(vertices[l], indices[l], nullptr, 0);
}

void cExplosion::ApplySettings() { ApplyEffectsSetting(*this, effects, live != 0); }

void cExplosion::StartEmitter(int entry, const cVector& position, const cVector& normal, const cVector& velocity_,
                              bool ballistic) {
  if (!live || entry < 0 || entry >= EXPLOSION_ENTRIES) return;
  // The quality is checked at each start, so a changed setting takes effect with the next emitter
  // and costs the emitters still running.
  const int quality = EffectQuality(lod.quality);
  if (quality != builtQuality) {
    if (builtQuality >= 0) ReleaseQualityBuffers();
    CreateQualityBuffers(quality);
    builtQuality = quality;
  }
  const int level = quality + LodBandNear(lod, ZoomedCameraDistance(lod, position));
  // Entry 4 at level 2 uses pool 4 * 7 + 2 = 30.
  auto* e = static_cast<sExplosionEmitter*>(TakeEmitter(pools[entry * EXPLOSION_LEVELS + level]));
  if (!e) return;
  e->start = EffectsNow();
  e->position = position;
  e->normal = normal;
  e->velocity = velocity_;
  e->ballistic = ballistic ? 1 : 0;
}

// Throws a part upwards within the dispersion, in radians on both axes, and adds this to the
// velocity passed in. The normal is stored but does not tilt the throw.
void cExplosion::StartPart(int entry, const cVector& position, const cVector& normal, const cVector& velocity_) {
  const float spread = emitterDispersion[entry];
  // A random value of 0 gives +spread and 32767 gives -spread.
  const float a1 = (1.0f - 2.0f * float(CrtRand()) / 32767.0f) * spread;
  const float a2 = (1.0f - 2.0f * float(CrtRand()) / 32767.0f) * spread;
  // (0, 1, 0) turned about the X axis by a1, then about the Z axis by a2.
  const cVector direction(-std::cos(a1) * std::sin(a2), std::cos(a1) * std::cos(a2), std::sin(a1));
  // The direction has length 1, so the speed added lies between 0 and the entry's
  // "EmitterVelocity".
  const float speed = float(CrtRand()) / 32767.0f * emitterVelocity[entry];
  StartEmitter(entry, position, normal, velocity_ + direction * speed, true);
}

void cExplosion::Spawn(int kind, cVector position, cVector normal, cVector velocity_, bool ballistic) {
  if (EffectsProbe) EffectsProbe("Explosion.Spawn", kind);
  // The kind picks three entries: nothing past the eight that have them.
  if (!live || kind < 0 || kind >= EXPLOSION_KINDS) return;
  // Kind 1 starts the entries 3 and 4 here and its parts from entry 5. The ballistic flag matters
  // to these two layers only, since StartPart sets it for every part.
  StartEmitter(kind * 3, position, normal, velocity_, ballistic);
  StartEmitter(kind * 3 + 1, position, normal, velocity_, ballistic);
  const int parts = kind * 3 + 2;
  // More parts than a pool holds would only recycle the ones this call has just started.
  const int n = emitterNumber[parts] > poolSize ? poolSize : emitterNumber[parts];
  for (int i = 0; i < n; ++i) StartPart(parts, position, normal, velocity_);
}

void cExplosion::SpawnHKFallParts(cVector position, cVector normal, cVector velocity_) {
  if (EffectsProbe) EffectsProbe("Explosion.SpawnHKFallParts", 0);
  if (!live) return;
  const float now = EffectsNow();
  // With "EmitterNumber" 4 a call 0.1 s after the last part gives 0.4 and is refused; from 0.25 s
  // on it passes. With 0 no part is started.
  if ((now - LastHKFallTime) * float(emitterNumber[EXPLOSION_HKFALL_ENTRY]) < 1.0f) return;
  LastHKFallTime = now;
  StartPart(EXPLOSION_HKFALL_ENTRY, position, normal, velocity_);
}

// Fills the registers 0 to 33, which all emitters of one entry and level share.
void cExplosion::FillEntryRegisters(int entry, int level, const float* viewProjection, const cVector& eye) {
  float (*c)[4] = staging;
  std::memcpy(c[0], viewProjection, 16 * sizeof(float));
  const int e = entry;
  const float q = float(Quads(level));
  // Integer division, halving with the level as Quads does: 30 particles at level 2 give 7.
  const float n = float(particleNumber[e] / (1 << level));
  const float pl = particleLifespan[e], el = emitterLifespan[e];
  StoreRegister(c, 4, 0.0f, particleSize[e], particleSizeVariation[e], particleSizeScale[e]);
  StoreRegister(c, 5, rotation[e], rotationScale[e], el, pl);
  StoreRegister(c, 6, velocity[e], dispersion[e], 10.0f, 0.1f);
  // With q = 100, n = 50, a particle life of 2 and an emitter life of 1 this stores 0.02, 4, 0.25
  // and 0.5. The second and third are reciprocals, computed here once instead of for each vertex.
  StoreRegister(c, 7, (pl < el ? pl : el) / n, q * pl / n, n / (q * pl), 1.0f / pl);
  StoreRegister(c, 8, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(c, 9, 0.0f, 1.0f, 0.0f, ExplosionIsPartsEntry(e) ? 0.5f * GRAVITY : 0.0f);
  StoreRegister(c, 10, opacity[0][e], opacity[1][e], opacity[2][e], opacity[3][e]);
  StoreRegister(c, 11, opacitySlope[0][e], opacitySlope[1][e], opacitySlope[2][e], 0.0f);
  StoreRegister(c, 12, 0.0f, opacityTime[0][e], opacityTime[1][e], 1.0f);
  // Deceleration 2 gives -1 and 0.5. They travel in the free fourth places of the slope registers
  // 14 and 16.
  const float ramp[3] = {-0.5f * deceleration[e], 1.0f / deceleration[e], 0.0f};
  for (int ch = 0; ch < 3; ++ch) {
    // Red takes the registers 13 and 14, green 15 and 16, blue 17 and 18.
    StoreRegister(c, 13 + 2 * ch, colour[ch][0][e], colour[ch][1][e], colour[ch][2][e], colour[ch][3][e]);
    StoreRegister(c, 14 + 2 * ch, colourSlope[ch][0][e], colourSlope[ch][1][e], colourSlope[ch][2][e], ramp[ch]);
  }
  StoreRegister(c, 19, 0.0f, colourTime[0][e], colourTime[1][e], 1.0f);
  StoreRegister(c, 20, colourVariation[0][e], colourVariation[1][e], colourVariation[2][e], 0.0f);
  StoreSeriesRegisters(c, 21);
  // 40 floats fill the registers 24 to 33, right up to the first emitter register at 34. A longer
  // table would run into the emitters.
  std::memcpy(c[24], randomTable, EXPLOSION_RANDOM_TABLE * sizeof(float));
}

void cExplosion::FillEmitterRegisters(int j, const sExplosionEmitter& e, float now) {
  float (*c)[4] = staging + EXPLOSION_FIRST_EMITTER_REGISTER + 4 * j;
  const float t = now - e.start;
  cVector position = e.position, moving(0, 0, 0);
  if (e.ballistic) {
    // The path is computed afresh from the start values, so no error builds up over frames. With
    // an upward velocity of 10, after 1 s the part is 10 - 4.905 = 5.095 higher and still rises at
    // 0.19. Emitters that are not ballistic stay put and pass on no motion.
    position = e.position + e.velocity * t + cVector(0, -0.5f * GRAVITY, 0) * (t * t);
    moving = cVector(e.velocity.x, e.velocity.y - GRAVITY * t, e.velocity.z);
  }
  const cVector axis = e.normal.y <= 0.99f ? cVector(0, 1, 0) : cVector(0, 0, 1);
  const cVector tangent = NormaliseDirection(axis % e.normal);
  StoreRegister(c, 0, position.x, position.y, position.z, t);
  StoreRegister(c, 1, e.normal.x, e.normal.y, e.normal.z, 0.0f);
  StoreRegister(c, 2, moving.x, moving.y, moving.z, 0.0f);
  StoreRegister(c, 3, tangent.x, tangent.y, tangent.z, 0.0f);
}

void cExplosion::Draw() {
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  float viewProjection[16];
  ViewProjectionConstants(render, viewProjection);
  const cVector eye = render->GetCameraPos();
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  // With 96 registers a batch holds (96 - 34) / 4 = 15 emitters.
  const int batch = (registerCount - EXPLOSION_FIRST_EMITTER_REGISTER) / 4;
  for (int entry = 0; entry < EXPLOSION_ENTRIES; ++entry)
    for (int level = 0; level < EXPLOSION_LEVELS; ++level) {
      sEmitterList& pool = pools[entry * EXPLOSION_LEVELS + level];
      // An emitter stays for both lifespans added, so that a particle born at its very end can
      // finish. Expiry runs before the checks below, so pools age even when their level cannot be
      // drawn.
      const sLiveSlots liveSlots =
          ExpireRun(pool, now, emitterLifespan[entry] + particleLifespan[entry]);
      if (liveSlots.count == 0 || batch < 1 || !vertices[level] || !indices[level]) continue;
      render->SetVertexArray(vertices[level]);
      render->SetIndexArray(indices[level], firstVertex[level]);
      FillEntryRegisters(entry, level, viewProjection, eye);
      const sExplosionEmitter* poolRecords = records + size_t(entry * EXPLOSION_LEVELS + level) * size_t(poolSize);
      const int q = Quads(level);
      const sSlotRuns runs = LiveRuns(liveSlots, poolSize, false);
      for (int r = 0; r < runs.count; ++r)
        for (int a = runs.first[r]; a <= runs.last[r]; a += batch) {
          // A run of 20 slots with a batch of 15 is drawn as 15 and then 5.
          const int count = runs.last[r] - a + 1 < batch ? runs.last[r] - a + 1 : batch;
          for (int j = 0; j < count; ++j) FillEmitterRegisters(j, poolRecords[a + j], now);
          // Slot a + j carries 4 * (a + j) in its vertices; less this value it is 4 * j, the place
          // FillEmitterRegisters used. It must follow FillEntryRegisters, which writes 0 here.
          staging[11][3] = float(4 * a);
          // Sends no more registers than this batch uses: 34 + 4 * 15 = 94 for a full batch of 15.
          render->SetVertexShaderConstant(0, staging, EXPLOSION_FIRST_EMITTER_REGISTER + 4 * count);
          const sRunDraw d = RunDraw(firstIndex[level], q, a, a + count - 1);
          render->ShowIndexedPrimitive(&materials[entry], PARTICLE_TRIANGLE_LIST, d.firstIndex, d.triangles,
                                       d.lowestVertex, d.vertices);
        }
    }
  render->EndCustomShaderDraw();
}

void cExplosion::Warm() {
  if (live)
    WarmFamily(EffectsRender(), vertexShader, vertices[0], indices[0], firstVertex[0], firstIndex[0], materials,
               EXPLOSION_ENTRIES);
}
