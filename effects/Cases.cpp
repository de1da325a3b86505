/*
 * Keeps a pool of emitters, each with a ring of cases in one shared vertex buffer. Spawn finds or
 * takes the emitter for a shooter and row, then writes one quad into its ring; Draw drops emitters
 * whose newest case has outlived its lifespan and shows the others. The shooter table and each
 * emitter's tableIndex point at each other, and both sides have to change together. Init reads the
 * definitions before it creates buffers, because the materials are loaded by the texture names
 * read there.
 */
#include "effects/Cases.h"

#include <cmath>

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "kernel/Random.h"
#include "kernel/Variables.h"

namespace {

constexpr u32 CASES_FORMAT = 35;  // position, normal and two pairs of texture coordinates
constexpr const char* CASES_FILE = "Particles/Cases.dat";
constexpr const char* CASES_SHADER = "Shaders\\Case.vso";
constexpr int SLOT_VERTICES = 4 * CASES_RING;
// A slot's 320 vertices stay within sixteen-bit indices.
constexpr int CASES_MAX_POOL = 65536 / SLOT_VERTICES;
constexpr int CASES_MAX_SHOOTERS = 4096;
// Half of 9.81, the factor in the fall of half g t squared: 4.905 after one second, 19.62 after
// two.
constexpr float HALF_GRAVITY = 4.905f;

// Must match CASES_FORMAT byte for byte: the velocity travels as the normal, the corner as the
// first texture pair, birth and unused as the second. 12 + 12 + 8 + 8 = 40 bytes.
struct sCaseVertex {
  float position[3];
  float velocity[3];
  float corner[2];
  float birth;
  float unused;
};
static_assert(sizeof(sCaseVertex) == 40);

constexpr float CORNERS[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};

// Indexed by weapon code. A null marks a code that throws out no cases, which is what Ejects
// tests, so a new weapon needs its name at its own code.
constexpr const char* ENTRIES[CASES_WEAPONS] = {
    nullptr,  nullptr, "Weapon_M4", "Weapon_M82a1", "Weapon_G3", "Weapon_M249", "Weapon_M134",
    nullptr,  nullptr, "Weapon_M60", nullptr,       nullptr,     nullptr,       "Weapon_M2",
    "Weapon_DesertEagle"};

// u turned about a unit axis by the angle: u + sin(angle) (axis x p) + (cos(angle) - 1) p, p = u off the axis.
cVector Turn(const cVector& u, const cVector& axis, float angle) {
  // p is the part of u at right angles to the axis; the part along the axis is not changed by the
  // turn. At 90 degrees the sine is 1 and the cosine 0, so p is taken away and axis x p put in its
  // place.
  const cVector p = u - axis * axis.Dotproduct(u);
  return u + (axis % p) * std::sin(angle) + p * (std::cos(angle) - 1.0f);
}

// An angle in radians between -dispersion and +dispersion: a draw of 0 gives +dispersion, a draw
// of 32767 gives -dispersion.
float Spread(float dispersion) { return (1.0f - float(CrtRand()) * 2.0f / 32767.0f) * dispersion; }

}  // namespace

const char* const CasesDefinitionFile = CASES_FILE;
const char* const* const CasesEntries = ENTRIES;

cCases::~cCases() {
  delete[] records;
  delete[] shooterTable;
}

bool cCases::Ejects(int weaponCode) {
  return weaponCode >= 0 && weaponCode < CASES_WEAPONS && ENTRIES[weaponCode] != nullptr;
}

// Fills the arrays that are indexed by weapon code. The values Draw divides by, lifespan,
// animation time, rows and columns, are the ones given a clamp. The leading :: is needed because
// the member's name hides the free function.
void cCases::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"Texture", DEF_TEXTURE, DEF_CLAMP_NONE, texture},
      {"ParticleSize", DEF_FLOAT, DEF_CLAMP_NONE, particleSize},
      {"InitialVelocity", DEF_FLOAT, DEF_CLAMP_NONE, initialVelocity},
      {"Dispersion", DEF_FLOAT, DEF_CLAMP_NONE, dispersion},
      {"Lifespan", DEF_FLOAT, DEF_CLAMP_ZERO, lifespan},
      {"AnimationTime", DEF_FLOAT, DEF_CLAMP_ZERO, animationTime},
      {"AnimationRowNumber", DEF_INT, DEF_CLAMP_COUNT, animationRows},
      {"AnimationColumnNumber", DEF_INT, DEF_CLAMP_COUNT, animationColumns},
  };
  for (auto& name : texture) name[0] = 0;
  ::ReadDefinitions({CASES_FILE, ENTRIES, CASES_WEAPONS, keys, int(std::size(keys))});
}

