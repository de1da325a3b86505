// What every particle effect family shares, as plain routines each family calls: the emitter lists of its pools,
// the reading of its definition file, the live configuration variables, the level of detail, the pseudo-random seeds
// and the renderer state around a family's vertex-shader draws.
#pragma once
#include <cstddef>

#include "kernel/Types.h"
#include "kernel/Vector.h"

class cRender;
class cShaderData;
class cVBuffer;
class cIBuffer;

// The head of every emitter record; a family's record adds its payload.
struct sEmitter {
  sEmitter* previous = nullptr;
  sEmitter* next = nullptr;
  float start = 0.0f;  // seconds of simulated time
  int slot = 0;        // the vertices or constant registers that belong to the record
};

// One pool: the free list and the active list (newest at the head, oldest at the tail).
struct sEmitterList {
  sEmitter* free = nullptr;
  sEmitter* active = nullptr;
};

constexpr u32 PARTICLE_INDEX_16BIT = 4096;
constexpr int PARTICLE_TRIANGLE_LIST = 1;
constexpr int PARTICLE_MAX_REGISTERS = 96;
constexpr int PARTICLE_TEXTURE_NAME = 256;

// Links `count` records of `stride` bytes into the free list in record order; slots upward (record i: i) or
// downward (record i: count - 1 - i). The active list is empty.
void LinkEmitters(sEmitterList& list, void* records, size_t stride, int count, bool downward);
// The free head, else the oldest active record, moved to the head of the active list; null for an empty pool.
sEmitter* TakeEmitter(sEmitterList& list);

// The live slots after a run-drawn expiry: oldest and newest, or count 0.
struct sLiveSlots {
  int count = 0;
  int oldest = -1;
  int newest = -1;
};
// Walks from the oldest; every record older than `life` goes to the end of the free list.
sLiveSlots ExpireRun(sEmitterList& list, float now, float life);
// Walks from the newest; an expired record goes to the head of the free list, a live one is handed to `draw`.
template <class Draw>
void ExpireEach(sEmitterList& list, float now, float life, const Draw& draw) {
  for (sEmitter* e = list.active; e;) {
    sEmitter* const next = e->next;
    if (now - e->start > life) {
      if (e->previous) e->previous->next = e->next;
      else list.active = e->next;
      if (e->next) e->next->previous = e->previous;
      e->previous = nullptr;
      e->next = list.free;
      if (list.free) list.free->previous = e;
      list.free = e;
    } else {
      draw(e);
    }
    e = next;
  }
}

// The live slots as runs [first, last], the older run first: one run, or two when they wrap past the last slot.
struct sSlotRuns {
  int count = 0;
  int first[2] = {}, last[2] = {};
};
sSlotRuns LiveRuns(const sLiveSlots& live, int poolSize, bool downward);

// The draw arguments of the slots a to b with q quads a slot.
struct sRunDraw {
  int firstIndex, triangles, lowestVertex, vertices;
};
sRunDraw RunDraw(int indexStart, int quadsPerSlot, int a, int b);
// Six indices a quad: (v, v+1, v+2) and (v, v+2, v+3).
void WriteQuadIndices(u16* out, int quads);

// ---- definition files
enum eDefinitionKind : u8 { DEF_FLOAT, DEF_INT, DEF_INT_AS_FLOAT, DEF_TEXTURE };
enum eDefinitionClamp : u8 {
  DEF_CLAMP_NONE,
  DEF_CLAMP_ZERO,          // exactly 0 becomes 0.01
  DEF_CLAMP_FRACTION,      // 1 or more becomes 0.99
  DEF_CLAMP_COUNT,         // 0 becomes 1
  DEF_CLAMP_COUNT_LIMITED,  // 0 becomes 1; above 100 (unsigned) becomes 100
  DEF_CLAMP_ZERO_TENTH      // exactly 0 becomes 0.1
};
struct sDefinitionKey {
  const char* name;
  eDefinitionKind kind;
  eDefinitionClamp clamp;
  void* values;  // one element per entry: float, s32 or char[PARTICLE_TEXTURE_NAME]
  bool (*accepts)(int entry) = nullptr;  // null: every entry knows the key
};
struct sDefinitionFile {
  const char* name;
  const char* const* entries;  // by entry index; null for an entry without a name
  int entryCount;
  const sDefinitionKey* keys;
  int keyCount;
  void (*entryRead)(void* family, int entry) = nullptr;  // after each entry's "}"
  void* family = nullptr;
};
// False when the file cannot be opened (every value stays as it was).
bool ReadDefinitions(const sDefinitionFile& file);
// Decimal text in the "C" locale up to the first other character; no number, or one not finite as a float, is 0.
float DefinitionFloat(const char* text);
// A decimal integer clamped to the 32-bit range.
s32 DefinitionInt(const char* text);

