/*
 * Shared groundwork of the particle effect families: emitter pools, quad and disc buffers,
 * definition files, detail levels and small numeric helpers. A pool is a pair of linked lists,
 * free and active, over one array of records; emitters enter the active list at its head, and
 * ExpireRun walks it from the tail. As long as slots are taken and returned in ring order, the
 * live ones form one run or two, which LiveRuns turns into ranges for drawing. The functions that
 * create buffers return locked vertex memory, which the caller fills and unlocks before drawing.
 */
#include "effects/ParticleFamily.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/ShaderData.h"
#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Random.h"
#include "kernel/ServerRole.h"
#include "kernel/Variables.h"
#include "world/Quality.h"

namespace {

constexpr int DEFINITION_TOKEN_BUFFER = 2048;

// For members of the active list only: an emitter without a predecessor is taken to be that list's
// head.
void Unlink(sEmitterList& list, sEmitter* e) {
  if (e->previous) e->previous->next = e->next;
  else list.active = e->next;
  if (e->next) e->next->previous = e->previous;
  e->previous = e->next = nullptr;
}

void PushActive(sEmitterList& list, sEmitter* e) {
  e->previous = nullptr;
  e->next = list.active;
  if (list.active) list.active->previous = e;
  list.active = e;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// stride is the size of the full record, as families derive larger types from sEmitter; the
// sEmitter part must be at the record's start. Slots follow the free list's order: four records
// get 0, 1, 2, 3, or 3, 2, 1, 0 when downward.
void LinkEmitters(sEmitterList& list, void* records, size_t stride, int count, bool downward) {
  list.free = list.active = nullptr;
  if (!records || count <= 0) return;
  auto* bytes = static_cast<unsigned char*>(records);
  auto record = [&](int i) { return reinterpret_cast<sEmitter*>(bytes + size_t(i) * stride); };
  for (int i = 0; i < count; ++i) {
    sEmitter* e = record(i);
    e->previous = i > 0 ? record(i - 1) : nullptr;
    e->next = i + 1 < count ? record(i + 1) : nullptr;
    e->start = 0.0f;
    e->slot = downward ? count - 1 - i : i;
  }
  list.free = record(0);
}

// Prefers the free list and otherwise takes the active list's tail, the emitter that entered
// first. The result may thus still belong to someone, who must drop it, as cMuzzleFireLight::Spawn
// does with its slot table. start and slot are left as they were; null comes back only when both
// lists are empty.
sEmitter* TakeEmitter(sEmitterList& list) {
  sEmitter* e = list.free;
  if (e) {
    list.free = e->next;
    if (list.free) list.free->previous = nullptr;
  } else {
    e = LastEmitter(list.active);
    if (!e) return nullptr;
    Unlink(list, e);
  }
  PushActive(list, e);
  return e;
}

void FreeEmitter(sEmitterList& list, sEmitter* e) {
  if (!e) return;
  Unlink(list, e);
  e->next = list.free;
  if (list.free) list.free->previous = e;
  list.free = e;
}

// Appends at the tail so that slots are taken again in the order they expired. The caller keeps
// freeTail across calls, which spares a walk of the free list for each emitter; null means the
// list is empty.
void AppendFree(sEmitterList& list, sEmitter*& freeTail, sEmitter* e) {
  Unlink(list, e);
  e->previous = freeTail;
  if (freeTail) freeTail->next = e;
  else list.free = e;
  freeTail = e;
}

sEmitter* LastEmitter(sEmitter* head) {
  if (head)
    while (head->next) head = head->next;
  return head;
}

sLiveSlots ExpireRun(sEmitterList& list, float now, float life) {
  sLiveSlots live;
  sEmitter* const tail = LastEmitter(list.active);
  if (!tail) return live;
  sEmitter* freeTail = LastEmitter(list.free);
  for (sEmitter* e = tail; e;) {
    // Read before AppendFree rewrites the links.
    sEmitter* const newer = e->previous;
    if (now - e->start > life) {
      AppendFree(list, freeTail, e);
    } else {
      if (live.count++ == 0) live.oldest = e->slot;
      live.newest = e->slot;
    }
    e = newer;
  }
  return live;
}

// Relies on live slots being consecutive around the ring. In a pool of 8 filled upward, oldest 6
// and newest 1 give 6 to 7 and 0 to 1; filled downward, oldest 1 and newest 6 give 0 to 1 and 6 to
// 7. The older part comes first in both.
sSlotRuns LiveRuns(const sLiveSlots& live, int poolSize, bool downward) {
  sSlotRuns runs;
  if (live.count <= 0) return runs;
  const int low = downward ? live.newest : live.oldest, high = downward ? live.oldest : live.newest;
  if (low <= high) {
    runs.count = 1;
    runs.first[0] = low;
    runs.last[0] = high;
  } else if (downward) {  // the older emitters hold the low slots
    runs.count = 2;
    runs.first[0] = 0;
    runs.last[0] = live.oldest;
    runs.first[1] = live.newest;
    runs.last[1] = poolSize - 1;
  } else {
    runs.count = 2;
    runs.first[0] = live.oldest;
    runs.last[0] = poolSize - 1;
    runs.first[1] = 0;
    runs.last[1] = live.newest;
  }
  return runs;
}

sSlotRuns RingRange(int first, int last, int size) {
  sSlotRuns runs;
  if (size <= 0 || first < 0 || last < 0 || first >= size || last >= size) return runs;
  runs.first[0] = first;
  if (first <= last) {
    runs.count = 1;
    runs.last[0] = last;
  } else {
    runs.count = 2;
    runs.last[0] = size - 1;
    runs.first[1] = 0;
    runs.last[1] = last;
  }
  return runs;
}

// A quad has four vertices, six indices and two triangles. With indexStart 100, two quads a slot
// and slots 3 to 4: first index 136, 8 triangles, lowest vertex 24, 16 vertices.
sRunDraw RunDraw(int indexStart, int quadsPerSlot, int a, int b) {
  const int slots = b - a + 1;
  return {indexStart + 6 * quadsPerSlot * a, 2 * quadsPerSlot * slots, 4 * quadsPerSlot * a,
          4 * quadsPerSlot * slots};
}

void ShowRun(cRender* render, const cShaderData* material, const sQuadArrays& arrays, int quadsPerSlot, int a, int b) {
  const sRunDraw d = RunDraw(arrays.firstIndex, quadsPerSlot, a, b);
  render->ShowIndexedPrimitive(material, PARTICLE_TRIANGLE_LIST, d.firstIndex, d.triangles, d.lowestVertex,
                               d.vertices);
}

// Quad 1 gives 4, 5, 6 and 4, 6, 7. Indices are 16 bits wide, so 16384 quads are the most one
// array can address.
void WriteQuadIndices(u16* out, int quads) {
  if (!out) return;
  for (int q = 0; q < quads; ++q) {
    const u16 v = u16(4 * q);
    const u16 quad[6] = {v, u16(v + 1), u16(v + 2), v, u16(v + 2), u16(v + 3)};
    std::memcpy(out + 6 * q, quad, sizeof quad);
  }
}

namespace {
// The sides' distance from the centre: the disc's radius (1) and the diagonal of one texel of a 64-texel texture.
constexpr float DISC_APOTHEM = 1.05f;
// A diagonal side lies on x + y = 1.05 * 1.41421356, about 1.485, so it meets the edge x = 1 at a
// y of about 0.485.
constexpr float DISC_CUT = DISC_APOTHEM * 1.41421356f - 1.0f;  // where the sides meet the square's edges
}  // namespace

const float DISC_OUTLINE[DISC_CORNERS][2] = {{-1, -DISC_CUT}, {-1, DISC_CUT}, {-DISC_CUT, 1}, {DISC_CUT, 1},
                                             {1, DISC_CUT},   {1, -DISC_CUT}, {DISC_CUT, -1}, {-DISC_CUT, -1}};

void WriteDiscIndices(u16* out, int discs) {
  if (!out) return;
  for (int d = 0; d < discs; ++d) {
    const int v = DISC_CORNERS * d;
    for (int t = 0; t < DISC_TRIANGLES; ++t) {
      u16* tri = out + 3 * (DISC_TRIANGLES * d + t);
      tri[0] = u16(v);
      tri[1] = u16(v + t + 1);
      tri[2] = u16(v + t + 2);
    }
  }
}

// Returns the vertex memory still locked, or null when the lock gives none; the caller writes the
// corners and then calls UnlockQuadVertices.
void* CreateDiscArrays(cRender* render, sQuadArrays& arrays, u32 format, int discs) {
  const bool software = render->InSoftwareVPMode();
  arrays.vertices = render->CreateVertexArray(format, discs * DISC_CORNERS, false, software);
  arrays.indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, discs * 3 * DISC_TRIANGLES, false, software);
  void* indexData = nullptr;
  arrays.firstIndex = render->LockIndexArray(arrays.indices, &indexData);
  if (indexData) {
    WriteDiscIndices(static_cast<u16*>(indexData), discs);
    render->UnlockIndexArray(arrays.indices);
  }
  void* vertexData = nullptr;
  arrays.firstVertex = render->LockVertexArray(arrays.vertices, &vertexData);
  return vertexData;
}

void ShowDiscRun(cRender* render, const cShaderData* material, const sQuadArrays& arrays, int a, int b) {
  const int discs = b - a + 1;
  render->ShowIndexedPrimitive(material, PARTICLE_TRIANGLE_LIST, arrays.firstIndex + 3 * DISC_TRIANGLES * a,
                               DISC_TRIANGLES * discs, DISC_CORNERS * a, DISC_CORNERS * discs);
}

void* CreateQuadArrays(cRender* render, sQuadArrays& arrays, u32 format, int quads) {
  return CreateFamilyArrays(render, arrays.vertices, arrays.indices, arrays.firstVertex, arrays.firstIndex, format,
                            quads);
}

void* CreateFamilyArrays(cRender* render, cVBuffer*& vertices, cIBuffer*& indices, int& firstVertex, int& firstIndex,
                         u32 format, int quads) {
  const bool software = render->InSoftwareVPMode();
  vertices = render->CreateVertexArray(format, quads * 4, false, software);
  indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, quads * 6, false, software);
  firstIndex = FillQuadIndexArray(render, indices, quads);
  void* vertexData = nullptr;
  firstVertex = render->LockVertexArray(vertices, &vertexData);
  return vertexData;
}

