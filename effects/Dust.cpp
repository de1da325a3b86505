/*
 * Turns dust sources and single bursts into puffs held in one ring of slots. Raise works out how
 * many puffs a moving source owes for the frame and Spawn asks for one at once; both go through
 * Start, which fills a record and counts it as pending. Draw copies the pending records into the
 * vertex buffer, expires the oldest puffs and shows the live slots with one set of shader
 * constants. StartFrame has to run once a frame before the Raise calls, which use its step and
 * frame number.
 */
#include "effects/Dust.h"

#include <algorithm>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "kernel/Variables.h"

const char* const DUST_FILE = "Particles/Dust.dat";
const char* const DUST_FACTOR_FILE = "Particles/DustFactor.dat";
const char* const DUST_FACTOR_ENTRY = "DustFactor";
const char* const DUST_ENTRY_NAMES[DUST_KINDS] = {"Dust_Human_Walk", "Dust_Human_Run",    "Dust_Human_Crouch",
                                                  "Dust_Human_Lay",  "Dust_Vehicle_Roll", "Dust_Vehicle_Diff",
                                                  "Dust_HKSmoke"};

namespace {

constexpr u32 DUST_FORMAT = 1027;  // position, normal and seven pairs of texture coordinates
constexpr const char* DUST_TEXTURE = "Textures\\Particles\\smoke01.tga";
constexpr const char* DUST_SHADER = "Shaders\\Dust.vso";
constexpr int DUST_FIRST_KIND_REGISTER = 24;
constexpr int DUST_KIND_REGISTERS = 6;
// Start raises no dust unless at least one of these bits, 16 to 19, is set in the material flags.
constexpr u32 FACE_CATEGORIES = 0xF0000;
constexpr int NO_FACTOR_INDEX = 6;
// A puff falls due when its share reaches one within the rounding of a float sum: at 30 fps a source owes 0.99999
// after its first frame and its first puff would come a frame late.
constexpr float DUE_SLACK = 1e-4f;

// Must match DUST_FORMAT: two vectors of 12 bytes and seven pairs of 8 make 80. The seeds u1 to u7
// and the corner are written once by CreateBuffers, the other used fields by WritePending for each
// new puff.
struct sDustVertex {
  float position[3];
  float up[3];
  float u1, u2, u3, u4, u5, u6;
  float start;
  float kindRegister;  // 6 x kind: the kind's block counted from c24
  float corner[2];
  float u7;
  float intensity;
  float material;
  float unused;
};
static_assert(sizeof(sDustVertex) == 80);


const char* const FACTOR_ENTRIES[1] = {DUST_FACTOR_ENTRY};

}  // namespace

cDust::~cDust() { delete[] records; }

// Reads the values per kind, then the factors per material. The fraction clamp on OpacityTime
// matters because FillRegisters divides by 1 - opacityTime. The factor file has no key for index
// 6; FillRegisters sends 1.0 in its place.
void cDust::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"ParticleSize", DEF_FLOAT, DEF_CLAMP_NONE, particleSize},
      {"ParticleSizeVariation", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeVariation},
      {"ParticleSizeScale", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeScale},
      {"Velocity", DEF_FLOAT, DEF_CLAMP_NONE, velocity},
      {"Dispersion", DEF_FLOAT, DEF_CLAMP_NONE, dispersion},
      {"Deceleration", DEF_FLOAT, DEF_CLAMP_ZERO, deceleration},
      {"Lifespan", DEF_FLOAT, DEF_CLAMP_ZERO, lifespan},
      {"Rotation", DEF_FLOAT, DEF_CLAMP_NONE, rotation},
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, opacity},
      {"OpacityTime", DEF_FLOAT, DEF_CLAMP_FRACTION, opacityTime},
      {"OpacityType", DEF_INT, DEF_CLAMP_NONE, opacityType},
      {"Red", DEF_FLOAT, DEF_CLAMP_NONE, colour[0]},
      {"Green", DEF_FLOAT, DEF_CLAMP_NONE, colour[1]},
      {"Blue", DEF_FLOAT, DEF_CLAMP_NONE, colour[2]},
      {"RedVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[0]},
      {"GreenVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[1]},
      {"BlueVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[2]},
  };
  ::ReadDefinitions({DUST_FILE, DUST_ENTRY_NAMES, DUST_KINDS, keys, int(std::size(keys))});
  // One value each, by material index.
  const sDefinitionKey factorKeys[] = {
      {"SoftSoilFactor", DEF_FLOAT, DEF_CLAMP_NONE, &factor[0]},
      {"ConcreteFactor", DEF_FLOAT, DEF_CLAMP_NONE, &factor[1]},
      {"HardSoilFactor", DEF_FLOAT, DEF_CLAMP_NONE, &factor[2]},
      {"SteelFactor", DEF_FLOAT, DEF_CLAMP_NONE, &factor[3]},
      {"GlassFactor", DEF_FLOAT, DEF_CLAMP_NONE, &factor[4]},
      {"WoodFactor", DEF_FLOAT, DEF_CLAMP_NONE, &factor[5]},
      {"AluminiumFactor", DEF_FLOAT, DEF_CLAMP_NONE, &factor[7]},
  };
  ::ReadDefinitions({DUST_FACTOR_FILE, FACTOR_ENTRIES, 1, factorKeys, int(std::size(factorKeys))});
}

// The capacity goes only to the base class; the ring has DUST_PUFFS slots whatever is asked for.
bool cDust::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  BindLodVariables(lod);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialogs();
  return true;
}

