/*
 * Draws smoke trails behind vehicles, each emitter owning a ring of 100 particles in a shared
 * vertex array. Update computes which particles were born since the last call and writes the
 * vehicle's position into just those ring places; the shader animates them from there. The vehicle
 * table maps a vehicle to its active emitter, while an emitter whose vehicle is -1 is detached and
 * fades out. Update detaches on a change of type or detail level, Stop on request, and Draw
 * expires detached emitters once their last particles have aged. All this needs the buffers
 * CreateBuffers makes, as `live` records.
 */
#include "effects/CarSmoke.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "kernel/Variables.h"

namespace {

constexpr u32 CARSMOKE_FORMAT = 131;  // position, normal and four pairs of texture coordinates
constexpr const char* CARSMOKE_FILE = "Particles/CarSmoke.dat";
constexpr const char* CARSMOKE_TEXTURE = "Textures\\Particles\\smoke01.tga";
constexpr const char* CARSMOKE_SHADER = "Shaders\\CarSmoke.vso";
constexpr int SLOT_VERTICES = 4 * CARSMOKE_RING;
// A slot's 400 vertices stay within sixteen-bit indices.
constexpr int CARSMOKE_MAX_POOL = 65536 / SLOT_VERTICES;
// Birth counts beyond this are wrapped alike; it keeps the double-to-integer step defined.
constexpr double MAX_BIRTHS = 1e15;

// Fourteen floats in the order of the declared format. After creation WritePlaces changes position
// alone; the seeds, corner and place stay with the ring place and serve each particle born there
// in turn.
struct sCarSmokeVertex {
  float position[3];
  float seed012[3];  // r0, r1, r2
  float seed34[2];
  float seed56[2];
  float corner[2];
  float seed7;
  float place;  // the particle's place in the ring
};
static_assert(sizeof(sCarSmokeVertex) == 56);

constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

constexpr const char* ENTRIES[CARSMOKE_TYPES] = {
    "CarSmoke_Small_1",  "CarSmoke_Small_2",  "CarSmoke_Small_3", "CarSmoke_Medium_1", "CarSmoke_Medium_2",
    "CarSmoke_Medium_3", "CarSmoke_Big_1",    "CarSmoke_Big_2",   "CarSmoke_Big_3"};

// A birth count bounded, made whole and brought into the ring's 0..99.
int RingPlace(double births, bool up) {
  // The negated test also catches NaN, which becomes 0; a lifespan of 0 at the very start gives 0
  // / 0, for example. Infinities end at the bounds.
  if (!(births > -MAX_BIRTHS)) births = births != births ? 0.0 : -MAX_BIRTHS;
  if (births > MAX_BIRTHS) births = MAX_BIRTHS;
  const long long whole = (long long)(up ? std::ceil(births) : std::floor(births));
  const long long place = whole % CARSMOKE_RING;
  // The remainder keeps the sign of the dividend, so a count of -1 gives -1 and is moved to place
  // 99.
  return int(place < 0 ? place + CARSMOKE_RING : place);
}

}  // namespace

const char* const CarSmokeDefinitionFile = CARSMOKE_FILE;
const char* const* const CarSmokeEntries = ENTRIES;

cCarSmoke::~cCarSmoke() {
  delete[] records;
  delete[] vehicleTable;
  delete[] randomTable;
}