void UnlockQuadVertices(cRender* render, sQuadArrays& arrays) { render->UnlockVertexArray(arrays.vertices); }

void ReleaseQuadArrays(sQuadArrays& arrays, cShaderData* materials, int materialCount) {
  ReleaseFamilyArrays(arrays.vertices, arrays.indices, materials, materialCount);
  arrays = sQuadArrays();
}

void BindQuadArrays(cRender* render, u32 vertexShader, const sQuadArrays& arrays) {
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexArray(arrays.vertices);
  render->SetIndexArray(arrays.indices, arrays.firstVertex);
}

// Draws one triangle with each usable material, so that the state is met before the real draws. A
// vertexShader of 0 turns shader use off, and then there is no custom draw to end.
void WarmFamily(cRender* render, u32 vertexShader, cVBuffer* vertices, cIBuffer* indices, int firstVertex,
                int firstIndex, const cShaderData* materials, int materialCount) {
  if (!render || !vertices || !indices) return;
  render->UseVertexShader(vertexShader != 0);
  if (vertexShader) render->SetVertexShader(vertexShader);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, firstVertex);
  for (int m = 0; m < materialCount; ++m)
    if (materials[m].type != MATERIAL_NOZ || materials[m].baseTexture)  // else an entry its file left out
      render->ShowIndexedPrimitive(&materials[m], PARTICLE_TRIANGLE_LIST, firstIndex, 1, 0, 3);
  if (vertexShader) render->EndCustomShaderDraw();
}