// ---- configuration and state
inline float VarValue(const float* p) { return p ? *p : 0.0f; }
inline int VarValue(const s32* p) { return p ? *p : 0; }
// "Graphics.EffectQuality" clamped into 0..3.
int EffectQuality(const s32* quality);
// What "Graphics.Effects" asks of buffers that are live or not.
enum eEffectsAction { EFFECTS_KEEP, EFFECTS_BUILD, EFFECTS_RELEASE };
eEffectsAction FollowEffects(const s32* effects, bool live);
// A family's ApplySettings: its buffers built or released as "Graphics.Effects" asks.
template <class Family>
void ApplyEffectsSetting(Family& family, const s32* effects, bool live) {
  const eEffectsAction action = FollowEffects(effects, live);
  if (action == EFFECTS_BUILD) family.CreateBuffers();
  if (action == EFFECTS_RELEASE) family.ReleaseBuffers();
}

// The renderer the families draw with ("System.Render").
cRender* EffectsRender();
// Simulated time in seconds.
float EffectsNow();

// c0-c3: the transposed view x projection.
void ViewProjectionConstants(const cRender* render, float out[16]);
// The device's vertex-shader registers, at most 96.
int ConstantRegisterCount(const cRender* render);

// Level of detail: the band of a zoomed distance by "Effects.LodLevel1".."3".
struct sLodVariables {
  const s32* quality = nullptr;
  const s32* level[3] = {};
  const s32* nearLevel[3] = {};  // "Effects.LodLevel1N".."3N"
  const float* fovMul = nullptr;
  const float* camera[3] = {};
};
void BindLodVariables(sLodVariables& v);
int LodBand(const sLodVariables& v, float zoomedDistance);
// The ladder that divides the nearest band further ("Effects.LodLevel1N".."3N").
int LodBandNear(const sLodVariables& v, float zoomedDistance);
// "Camera.FovMUL" times the straight distance to the published camera.
float ZoomedCameraDistance(const sLodVariables& v, const cVector& p);
// "Camera.FovMUL" times the depth along the renderer's view direction.
float ZoomedViewDepth(const sLodVariables& v, const cRender* render, const cVector& p);

// Seeds from the run-time generator: r x 2 / 32767 - 1 and r / 32767; table values r / 32767 - 1.
float SignedSeed();
float UnitSeed();
void FillRandomTable(float* table, int count);

// Zero when shorter than 1e-10, else of length 1.
cVector NormaliseDirection(const float d[3]);
cVector NormaliseDirection(const cVector& d);

// ---- weapon slots: the tables of the muzzle flash, the tracers and the muzzle light have one entry a slot
constexpr int WEAPON_SLOTS = 23;
// The definition-file entry of each slot ("Particles/MuzzleFire.dat").
extern const char* const WEAPON_SLOT_ENTRIES[WEAPON_SLOTS];
// Codes 0-19 are slots 0-19; 101, 102 and 110 slots 20-22; any other code has no slot (-1).
int WeaponSlotOfCode(int code);

// ---- a family's arrays and registers
// Deletes both arrays and releases the material's texture when a material is given; all left empty.
void ReleaseFamilyArrays(cVBuffer*& vertices, cIBuffer*& indices, cShaderData* material);
// Locks the index array whole, writes the indices of `quads` quads and unlocks it; the first index of the lock.
int FillQuadIndexArray(cRender* render, cIBuffer* indices, int quads);
inline void SetRegister(float* r, float x, float y, float z, float w) {
  r[0] = x;
  r[1] = y;
  r[2] = z;
  r[3] = w;
}
