/*
 * Keeps a pool of blasts and draws the live ones from a vertex buffer that is filled once with
 * random seeds. Init reads the definitions and sizes the pool before CreateBuffers builds the
 * records, vertices, random table and register staging, all of which Spawn and Draw need and check
 * for through the live flag. Spawn only stamps a record with a place and a start time. Draw
 * expires old records, then uploads the shared registers together with one register per blast, as
 * many blasts at a time as the constant registers hold.
 */
#include "effects/EMPExplosion.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "kernel/Variables.h"

namespace {

constexpr u32 EMP_FORMAT = 259;  // position, normal and five pairs of texture coordinates
constexpr const char* EMP_FILE = "Particles/EMPExplosion.dat";
constexpr const char* EMP_TEXTURE = "Textures\\Particles\\villam.tga";
constexpr const char* EMP_SHADER = "Shaders\\EMPExplosion.vso";
constexpr int EMP_POINTS = EMP_SEGMENTS + 1;
// Ten beams of seven quads make 70 quads, or 280 vertices, a slot; 65536 / 280 gives a pool of at
// most 234 slots, which use 65520 vertices.
constexpr int SLOT_QUADS = EMP_BEAMS * EMP_SEGMENTS;
// A slot's 280 vertices stay within sixteen-bit indices.
constexpr int EMP_MAX_POOL = 65536 / (4 * SLOT_QUADS);

// The layout has to match EMP_FORMAT float for float: three for the position, three for the normal
// and ten for the five coordinate pairs, 16 floats or 64 bytes. previousSeed and unused together
// fill the last two pairs.
struct sEMPVertex {
  float beamSeed[3];   // b0, b1, b2
  float pointSeed[3];  // p0, p1, p2 of its point
  float corner[2];
  float point[2];        // (point index, p3)
  float beamAndSlot[2];  // (beam, slot)
  float previousSeed[3];  // p0, p1, p2 of the point before; zero for the first
  float unused;
};
static_assert(sizeof(sEMPVertex) == 64);

// The first two vertices of a segment lie at its first point, the last two at the next.
constexpr float CORNERS[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

constexpr const char* ENTRIES[1] = {"EMPExplosion"};

}  // namespace

const char* const EMPExplosionDefinitionFile = EMP_FILE;

cEMPExplosion::~cEMPExplosion() {
  delete[] records;
  delete[] randomTable;
  delete[] staging;
}

// The values go straight into the members, so a second call overwrites what the setup dialog
// changed. The leading :: on the call below is needed because this method hides the free function
// of the same name.
void cEMPExplosion::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"BoundingSphereRadius", DEF_FLOAT, DEF_CLAMP_NONE, &boundingSphereRadius},
      {"BeamCylinderRadius", DEF_FLOAT, DEF_CLAMP_NONE, &beamCylinderRadius},
      {"BeamCylinderSegmentNumber", DEF_INT, DEF_CLAMP_COUNT, &beamCylinderSegmentNumber},
      {"BeamSizeStart", DEF_FLOAT, DEF_CLAMP_NONE, &beamSizeStart},
      {"BeamSizeStop", DEF_FLOAT, DEF_CLAMP_NONE, &beamSizeStop},
      {"BeamSizeVar", DEF_FLOAT, DEF_CLAMP_NONE, &beamSizeVar},
      {"BeamNumber", DEF_INT, DEF_CLAMP_COUNT, &beamNumber},
      {"BeamLifespan", DEF_FLOAT, DEF_CLAMP_ZERO, &beamLifespan},
      {"EmitterLifespan", DEF_FLOAT, DEF_CLAMP_NONE, &emitterLifespan},
      {"SphereOrigoPosition", DEF_FLOAT, DEF_CLAMP_NONE, &sphereOrigoPosition},
      {"ExpansionSpeed", DEF_FLOAT, DEF_CLAMP_NONE, &expansionSpeed},
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, &opacity},
  };
  ::ReadDefinitions({EMP_FILE, ENTRIES, 1, keys, int(std::size(keys))});
}