// Reads a number at the start of the text and ignores what follows it: "1.5x" gives 1.5, "-.5"
// gives -0.5. The sign is taken by hand because from_chars accepts no plus. Text without digits
// and values out of range give 0.
float DefinitionFloat(const char* text) {
  if (!text) return 0.0f;
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const begin = p;
  int digits = 0;
  for (; IsDigit(*p); ++p) ++digits;
  if (*p == '.')
    for (++p; IsDigit(*p); ++p) ++digits;
  if (digits == 0) return 0.0f;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '-' || *q == '+') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  double value = 0.0;
  if (std::from_chars(begin, p, value, std::chars_format::general).ec != std::errc()) return 0.0f;
  const float result = float(negative ? -value : value);
  return std::isfinite(result) ? result : 0.0f;
}

s32 DefinitionInt(const char* text) {
  if (!text) return 0;
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  // One above the largest s32, so the magnitude of INT32_MIN can still be reached. Holding the
  // value there keeps the 64-bit sum from overflowing however many digits come, and the result
  // saturates instead of wrapping.
  constexpr int64_t LIMIT = int64_t(INT32_MAX) + 1;
  for (; IsDigit(*p); ++p) value = value >= LIMIT ? LIMIT : value * 10 + (*p - '0');
  if (negative) return value >= LIMIT ? INT32_MIN : s32(-value);
  return value > INT32_MAX ? INT32_MAX : s32(value);
}