void cDust::Done() {
  cEffectFamily::Done();
  CloseSetupDialogs();
  if (live) ReleaseBuffers();
}

void cDust::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render) return;
  records = new sDustPuff[DUST_PUFFS];
  LinkEmitters(puffs, records, sizeof(sDustPuff), DUST_PUFFS, true);
  pending = 0;
  LoadParticleMaterial(render, DUST_TEXTURE, material);
  // The puff texture is a soft disc: each puff is the octagon about it.
  if (auto* v = static_cast<sDustVertex*>(CreateDiscArrays(render, arrays, DUST_FORMAT, DUST_PUFFS))) {
    for (int p = 0; p < DUST_PUFFS; ++p) {
      // The seeds are drawn once per slot and are the same at each corner; with different ones the
      // corners of a puff would drift apart.
      sDustVertex puff{};
      puff.u1 = SignedSeed();
      puff.u2 = UnitSeed();
      puff.u3 = SignedSeed();
      puff.u4 = UnitSeed();
      puff.u5 = UnitSeed();
      puff.u6 = UnitSeed();
      puff.u7 = SignedSeed();
      for (int c = 0; c < DISC_CORNERS; ++c) {
        sDustVertex& out = v[DISC_CORNERS * p + c];
        out = puff;
        out.corner[0] = DISC_OUTLINE[c][0];
        out.corner[1] = DISC_OUTLINE[c][1];
      }
    }
    UnlockQuadVertices(render, arrays);
  }
  vertexShader = render->LoadVertexShader(DUST_FORMAT, DUST_SHADER);
  FillRandomTable(randomTable, DUST_RANDOM_TABLE);
  live = 1;
}

void cDust::ReleaseBuffers() {
  ReleaseQuadArrays(arrays, &material, 1);
  delete[] records;
  records = nullptr;
  puffs = sEmitterList();
  // Pending puffs refer to records that are gone now, and WritePending must not look for them
  // after the buffers are made again.
  pending = 0;
  live = 0;
}