bool cCases::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  // 65536 / 320 gives at most 204 emitters, so a capacity of 300 becomes 204 and a negative one
  // becomes 0, with which CreateBuffers makes nothing.
  poolSize = capacity < 0 ? 0 : capacity > CASES_MAX_POOL ? CASES_MAX_POOL : capacity;
  shooters = second < 0 ? 0 : second > CASES_MAX_SHOOTERS ? CASES_MAX_SHOOTERS : second;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cCases::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (live) ReleaseBuffers();
}

void cCases::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render || poolSize <= 0) return;
  records = new sCasesEmitter[size_t(poolSize)];
  LinkEmitters(emitters, records, sizeof(sCasesEmitter), poolSize, false);
  // One pointer per shooter and row, plus a spare so that the array has an element even with no
  // shooters. The () sets them to null, which Spawn takes as "no emitter yet".
  shooterTable = new sCasesEmitter*[size_t(CASES_ROWS * shooters) + 1]();
  if (auto* v = static_cast<sCaseVertex*>(CreateQuadArrays(render, arrays, CASES_FORMAT, poolSize * CASES_RING))) {
    // The corners are written only here. Spawn fills in position, velocity and birth and leaves
    // the corners as they are.
    for (int i = 0; i < poolSize * SLOT_VERTICES; ++i)
      v[i] = {{0, 0, 0}, {0, 0, 0}, {CORNERS[i % 4][0], CORNERS[i % 4][1]}, 0.0f, 0.0f};
    UnlockQuadVertices(render, arrays);
  }
  vertexShader = render->LoadVertexShader(CASES_FORMAT, CASES_SHADER);
  for (int w = 0; w < CASES_WEAPONS; ++w) LoadParticleMaterial(render, texture[w], materials[w]);
  live = 1;
}

void cCases::ReleaseBuffers() {
  ReleaseQuadArrays(arrays, materials, CASES_WEAPONS);
  delete[] records;
  records = nullptr;
  delete[] shooterTable;
  shooterTable = nullptr;
  // The list links into the records just freed, so it is emptied with them.
  emitters = sEmitterList();
  live = 0;
}