namespace {

bool IsKeyName(const sDefinitionFile& file, const char* token) {
  if (std::strcmp(token, "}") == 0) return true;
  for (int k = 0; k < file.keyCount; ++k)
    if (std::strcmp(token, file.keys[k].name) == 0) return true;
  return false;
}

void StoreNumber(const sDefinitionKey& key, int entry, const char* token) {
  if (key.kind == DEF_INT) {
    s32 value = DefinitionInt(token);
    if ((key.clamp == DEF_CLAMP_COUNT || key.clamp == DEF_CLAMP_COUNT_LIMITED) && value == 0) value = 1;
    // The unsigned comparison catches negatives too: -1 becomes 4294967295 and so 100.
    if (key.clamp == DEF_CLAMP_COUNT_LIMITED && u32(value) > 100u) value = 100;
    static_cast<s32*>(key.values)[entry] = value;
    return;
  }
  float value = key.kind == DEF_INT_AS_FLOAT ? float(DefinitionInt(token)) : DefinitionFloat(token);
  if (key.clamp == DEF_CLAMP_ZERO && value == 0.0f) value = 0.01f;
  if (key.clamp == DEF_CLAMP_ZERO_TENTH && value == 0.0f) value = 0.1f;
  if (key.clamp == DEF_CLAMP_FRACTION && value >= 1.0f) value = 0.99f;
  if (key.clamp == DEF_CLAMP_COUNT && value == 0.0f) value = 1.0f;
  static_cast<float*>(key.values)[entry] = value;
}

}  // namespace

// Searches for an entry name, then takes keys with their values up to the closing brace; the
// opening brace and unknown keys match nothing and are passed over. Keys the file leaves out keep
// the value their field already had, so defaults are set beforehand. Returns false only when the
// file can't be parsed.
bool ReadDefinitions(const sDefinitionFile& file) {
  cFileParser parser;
  parser.Init(DEFINITION_TOKEN_BUFFER);
  if (!parser.ParseFile(file.name)) return false;
  while (parser.GetToken(true)) {
    int entry = -1;
    for (int e = 0; e < file.entryCount && entry < 0; ++e)
      if (file.entries[e] && std::strcmp(parser.Token(), file.entries[e]) == 0) entry = e;
    if (entry < 0) continue;
    bool reuse = false;  // the token in hand is the next one to look at
    while (reuse || parser.GetToken(true)) {
      reuse = false;
      if (std::strcmp(parser.Token(), "}") == 0) break;
      for (int k = 0; k < file.keyCount && !reuse; ++k) {
        const sDefinitionKey& key = file.keys[k];
        if (std::strcmp(parser.Token(), key.name) != 0 || (key.accepts && !key.accepts(entry))) continue;
        if (!parser.GetToken(true)) break;
        if (key.kind != DEF_TEXTURE) {
          StoreNumber(key, entry, parser.Token());
          continue;
        }
        // values is a table of fixed-size names, one row for each entry. The row is emptied first,
        // so a missing or overlong name leaves no texture.
        char* name = static_cast<char(*)[PARTICLE_TEXTURE_NAME]>(key.values)[entry];
        name[0] = 0;
        // A key written without its name ends where the next key or the entry's end begins.
        if (IsKeyName(file, parser.Token())) {
          reuse = true;
        } else if (std::strlen(parser.Token()) >= size_t(PARTICLE_TEXTURE_NAME)) {
          logWrite("***\t%s: the texture name of '%s' is too long; the entry has no texture.", file.name,
                   file.entries[entry]);
        } else {
          std::strcpy(name, parser.Token());
        }
      }
      if (reuse && std::strcmp(parser.Token(), "}") == 0) break;
    }
    if (file.entryRead) file.entryRead(file.family, entry);
  }
  return true;
}

