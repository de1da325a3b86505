// What every particle effect family shares, as plain routines each family calls: the emitter lists of its pools,
// the reading of its definition file, the live configuration variables, the level of detail, the pseudo-random seeds
// and the renderer state around a family's vertex-shader draws.
#pragma once
#include <cstddef>

#include "Graphics_Engine/ShaderData.h"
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

// The static arrays of a family's quads: four vertices and six sixteen-bit indices a quad.
struct sQuadArrays {
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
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
// Takes an active record out of the active list and puts it at the head of the free list.
void FreeEmitter(sEmitterList& list, sEmitter* e);
// Takes an active record out of the active list and puts it after `freeTail`, the last free record (null: the free
// list is empty), which it becomes.
void AppendFree(sEmitterList& list, sEmitter*& freeTail, sEmitter* e);
// The last record of the chain from `head`; null for an empty chain.
sEmitter* LastEmitter(sEmitter* head);

// The live slots after a run-drawn expiry: oldest and newest, or count 0.
struct sLiveSlots {
  int count = 0;
  int oldest = -1;
  int newest = -1;
};
// Walks from the oldest; every record older than `life` goes to the end of the free list.
sLiveSlots ExpireRun(sEmitterList& list, float now, float life);
// Walks from the newest; a record `expired` answers true for goes to the head of the free list, a live one is
// handed to `draw`.
template <class Expired, class Draw>
void ExpireEachWhere(sEmitterList& list, const Expired& expired, const Draw& draw) {
  for (sEmitter* e = list.active; e;) {
    sEmitter* const next = e->next;
    if (expired(e)) FreeEmitter(list, e);
    else draw(e);
    e = next;
  }
}
// Walks from the newest; an expired record goes to the head of the free list, a live one is handed to `draw`.
template <class Draw>
void ExpireEach(sEmitterList& list, float now, float life, const Draw& draw) {
  ExpireEachWhere(list, [&](const sEmitter* e) { return now - e->start > life; }, draw);
}

// The live slots as runs [first, last], the older run first: one run, or two when they wrap past the last slot.
struct sSlotRuns {
  int count = 0;
  int first[2] = {}, last[2] = {};
};
sSlotRuns LiveRuns(const sLiveSlots& live, int poolSize, bool downward);
// Walks from the oldest while `expired` answers true, each such record to the end of the free list; stops at the
// first that lives, so an older long-lived record keeps the younger ones behind it. The live slots afterwards.
template <class Expired>
sLiveSlots ExpireTail(sEmitterList& list, const Expired& expired) {
  sLiveSlots live;
  sEmitter* tail = LastEmitter(list.active);
  if (!tail) return live;
  sEmitter* freeTail = LastEmitter(list.free);
  while (tail && expired(tail)) {
    sEmitter* const newer = tail->previous;
    AppendFree(list, freeTail, tail);
    tail = newer;
  }
  if (!tail) return live;
  live.oldest = tail->slot;
  live.newest = list.active->slot;
  for (const sEmitter* e = list.active; e; e = e->next) ++live.count;
  return live;
}
// The places first..last of a ring of `size`, upward, wrapping past size - 1 to 0: one run, or two.
sSlotRuns RingRange(int first, int last, int size);

// The draw arguments of the slots a to b with q quads a slot.
struct sRunDraw {
  int firstIndex, triangles, lowestVertex, vertices;
};
sRunDraw RunDraw(int indexStart, int quadsPerSlot, int a, int b);
// Draws the slots a to b of a family's quads as a triangle list with its material.
void ShowRun(cRender* render, const cShaderData* material, const sQuadArrays& arrays, int quadsPerSlot, int a, int b);
// Six indices a quad: (v, v+1, v+2) and (v, v+2, v+3).
void WriteQuadIndices(u16* out, int quads);

// A round sprite (a texture that is clear outside the disc inscribed in it) drawn as the octagon about that disc
// rather than the square: the square's corners are a fifth of its area and shade nothing visible. The outline is
// in the square's corner units (-1 to 1), clockwise as the quad's corners, a fan from its first corner; its sides lie
// a bilinear texel's reach of a 64-texel texture outside the disc, so filtering adds nothing beyond them.
constexpr int DISC_CORNERS = 8;
constexpr int DISC_TRIANGLES = DISC_CORNERS - 2;
extern const float DISC_OUTLINE[DISC_CORNERS][2];
// The fan's indices for `discs` discs of DISC_CORNERS vertices each.
void WriteDiscIndices(u16* out, int discs);
// As CreateQuadArrays, with DISC_CORNERS vertices and the fan's indices a disc.
void* CreateDiscArrays(cRender* render, sQuadArrays& arrays, u32 format, int discs);
// Draws the discs a to b with its material.
void ShowDiscRun(cRender* render, const cShaderData* material, const sQuadArrays& arrays, int a, int b);

// ---- the static arrays of a family's quads
// Creates both arrays with the quad indices written and locks the whole vertex array for the caller to fill; null
// when it could not be locked. UnlockQuadVertices ends the fill.
void* CreateQuadArrays(cRender* render, sQuadArrays& arrays, u32 format, int quads);
// The same for arrays a family keeps in members of its own.
void* CreateFamilyArrays(cRender* render, cVBuffer*& vertices, cIBuffer*& indices, int& firstVertex, int& firstIndex,
                         u32 format, int quads);
void UnlockQuadVertices(cRender* render, sQuadArrays& arrays);
// Deletes the arrays and lets the materials' textures go, everything zeroed.
void ReleaseQuadArrays(sQuadArrays& arrays, cShaderData* materials, int materialCount);
// The family's vertex shader on, with its arrays bound.
void BindQuadArrays(cRender* render, u32 vertexShader, const sQuadArrays& arrays);
// For a renderer warming its draw states (cRender::WarmDraws): the family's first triangle drawn once with each of
// `materialCount` materials, its vertex shader on (0: the fixed pipeline) and its arrays bound, as its draws in play
// meet them. Nothing without arrays.
void WarmFamily(cRender* render, u32 vertexShader, cVBuffer* vertices, cIBuffer* indices, int firstVertex,
                int firstIndex, const cShaderData* materials, int materialCount);
// Deletes both arrays and lets the textures of `materialCount` materials go; all left empty.
void ReleaseFamilyArrays(cVBuffer*& vertices, cIBuffer*& indices, cShaderData* materials, int materialCount);
// Lets the materials' textures go, every material zeroed.
void ReleaseMaterials(cShaderData* materials, int materialCount);
// Locks the index array whole, writes the indices of `quads` quads and unlocks it; the first index of the lock.
int FillQuadIndexArray(cRender* render, cIBuffer* indices, int quads);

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
// Whether a family keeps its buffers: "Graphics.Effects" 1, on a program that has a screen (a headless server
// shows no effects, whatever its settings say).
bool EffectsShown(const s32* effects);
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
// "Camera.FovMUL" times the straight distance to a given eye (the renderer's camera).
float ZoomedDistance(const sLodVariables& v, const cVector& p, const cVector& eye);
// "Camera.FovMUL" times the depth along the renderer's view direction.
float ZoomedViewDepth(const sLodVariables& v, const cRender* render, const cVector& p);

// Seeds from the run-time generator: r x 2 / 32767 - 1 and r / 32767; table values r / 32767 - 1.
float SignedSeed();
float UnitSeed();
void FillRandomTable(float* table, int count);

// Zero when shorter than 1e-10, else of length 1.
cVector NormaliseDirection(const float d[3]);
cVector NormaliseDirection(const cVector& d);

// ---- constant registers and materials
// Register r of a block of constant registers set to (x, y, z, w).
inline void StoreRegister(float (*registers)[4], int r, float x, float y, float z, float w) {
  registers[r][0] = x;
  registers[r][1] = y;
  registers[r][2] = z;
  registers[r][3] = w;
}
// Three registers from `first`: (pi, 0.5, 2 pi, 1 / 2 pi), then the cosine and the sine series with which a shader
// turns half an angle brought into -pi/2..pi/2 into its cosine and sine.
void StoreSeriesRegisters(float (*registers)[4], int first);
// A MATERIAL_PARTICLE_ALPHA material with the named texture; an empty name leaves the material zeroed.
void LoadParticleMaterial(cRender* render, const char* name, cShaderData& material);