void cCases::ApplySettings() {
  if (EffectsProbe) EffectsProbe("Cases.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

const sCasesEmitter* cCases::EmitterOf(int shooter, int row) const {
  if (!shooterTable || shooter < 0 || shooter >= shooters || row < 0 || row >= CASES_ROWS) return nullptr;
  return shooterTable[shooter + shooters * row];
}

// Scatters the direction about two axes: a is level and at right angles to it, b at right angles
// to both. For direction (0, 0, 1) and speed 3, v is (0, 0, 3), a points along x and b along y.
// The direction's length scales the speed.
cVector cCases::EjectionVelocity(int w, const cVector& direction, const cVector& shooterVelocity) const {
  cVector v = direction * initialVelocity[w];
  const cVector a = NormaliseDirection(cVector(v.z, 0.0f, -v.x));
  const cVector b = NormaliseDirection(v % a);
  // Two statements keep the order of the draws fixed; as arguments of one expression they could be
  // evaluated in either order.
  const float first = Spread(dispersion[w]);
  const float second = Spread(dispersion[w]);
  v = Turn(v, a, -first);
  v = Turn(v, b, -second);
  // Added after the turns, so the shooter's own motion is not scattered.
  return v + shooterVelocity;
}

void cCases::Spawn(int shooter, int weaponCode, int row, const float pos[3], const float dir[3], const float vel[3]) {
  if (EffectsProbe) EffectsProbe("Cases.Spawn", shooter);
  if (!live || !Ejects(weaponCode) || !pos || !dir || !vel) return;
  // The shooter and row index the table: nothing outside it.
  if (shooter < 0 || shooter >= shooters || row < 0 || row >= CASES_ROWS) return;
  cRender* render = EffectsRender();
  if (!render) return;
  // Rows follow one another in the table: with 32 shooters, shooter 5 in row 1 has index 5 + 32 =
  // 37.
  const int index = shooter + shooters * row;
  const float now = EffectsNow();
  sCasesEmitter* e = shooterTable[index];
  if (!e || e->weapon != weaponCode) {
    // On a change of weapon the old emitter is only detached, so its cases fly on under their own
    // weapon's values until Draw expires them.
    if (e) e->tableIndex = -1;
    e = static_cast<sCasesEmitter*>(TakeEmitter(emitters));
    if (!e) return;
    // The emitter taken may still belong to another shooter. Its old table entry has to go first,
    // or two shooters would write into one ring.
    if (e->tableIndex >= 0) shooterTable[e->tableIndex] = nullptr;
    e->start = now;
    e->lastCase = 0.0f;
    e->weapon = weaponCode;
    e->nextPlace = CASES_RING - 1;
    e->tableIndex = index;
    shooterTable[index] = e;
  }
  const cVector velocity =
      EjectionVelocity(weaponCode, cVector(dir[0], dir[1], dir[2]), cVector(vel[0], vel[1], vel[2]));
  void* data = nullptr;
  // Locks just the one quad: slot 2, place 79 starts at vertex 2 * 320 + 4 * 79 = 956.
  render->LockVertexArray(arrays.vertices, &data, e->slot * SLOT_VERTICES + 4 * e->nextPlace, 4);
  if (auto* v = static_cast<sCaseVertex*>(data)) {
    for (int i = 0; i < 4; ++i) {
      v[i].position[0] = pos[0];
      v[i].position[1] = pos[1];
      v[i].position[2] = pos[2];
      v[i].velocity[0] = velocity.x;
      v[i].velocity[1] = velocity.y;
      v[i].velocity[2] = velocity.z;
      v[i].birth = now;
    }
    UnlockQuadVertices(render, arrays);
  }
  e->lastCase = now;
  // Places run 79, 78, ... 0 and then 79 again, so the 81st case overwrites the first.
  e->nextPlace = e->nextPlace == 0 ? CASES_RING - 1 : e->nextPlace - 1;
}

void cCases::Draw() {
  if (EffectsProbe) EffectsProbe("Cases.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render) return;
  const float now = EffectsNow();
  float viewProjection[4][4];
  ViewProjectionConstants(render, viewProjection[0]);
  const cVector eye = render->GetCameraPos();
  BindQuadArrays(render, vertexShader, arrays);
  ExpireEachWhere(
      emitters,
      [&](sEmitter* record) {
        auto* e = static_cast<sCasesEmitter*>(record);
        // The newest case decides, since the others in the ring are older. With a lifespan of 2
        // and a last case at 10, the emitter stays through 12.
        if (now - e->lastCase <= lifespan[e->weapon]) return false;
        // Without this Spawn would find the expired emitter through the table and write into a
        // slot that is no longer drawn.
        if (e->tableIndex >= 0) shooterTable[e->tableIndex] = nullptr;
        e->tableIndex = -1;
        return true;
      },
      [&](sEmitter* record) {
        const auto& e = *static_cast<sCasesEmitter*>(record);
        const int w = e.weapon;
        const float rows = float(animationRows[w]), columns = float(animationColumns[w]);
        float c[5][4];
        StoreRegister(c, 0, now, e.start, 1.0f / lifespan[w], 0.0f);
        StoreRegister(c, 1, eye.x, eye.y, eye.z, 0.0f);
        StoreRegister(c, 2, 0.0f, 1.0f, 0.0f, 0.0f);
        StoreRegister(c, 3, particleSize[w], HALF_GRAVITY, 0.0f, 0.0f);
        // The frame count and the size of one atlas cell: 4 rows and 8 columns give 32 frames,
        // each 0.25 high and 0.125 wide.
        StoreRegister(c, 4, 1.0f / animationTime[w], rows * columns, 1.0f / rows, 1.0f / columns);
        render->SetVertexShaderConstant(0, viewProjection, 4);
        for (int r = 0; r < 5; ++r) render->SetVertexShaderConstant(4 + r, c[r], 1);
        ShowRun(render, &materials[w], arrays, CASES_RING, e.slot, e.slot);
      });
  render->EndCustomShaderDraw();
}

void cCases::Warm() {
  if (live)
    WarmFamily(EffectsRender(), vertexShader, arrays.vertices, arrays.indices, arrays.firstVertex, arrays.firstIndex,
               materials, CASES_WEAPONS);
}