void cCarSmoke::ReadDefinitions() {
  // The colour arrays run by component first and type second: colour[0][t] is the red of type t.
  const sDefinitionKey keys[] = {
      {"ParticleSize", DEF_FLOAT, DEF_CLAMP_NONE, particleSize},
      {"ParticleSizeVariation", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeVariation},
      {"ParticleSizeScale", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeScale},
      {"Lifespan", DEF_FLOAT, DEF_CLAMP_ZERO, lifespan},
      {"Velocity", DEF_FLOAT, DEF_CLAMP_NONE, velocity},
      {"Dispersion", DEF_FLOAT, DEF_CLAMP_NONE, dispersion},
      {"ParticleNumber", DEF_INT, DEF_CLAMP_COUNT_LIMITED, particleNumber},
      {"Rotation", DEF_FLOAT, DEF_CLAMP_NONE, rotation},
      {"RotationScale", DEF_FLOAT, DEF_CLAMP_NONE, rotationScale},
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, opacity},
      {"OpacityTime", DEF_FLOAT, DEF_CLAMP_FRACTION, opacityTime},
      {"OpacityType", DEF_INT_AS_FLOAT, DEF_CLAMP_NONE, opacityType},
      {"Red", DEF_FLOAT, DEF_CLAMP_NONE, colour[0]},
      {"Green", DEF_FLOAT, DEF_CLAMP_NONE, colour[1]},
      {"Blue", DEF_FLOAT, DEF_CLAMP_NONE, colour[2]},
      {"RedVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[0]},
      {"GreenVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[1]},
      {"BlueVariation", DEF_FLOAT, DEF_CLAMP_NONE, colourVariation[2]},
  };
  ::ReadDefinitions({CARSMOKE_FILE, ENTRIES, CARSMOKE_TYPES, keys, int(std::size(keys))});
}

// Definitions and variables are ready before the buffers and the dialog that use them. A capacity
// outside 0 to 163 is clamped, and it also limits the vehicle numbers Update accepts.
bool cCarSmoke::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  poolSize = capacity < 0 ? 0 : capacity > CARSMOKE_MAX_POOL ? CARSMOKE_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  BindLodVariables(lod);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cCarSmoke::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (live) ReleaseBuffers();
}

void cCarSmoke::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render || poolSize <= 0) return;
  records = new sCarSmokeEmitter[size_t(poolSize)];
  LinkEmitters(emitters, records, sizeof(sCarSmokeEmitter), poolSize, false);
  // Indexed by vehicle number and zeroed here, since a null entry means the vehicle has no
  // emitter.
  vehicleTable = new sCarSmokeEmitter*[size_t(poolSize)]();
  LoadParticleMaterial(render, CARSMOKE_TEXTURE, material);
  if (auto* v = static_cast<sCarSmokeVertex*>(
          CreateQuadArrays(render, arrays, CARSMOKE_FORMAT, poolSize * CARSMOKE_RING))) {
    for (int k = 0; k < poolSize; ++k)
      for (int i = 0; i < CARSMOKE_RING; ++i) {
        sCarSmokeVertex particle{};
        particle.seed012[0] = SignedSeed();
        particle.seed012[1] = UnitSeed();
        particle.seed012[2] = UnitSeed();
        particle.seed34[0] = SignedSeed();
        particle.seed34[1] = UnitSeed();
        particle.seed56[0] = UnitSeed();
        particle.seed56[1] = UnitSeed();
        particle.seed7 = SignedSeed();
        particle.place = float(i);
        for (int c = 0; c < 4; ++c) {
          // Slot 2, place 5, corner 1 is vertex 2 * 400 + 20 + 1 = 821; WritePlaces relies on the
          // same layout.
          sCarSmokeVertex& out = v[size_t(k) * SLOT_VERTICES + size_t(4 * i + c)];
          out = particle;
          out.corner[0] = CORNERS[c][0];
          out.corner[1] = CORNERS[c][1];
        }
      }
    UnlockQuadVertices(render, arrays);
  }
  vertexShader = render->LoadVertexShader(CARSMOKE_FORMAT, CARSMOKE_SHADER);
  randomTable = new float[CARSMOKE_RANDOM_TABLE];
  FillRandomTable(randomTable, CARSMOKE_RANDOM_TABLE);
  live = 1;
}

void cCarSmoke::ReleaseBuffers() {
  ReleaseQuadArrays(arrays, &material, 1);
  delete[] records;
  records = nullptr;
  delete[] vehicleTable;
  vehicleTable = nullptr;
  delete[] randomTable;
  randomTable = nullptr;
  emitters = sEmitterList();
  live = 0;
}