// The pool is clamped here, so a request for 500 gives 234 slots while GetCapacity still returns
// 500. The definitions are read before the dialog opens on them, and the pool size is set before
// CreateBuffers, which does nothing for an empty pool.
bool cEMPExplosion::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  poolSize = capacity < 0 ? 0 : capacity > EMP_MAX_POOL ? EMP_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cEMPExplosion::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (live) ReleaseBuffers();
}

void cEMPExplosion::CreateBuffers() {
  cRender* render = EffectsRender();
  // A second call while live must stop here, or the arrays already held would be lost.
  if (live || !render || poolSize <= 0) return;
  records = new sEMPBlast[size_t(poolSize)];
  LinkEmitters(blasts, records, sizeof(sEMPBlast), poolSize, true);
  LoadParticleMaterial(render, EMP_TEXTURE, material);
  if (auto* v = static_cast<sEMPVertex*>(CreateQuadArrays(render, arrays, EMP_FORMAT, poolSize * SLOT_QUADS))) {
    for (int slot = 0; slot < poolSize; ++slot)
      for (int beam = 0; beam < EMP_BEAMS; ++beam) {
        // Drawn once per beam and copied to all 28 of its vertices, so the whole beam shares them.
        const float beamSeed[3] = {UnitSeed(), UnitSeed(), UnitSeed()};
        // Seeds belong to the eight points, not to the quads: the end of one segment and the start
        // of the next read the same row, which keeps the beam joined.
        float points[EMP_POINTS][4];
        for (auto& p : points)
          for (float& seed : p) seed = UnitSeed();
        for (int segment = 0; segment < EMP_SEGMENTS; ++segment)
          for (int c = 0; c < 4; ++c) {
            // Corners 0 and 1 take the segment's own point, 2 and 3 the following one: segment 2
            // runs from point 2 to point 3.
            const int k = segment + (c < 2 ? 0 : 1);
            // Slot 1, beam 2, segment 3 is quad 70 + 14 + 3 = 87, so its corner 1 is vertex 349.
            sEMPVertex& out = v[size_t(slot * SLOT_QUADS + beam * EMP_SEGMENTS + segment) * 4 + size_t(c)];
            out = sEMPVertex{};
            std::memcpy(out.beamSeed, beamSeed, sizeof beamSeed);
            std::memcpy(out.pointSeed, points[k], 3 * sizeof(float));
            out.corner[0] = CORNERS[c][0];
            out.corner[1] = CORNERS[c][1];
            out.point[0] = float(k);
            out.point[1] = points[k][3];
            out.beamAndSlot[0] = float(beam);
            out.beamAndSlot[1] = float(slot);
            if (k > 0) std::memcpy(out.previousSeed, points[k - 1], 3 * sizeof(float));
          }
      }
    UnlockQuadVertices(render, arrays);
  }
  vertexShader = render->LoadVertexShader(EMP_FORMAT, EMP_SHADER);
  randomTable = new float[EMP_RANDOM_TABLE];
  FillRandomTable(randomTable, EMP_RANDOM_TABLE);
  registerCount = ConstantRegisterCount(render);
  // Zeroed, and at least one row long even when the register count is reported as zero; Draw then
  // finds no room for a blast and leaves.
  staging = new float[size_t(registerCount > 0 ? registerCount : 1)][4]();
  live = 1;
}

// The list is reset along with the records because it links into them. The freed pointers are set
// to null so that the destructor's deletes do nothing afterwards.
void cEMPExplosion::ReleaseBuffers() {
  ReleaseQuadArrays(arrays, &material, 1);
  delete[] records;
  records = nullptr;
  blasts = sEmitterList();
  delete[] randomTable;
  randomTable = nullptr;
  delete[] staging;
  staging = nullptr;
  registerCount = 0;
  live = 0;
}