void cDust::ApplySettings() {
  if (EffectsProbe) EffectsProbe("Dust.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

// Sets the game time that Raise pays out in this frame. A second call in the same frame would find
// no time passed and set the step to 0, and it would also break the run of frame numbers by which
// Raise knows a continuing source.
void cDust::StartFrame() {
  const float now = EffectsNow();
  const float step = now - clockNow;
  // The first frame, a clock set back (a new level) or a frame of no game time owes nothing.
  clockStep = clockFrame < 0 || !(step > 0.0f) ? 0.0f : std::min(step, DUST_LONGEST_STEP);
  // Set to the full time even when the step was cut to DUST_LONGEST_STEP, so the rest of a long
  // pause is dropped and not made up in later frames.
  clockNow = now;
  ++clockFrame;
}

void cDust::Raise(sDustSource& source, int kind, u32 material, cVector position, float intensity) {
  if (EffectsProbe) EffectsProbe("Dust.Raise", kind);
  if (!live || kind < 0 || kind >= DUST_KINDS) return;
  // A source that raised dust in the frame before has moved from where it was then; one that starts now, not.
  const cVector from = source.frame >= 0 && source.frame == clockFrame - 1 ? source.last : position;
  // Stored before the test of the step, so a source keeps its place and its run of frames through
  // a frame of no game time.
  source.last = position;
  source.frame = clockFrame;
  if (!(clockStep > 0.0f)) return;
  int level = 0;
  // DUST_HK_SMOKE keeps level 0, the full rate, at any distance and quality.
  if (kind != DUST_HK_SMOKE)
    level = std::clamp(EffectQuality(lod.quality) + LodBandNear(lod, ZoomedCameraDistance(lod, position)), 0,
                       DUST_LEVELS - 1);
  // Each level halves the rate: level 2 gives a quarter of the puffs.
  const float rate = DUST_PUFFS_PER_SECOND / float(1 << level);
  // A share left out of range (a source held across a change of rules) starts afresh.
  const float owedBefore = source.owed >= -DUE_SLACK && source.owed < 1.0f ? source.owed : 0.0f;
  // At a rate of 30 with 0.5 owed, a step of 0.05 brings 2.0: one puff falls due 0.0167 into the
  // step, the other at 0.05, and nothing is left over.
  float owed = owedBefore + rate * clockStep;
  // The n-th puff falls due (n - owedBefore) / rate into the frame's step.
  for (int n = 1; owed >= 1.0f - DUE_SLACK; ++n, owed -= 1.0f) {
    // Because of DUE_SLACK the last puff may fall due just after the step's end; the clamp brings
    // it back to the end.
    const float into = std::clamp((float(n) - owedBefore) / rate, 0.0f, clockStep);
    const float t = into / clockStep;
    // Place and start time are taken at the same point of the step, so a fast source leaves an
    // even trail instead of a clump at its latest position.
    Start(kind, material, from + (position - from) * t, intensity, clockNow - (clockStep - into));
  }
  // May be slightly below zero after a puff let through by DUE_SLACK, which is why the check above
  // accepts down to -DUE_SLACK.
  source.owed = owed;
}

void cDust::Spawn(int kind, u32 material, cVector position, float intensity) {
  if (EffectsProbe) EffectsProbe("Dust.Spawn", kind);
  // The kind picks the definition values and the shader's register block: nothing past the seven.
  if (!live || kind < 0 || kind >= DUST_KINDS) return;
  Start(kind, material, position, intensity, EffectsNow());
}

// Records one puff but does not touch the vertex buffer; WritePending does that once for all puffs
// of the frame.
void cDust::Start(int kind, u32 flags, cVector position, float intensity, float start) {
  // A NaN intensity would make a puff that never expires and holds every younger one.
  if (!(intensity <= DUST_MAX_INTENSITY)) intensity = intensity != intensity ? 0.0f : DUST_MAX_INTENSITY;
  // The low 16 bits hold the material counted from 1, with 0 for none. Flags 0x10003 pass the
  // category test and are stored as material index 2.
  const u32 ground = flags & 0xFFFF;
  if (!(flags & FACE_CATEGORIES) || ground == 0 || ground > DUST_MATERIALS) return;
  auto* puff = static_cast<sDustPuff*>(TakeEmitter(puffs));
  if (!puff) return;
  puff->position = position;
  puff->start = start;
  puff->intensity = intensity;
  // Weak puffs end sooner: intensity 0.5 with a lifespan of 4 lives for 2.
  puff->life = intensity * lifespan[kind];
  puff->kind = kind;
  puff->material = s32(ground) - 1;
  newestPendingSlot = puff->slot;
  // Stops at the ring's size, because beyond that the new puffs have overwritten the oldest
  // pending ones.
  if (pending < DUST_PUFFS) ++pending;
}

void cDust::WritePending() {
  cRender* render = EffectsRender();
  if (!pending || !render || !arrays.vertices) return;
  // The pending puffs hold the slots from the newest one upward.
  const sSlotRuns runs =
      RingRange(newestPendingSlot, (newestPendingSlot + pending - 1) % DUST_PUFFS, DUST_PUFFS);
  pending = 0;
  for (int r = 0; r < runs.count; ++r) {
    // A range that passes the end of the ring comes as two runs. With the newest in the last slot
    // but one and four pending, these are the last two slots and slots 0 and 1.
    const int a = runs.first[r], b = runs.last[r];
    void* data = nullptr;
    render->LockVertexArray(arrays.vertices, &data, DISC_CORNERS * a, DISC_CORNERS * (b - a + 1));
    auto* v = static_cast<sDustVertex*>(data);
    if (!v) continue;
    for (int slot = a; slot <= b; ++slot) {
      const sDustPuff& puff = *PuffAt(slot);
      for (int c = 0; c < DISC_CORNERS; ++c) {
        // The lock starts at the run's first slot, so the index counts from a and not from the
        // start of the buffer.
        sDustVertex& out = v[DISC_CORNERS * (slot - a) + c];
        out.position[0] = puff.position.x;
        out.position[1] = puff.position.y;
        out.position[2] = puff.position.z;
        out.up[0] = 0.0f;
        out.up[1] = 1.0f;
        out.up[2] = 0.0f;
        out.start = puff.start;
        // Kind 4 gives 24, which counted from c24 is the block starting at c48.
        out.kindRegister = float(DUST_KIND_REGISTERS * puff.kind);
        out.intensity = puff.intensity;
        out.material = float(puff.material);
      }
    }
    UnlockQuadVertices(render, arrays);
  }
}

// Lays out the constants in the order the shader's registers expect, so nothing here can move
// alone. The kind blocks fill c24 to c65, six registers for each of the seven kinds, and the two
// fade registers follow at c66 and c67.
void cDust::FillRegisters(cRender* render, float now) {
  float (*c)[4] = constants;
  ViewProjectionConstants(render, c[0]);
  const cVector eye = render->GetCameraPos();
  StoreRegister(c, 4, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(c, 5, 0.0f, 1.0f, 0.0f, now);
  StoreRegister(c, 6, 0.0f, 0.0f, 1.0f, 0.99f);
  StoreSeriesRegisters(c, 7);
  StoreRegister(c, 10, factor[0], factor[1], factor[2], factor[3]);
  // The third value is material index 6, which has no factor of its own and stays at full
  // strength.
  StoreRegister(c, 11, factor[4], factor[5], 1.0f, factor[7]);
  StoreRegister(c, 12, 0.0f, 1.0f, 2.0f, 3.0f);
  StoreRegister(c, 13, 4.0f, 5.0f, 6.0f, 7.0f);
  // The table may fill c14 to c23 only, ten registers or 40 floats; the first kind block follows
  // directly.
  std::memcpy(c[14], randomTable, sizeof randomTable);
  for (int k = 0; k < DUST_KINDS; ++k) {
    const int r = DUST_FIRST_KIND_REGISTER + DUST_KIND_REGISTERS * k;
    StoreRegister(c, r, rotation[k], particleSize[k], particleSizeVariation[k], particleSizeScale[k]);
    StoreRegister(c, r + 1, -0.5f * deceleration[k], 1.0f / deceleration[k], lifespan[k], 1.0f / lifespan[k]);
    StoreRegister(c, r + 2, velocity[k], dispersion[k], 10.0f, 0.1f);
    // With an opacity time of 0.75 the second and third values are 0.25 and 4.
    StoreRegister(c, r + 3, opacity[k], 1.0f - opacityTime[k], 1.0f / (1.0f - opacityTime[k]),
                  float(opacityType[k]));
    StoreRegister(c, r + 4, colour[0][k], colour[1][k], colour[2][k], 0.0f);
    StoreRegister(c, r + 5, colourVariation[0][k], colourVariation[1][k], colourVariation[2][k], 0.0f);
  }
  StoreRegister(c, DUST_FIRST_KIND_REGISTER + DUST_KIND_REGISTERS * DUST_KINDS, DUST_FADE_START,
                1.0f / (DUST_FADE_END - DUST_FADE_START), DUST_FADE_END, DUST_FAINTEST);
  StoreRegister(c, DUST_FIRST_KIND_REGISTER + DUST_KIND_REGISTERS * DUST_KINDS + 1, DUST_FADE_LEAST, 0.0f, 0.0f, 0.0f);
}

void cDust::Draw() {
  if (EffectsProbe) EffectsProbe("Dust.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  // Comes before the early return below, so that pending puffs are written out even when none is
  // left to show.
  WritePending();
  // Works from the oldest puff and stops at the first one still alive. A puff of life 1 behind an
  // older one of life 4 therefore keeps its slot until the older one has gone.
  const sLiveSlots liveSlots = ExpireTail(puffs, [&](const sEmitter* record) {
    const auto* puff = static_cast<const sDustPuff*>(record);
    return now - puff->start > puff->life;
  });
  if (liveSlots.count == 0) return;
  FillRegisters(render, now);
  BindQuadArrays(render, vertexShader, arrays);
  // Sent once for all runs: the values of every kind are in it, and each vertex picks its block
  // through kindRegister.
  render->SetVertexShaderConstant(0, constants, DUST_REGISTERS);
  const sSlotRuns runs = LiveRuns(liveSlots, DUST_PUFFS, true);
  for (int r = 0; r < runs.count; ++r) {
    ShowDiscRun(render, &material, arrays, runs.first[r], runs.last[r]);
  }
  render->EndCustomShaderDraw();
}

void cDust::Warm() {
  if (live)
    WarmFamily(EffectsRender(), vertexShader, arrays.vertices, arrays.indices, arrays.firstVertex, arrays.firstIndex,
               &material, 1);
}