int EffectQuality(const s32* quality) { return ClampQuality(VarValue(quality)); }

bool EffectsShown(const s32* effects) { return !HeadlessProgram && VarValue(effects) == 1; }

// Only 1 builds and only 0 releases; any other setting leaves the buffers as they are. A headless
// program never builds, since EffectsShown is false there.
eEffectsAction FollowEffects(const s32* effects, bool live) {
  if (EffectsShown(effects) && !live) return EFFECTS_BUILD;
  if (VarValue(effects) == 0 && live) return EFFECTS_RELEASE;
  return EFFECTS_KEEP;
}

cRender* EffectsRender() { return static_cast<cRender*>(cVariables::GetPtr("System.Render")); }

// The nearest float to the milliseconds in seconds, so that whole steps of a rate stay exact.
float EffectsNow() { return float(double(cGameEngine::GetSimulatedTime()) * 0.001); }

void ViewProjectionConstants(const cRender* render, float out[16]) {
  cMatrix viewProjection, projection;
  render->GetViewMatrix(&viewProjection);
  render->GetProjectionMatrix(&projection);
  viewProjection.Concat(projection);
  // After the transpose each register holds the four factors of one output coordinate, so a single
  // dot product yields it.
  viewProjection.Transpose();
  std::memcpy(out, viewProjection.m, sizeof viewProjection.m);
}

int ConstantRegisterCount(const cRender* render) {
  const int count = render ? render->GetMaxVertexShaderConst() : 0;
  return count > PARTICLE_MAX_REGISTERS ? PARTICLE_MAX_REGISTERS : count < 0 ? 0 : count;
}

void BindLodVariables(sLodVariables& v) {
  static const char* const LEVELS[3] = {"Effects.LodLevel1", "Effects.LodLevel2", "Effects.LodLevel3"};
  static const char* const NEAR_LEVELS[3] = {"Effects.LodLevel1N", "Effects.LodLevel2N", "Effects.LodLevel3N"};
  static const char* const CAMERA[3] = {"CAMERA_X", "CAMERA_Y", "CAMERA_Z"};
  s32* p = nullptr;
  cVariables::GetIntPointer("Graphics.EffectQuality", &p);
  v.quality = p;
  for (int i = 0; i < 3; ++i) {
    cVariables::GetIntPointer(LEVELS[i], &p);
    v.level[i] = p;
    cVariables::GetIntPointer(NEAR_LEVELS[i], &p);
    v.nearLevel[i] = p;
    float* f = nullptr;
    cVariables::GetFloatPointer(CAMERA[i], &f);
    v.camera[i] = f;
  }
  float* f = nullptr;
  cVariables::GetFloatPointer("Camera.FovMUL", &f);
  v.fovMul = f;
}

// With levels 10, 20 and 30, a w of 15 gives band 1, 20 still gives band 1 and 31 gives band 3;
// the levels must rise for this to work.
int LodBand(const sLodVariables& v, float w) {
  for (int band = 0; band < 3; ++band)
    if (w <= float(VarValue(v.level[band]))) return band;
  return 3;
}

// Far limits are tested first, from the outermost in, and then the near ones. With far levels 10,
// 20, 30 and near levels 1, 2, 3, a w of 25 gives band 2, 5 gives 0 and 1.5 gives 2.
int LodBandNear(const sLodVariables& v, float w) {
  for (int band = 2; band >= 0; --band)
    if (w > float(VarValue(v.level[band]))) return band + 1;
  for (int band = 0; band < 3; ++band)
    if (w < float(VarValue(v.nearLevel[band]))) return band + 1;
  return 0;
}