void cEMPExplosion::ApplySettings() {
  if (EffectsProbe) EffectsProbe("EMPExplosion.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

// When the pool has no emitter to give, the blast is dropped and heightOut stays untouched, so the
// caller should set it beforehand.
void cEMPExplosion::Spawn(float x, float y, float z, float* heightOut) {
  if (EffectsProbe) EffectsProbe("EMPExplosion.Spawn", 0);
  if (!live) return;
  auto* blast = static_cast<sEMPBlast*>(TakeEmitter(blasts));
  if (!blast) return;
  blast->start = EffectsNow();
  blast->position = cVector(x, y, z);
  if (heightOut) *heightOut = sphereOrigoPosition;
}

float cEMPExplosion::LifeFraction() const {
  return emitterLifespan < beamLifespan ? emitterLifespan / beamLifespan : 1.0f;
}

// Fills rows 0 to 51, so staging must have at least that many; Draw makes sure of it first. Row
// 7's last value is left for Draw to set per batch.
void cEMPExplosion::FillSharedRegisters(cRender* render) {
  float (*c)[4] = staging;
  ViewProjectionConstants(render, c[0]);
  const cVector eye = render->GetCameraPos();
  const float beams = float(beamNumber), life = beamLifespan;
  StoreRegister(c, 4, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(c, 5, 0.0f, 1.0f, 0.0f, 0.0f);
  StoreRegister(c, 6, 0.0f, 0.0f, 1.0f, 0.99f);
  StoreRegister(c, 7, boundingSphereRadius, beamCylinderRadius, 1.0f / float(beamCylinderSegmentNumber), 0.0f);
  StoreRegister(c, 8, beamSizeStart, beamSizeStop, beamSizeVar, beams);
  // With a beam life of 2 s, an emitter life of 0.5 s and 10 beams, LifeFraction is 0.25 and the
  // first value is 0.05 s. Neither the beam count nor the life may be zero here.
  StoreRegister(c, 9, LifeFraction() * life / beams, 10.0f * life / beams, beams / (10.0f * life), 1.0f / life);
  StoreRegister(c, 10, life, emitterLifespan, 40.0f, 0.025f);
  StoreRegister(c, 11, 1.0f / std::sqrt(3.0f), 0.25f, expansionSpeed, opacity);
  // 160 floats fill 40 registers, 12 to 51, ending just before EMP_FIRST_BLAST_REGISTER. A change
  // to the table's size must move that constant too.
  std::memcpy(c[12], randomTable, EMP_RANDOM_TABLE * sizeof(float));
}

void cEMPExplosion::Draw() {
  if (EffectsProbe) EffectsProbe("EMPExplosion.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  const sLiveSlots liveSlots = ExpireRun(blasts, now, emitterLifespan + beamLifespan);
  // The registers left after the shared ones: 96 in all would allow 44 blasts a draw, and a run of
  // 100 slots would go out as 44, 44 and 12.
  const int batch = registerCount - EMP_FIRST_BLAST_REGISTER;
  if (liveSlots.count == 0 || batch < 1) return;
  FillSharedRegisters(render);
  BindQuadArrays(render, vertexShader, arrays);
  const sSlotRuns runs = LiveRuns(liveSlots, poolSize, true);
  for (int r = 0; r < runs.count; ++r)
    for (int s = runs.first[r]; s <= runs.last[r]; s += batch) {
      const int count = runs.last[r] - s + 1 < batch ? runs.last[r] - s + 1 : batch;
      for (int j = 0; j < count; ++j) {
        // Slots run downward: record i holds slot pool size - 1 - i.
        const sEMPBlast& blast = records[poolSize - 1 - (s + j)];
        // The height is added here rather than in Spawn, so a change in the dialog also moves
        // blasts already running. The last value is the blast's age, not its start time.
        StoreRegister(staging, EMP_FIRST_BLAST_REGISTER + j, blast.position.x,
                      blast.position.y + sphereOrigoPosition, blast.position.z, now - blast.start);
      }
      // Vertices carry their slot in the whole pool, while the blast registers begin again at 52
      // for each batch; the batch's first slot relates the two.
      staging[7][3] = float(s);
      render->SetVertexShaderConstant(0, staging, EMP_FIRST_BLAST_REGISTER + count);
      ShowRun(render, &material, arrays, SLOT_QUADS, s, s + count - 1);
    }
  render->EndCustomShaderDraw();
}

void cEMPExplosion::Warm() {
  if (live)
    WarmFamily(EffectsRender(), vertexShader, arrays.vertices, arrays.indices, arrays.firstVertex, arrays.firstIndex,
               &material, 1);
}