void cCarSmoke::ApplySettings() {
  if (EffectsProbe) EffectsProbe("CarSmoke.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

// Particles born from the emitter's start to `time`, fractions included. With 40 particles, level
// 1 and a lifespan of 2, 20 are born per lifespan, so 3.5 seconds give 35. The level divides as a
// double, so small numbers are not cut to 0.
double cCarSmoke::Births(const sCarSmokeEmitter& e, float time) const {
  return (double(time) - double(e.start)) * double(particleNumber[e.type]) / double(1 << e.level) /
         double(lifespan[e.type]);
}

sSlotRuns cCarSmoke::NewbornPlaces(const sCarSmokeEmitter& e, float from, float to) const {
  // Particle n is born when the count reaches n, so the range runs from the rounded-up old count
  // to the rounded-down new one. 12.3 to 15.8 gives places 13 to 15; 12.3 to 12.8 gives 13 and 12,
  // the empty case; 98.4 to 101.2 gives 99 and 1, a range across the ring's end.
  const int h = RingPlace(Births(e, from), true), g = RingPlace(Births(e, to), false);
  if (h == (g + 1) % CARSMOKE_RING) return sSlotRuns();  // none born since
  return RingRange(h, g, CARSMOKE_RING);
}

void cCarSmoke::WritePlaces(int slot, int first, int last, const cVector& position) {
  cRender* render = EffectsRender();
  if (!render || !arrays.vertices) return;
  void* data = nullptr;
  // Offset and size count vertices: places 5 to 7 of slot 2 lock 12 vertices from 820. The span
  // must not wrap, so WriteNewborn passes one run at a time.
  render->LockVertexArray(arrays.vertices, &data, slot * SLOT_VERTICES + 4 * first, 4 * (last - first + 1));
  auto* v = static_cast<sCarSmokeVertex*>(data);
  if (!v) return;
  for (int i = 0; i < 4 * (last - first + 1); ++i) {
    v[i].position[0] = position.x;
    v[i].position[1] = position.y;
    v[i].position[2] = position.z;
  }
  UnlockQuadVertices(render, arrays);
}

// Reads lastUpdate as the start of the interval, so callers advance it afterwards; advancing it
// first would leave no interval to fill. All particles of one call get the same position.
void cCarSmoke::WriteNewborn(sCarSmokeEmitter& e, const cVector& position, float now) {
  const sSlotRuns places = NewbornPlaces(e, e.lastUpdate, now);
  for (int r = 0; r < places.count; ++r) WritePlaces(e.slot, places.first[r], places.last[r], position);
}

void cCarSmoke::Update(int vehicle, int type, const float pos[3]) {
  if (EffectsProbe) EffectsProbe("CarSmoke.Update", vehicle);
  // The vehicle indexes the table and the type the definitions: nothing outside them.
  if (!live || vehicle < 0 || vehicle >= poolSize || type < 0 || type >= CARSMOKE_TYPES || !pos) return;
  const cVector position(pos[0], pos[1], pos[2]);
  const float now = EffectsNow();
  const int level = EffectQuality(lod.quality) + LodBand(lod, ZoomedCameraDistance(lod, position));
  sCarSmokeEmitter* e = vehicleTable[vehicle];
  if (e) {
    // The old emitter is brought up to date even if it is about to be detached, so its trail
    // reaches the present position. A new level needs a new emitter: Births applies one rate from
    // the start, and 35 births at level 1 would turn into 17.5 at level 2, which shifts the ring
    // places.
    WriteNewborn(*e, position, now);
    e->lastUpdate = now;
    e->lastPosition = position;
    e->direction = cVector(0, 1, 0);
    if (e->type == type && e->level == level) return;
    e->vehicle = -1;  // left to fade out
  }
  e = static_cast<sCarSmokeEmitter*>(TakeEmitter(emitters));
  if (!e) return;
  // A record taken from the list may still belong to a vehicle. Its table entry is cleared before
  // the vehicle field is overwritten, or two vehicles would feed one emitter.
  if (e->vehicle >= 0) vehicleTable[e->vehicle] = nullptr;
  e->start = e->lastUpdate = now;
  e->lastPosition = position;
  e->direction = cVector(0, 1, 0);
  e->level = level;
  e->vehicle = vehicle;
  e->type = type;
  vehicleTable[vehicle] = e;
  // The birth count is 0 at the start, so particle 0 exists at once and needs its position.
  WritePlaces(e->slot, 0, 0, position);
}

void cCarSmoke::Stop(int vehicle) {
  if (EffectsProbe) EffectsProbe("CarSmoke.Stop", vehicle);
  if (!live || vehicle < 0 || vehicle >= poolSize || !vehicleTable[vehicle]) return;
  sCarSmokeEmitter& e = *vehicleTable[vehicle];
  const float now = EffectsNow();
  // No position comes with the call, so the births since the last update are placed where the
  // vehicle was last seen.
  WriteNewborn(e, e.lastPosition, now);
  e.lastUpdate = now;
  e.vehicle = -1;
  vehicleTable[vehicle] = nullptr;
}

void cCarSmoke::Draw() {
  if (EffectsProbe) EffectsProbe("CarSmoke.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  float (*c)[4] = constants;
  ViewProjectionConstants(render, c[0]);
  const cVector eye = render->GetCameraPos();
  StoreRegister(c, 4, eye.x, eye.y, eye.z, 0.0f);
  StoreRegister(c, 5, 0.0f, 1.0f, 0.0f, 0.0f);
  StoreSeriesRegisters(c, 6);
  std::memcpy(c[9], randomTable, CARSMOKE_RANDOM_TABLE * sizeof(float));

  BindQuadArrays(render, vertexShader, arrays);
  ExpireEachWhere(
      emitters,
      [&](sEmitter* record) {
        const auto* e = static_cast<sCarSmokeEmitter*>(record);
        // An emitter that still has a vehicle is kept however old it is; a detached one lasts one
        // lifespan past its last update, the time its youngest particle needs.
        return e->vehicle < 0 && now - e->lastUpdate > lifespan[e->type];
      },
      [&](sEmitter* record) {
        const auto& e = *static_cast<sCarSmokeEmitter*>(record);
        const int t = e.type;
        // An active emitter is shown as of its last update, because later births have no position
        // in the ring yet. A detached one runs on with the clock, while register 25 keeps the time
        // of its last update.
        const float time = e.vehicle < 0 ? now : e.lastUpdate;
        const float r = float(particleNumber[t]) / float(1 << e.level), life = lifespan[t];
        StoreRegister(c, 19, particleSize[t], particleSizeVariation[t], particleSizeScale[t], 0.0f);
        StoreRegister(c, 20, rotation[t], rotationScale[t], life, 1.0f / life);
        // With 40 particles, level 1 and a lifespan of 2, r is 20: births 0.1 seconds apart, a
        // full ring in 10 seconds, and the inverse of that, 0.1.
        StoreRegister(c, 21, life / r, 100.0f * life / r, r / (100.0f * life), 0.0f);
        StoreRegister(c, 22, velocity[t], dispersion[t], 10.0f, 0.1f);
        StoreRegister(c, 23, opacity[t], 1.0f - opacityTime[t], 1.0f / (1.0f - opacityTime[t]), opacityType[t]);
        StoreRegister(c, 24, colour[0][t], colour[1][t], colour[2][t], 0.0f);
        StoreRegister(c, 25, colourVariation[0][t], colourVariation[1][t], colourVariation[2][t],
                      e.lastUpdate - e.start);
        StoreRegister(c, 26, e.direction.x, e.direction.y, e.direction.z, time - e.start);
        StoreRegister(c, 27, 0.0f, 0.0f, 1.0f, 0.0f);
        // The constants are uploaded anew for each emitter, as type, level and times may differ;
        // each gets its own draw of one slot.
        render->SetVertexShaderConstant(0, c, CARSMOKE_REGISTERS);
        ShowRun(render, &material, arrays, CARSMOKE_RING, e.slot, e.slot);
      });
  render->EndCustomShaderDraw();
}

void cCarSmoke::Warm() {
  if (live)
    WarmFamily(EffectsRender(), vertexShader, arrays.vertices, arrays.indices, arrays.firstVertex, arrays.firstIndex,
               &material, 1);
}