float ZoomedCameraDistance(const sLodVariables& v, const cVector& p) {
  const cVector d(VarValue(v.camera[0]) - p.x, VarValue(v.camera[1]) - p.y, VarValue(v.camera[2]) - p.z);
  return VarValue(v.fovMul) * d.Len();
}

float ZoomedDistance(const sLodVariables& v, const cVector& p, const cVector& eye) {
  return VarValue(v.fovMul) * (eye - p).Len();
}

float ZoomedViewDepth(const sLodVariables& v, const cRender* render, const cVector& p) {
  cMatrix view;
  render->GetViewMatrix(&view);
  return VarValue(v.fovMul) * (p.x * view.m[2] + p.y * view.m[6] + p.z * view.m[10] + view.m[14]);
}

float SignedSeed() { return float(CrtRand()) * 2.0f / 32767.0f - 1.0f; }
float UnitSeed() { return float(CrtRand()) / 32767.0f; }

void FillRandomTable(float* table, int count) {
  for (int i = 0; i < count; ++i) table[i] = float(CrtRand()) / 32767.0f - 1.0f;
}

cVector NormaliseDirection(const cVector& d) {
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Too short to have a usable direction; callers get the zero vector instead of a division by
  // almost nothing and must allow for it.
  if (length < 1e-10f) return cVector(0, 0, 0);
  return cVector(d.x / length, d.y / length, d.z / length);
}

cVector NormaliseDirection(const float d[3]) { return NormaliseDirection(cVector(d[0], d[1], d[2])); }

// Fills three registers from first. The first has the factors for bringing an angle into one turn
// around zero, the next two the Taylor coefficients of cosine (1, -1/2!, 1/4!, -1/6!) and sine (1,
// -1/3!, 1/5!, -1/7!).
void StoreSeriesRegisters(float (*registers)[4], int first) {
  constexpr float PI = 3.14159265358979f;
  StoreRegister(registers, first, PI, 0.5f, 2.0f * PI, 1.0f / (2.0f * PI));
  StoreRegister(registers, first + 1, 1.0f, -1.0f / 2.0f, 1.0f / 24.0f, -1.0f / 720.0f);
  StoreRegister(registers, first + 2, 1.0f, -1.0f / 6.0f, 1.0f / 120.0f, -1.0f / 5040.0f);
}

// Overwrites the material without releasing a texture it held, so that has to be released first.
// With an empty name the material stays at its defaults, which is how an entry without a texture
// ends up.
void LoadParticleMaterial(cRender* render, const char* name, cShaderData& material) {
  material = cShaderData();
  if (!render || !name || !name[0]) return;
  material.type = MATERIAL_PARTICLE_ALPHA;
  material.baseTexture = render->LoadTexture(name, TEXTURE_KEEPSIZE);
}

// The pointers are cleared even when there is no renderer, so a second call finds nothing to
// delete.
void ReleaseFamilyArrays(cVBuffer*& vertices, cIBuffer*& indices, cShaderData* materials, int materialCount) {
  if (cRender* render = EffectsRender()) {
    if (vertices) render->DeleteVertexArray(vertices);
    if (indices) render->DeleteIndexArray(indices);
  }
  vertices = nullptr;
  indices = nullptr;
  ReleaseMaterials(materials, materialCount);
}

void ReleaseMaterials(cShaderData* materials, int materialCount) {
  cRender* render = EffectsRender();
  for (int m = 0; m < materialCount; ++m) {
    if (render && materials[m].baseTexture) render->ReleaseTexture(materials[m].baseTexture);
    materials[m] = cShaderData();
  }
}

int FillQuadIndexArray(cRender* render, cIBuffer* indices, int quads) {
  void* data = nullptr;
  const int first = render->LockIndexArray(indices, &data);
  if (data) {
    WriteQuadIndices(static_cast<u16*>(data), quads);
    render->UnlockIndexArray(indices);
  }
  return first;
}
