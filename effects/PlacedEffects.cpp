/*
 * Draws effects at listed placements from static pools of triangles, leaving what changes with
 * time to a vertex shader. Init loads the shader and texture, writes the corners once and empties
 * the group; BuildInstances then stamps the group's placements into the vertices, and Draw stages
 * the constant registers and draws as many triangles as were stamped. BuildInstances must
 * therefore follow Init and every change of a group, or Draw shows the old placements or nothing.
 * The kinds differ in their shape, stamped fields and registers, and smoke keeps a second pool.
 */
#include "effects/PlacedEffects.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "effects/ParticleFamily.h"
#include "kernel/FileParser.h"
#include "kernel/Matrix.h"

namespace {

constexpr int DEFINITION_TOKEN_BUFFER = 2048;
constexpr const char* PLACED_TEXTURE = "Textures\\Particles\\tripart.tga";
constexpr u32 WHITE = 0xFFFFFFFFu;
constexpr int VERTEX_39_BYTES = 44;

// Format 39; format 71 adds UV2 after it.
struct sPlacedVertex {
  float p[3];
  // Carries the placement's position rather than a normal; all three corners of a triangle get the
  // same one.
  float n[3];
  u32 colour;
  float uv0[2];
  float uv1[2];
};
// SecondPairAt finds UV2 by this size (12 + 12 + 4 + 8 + 8 = 44), so a new field here would shift
// it.
static_assert(sizeof(sPlacedVertex) == VERTEX_39_BYTES);

// The second number is the size of the pool that all placements of the kind share, so it caps what
// WriteInstances can hand out.
constexpr sPlacedShape FIRE_SHAPE = {39, 800, "Shaders\\part.vso", MATERIAL_PARTICLE_ALPHA_ADDITIVE, 0, false, false};
constexpr sPlacedShape SMOKE_SHAPE = {39, 300, "Shaders\\part.vso", MATERIAL_PARTICLE_ALPHA, 0, false, false};
constexpr sPlacedShape SPARK_SHAPE = {39, 100, "Shaders\\villam.vso", MATERIAL_PARTICLE_ALPHA_ADDITIVE, 0, true,
                                      false};
constexpr sPlacedShape BOOM_SHAPE = {39, 500, "Shaders\\boom.vso", MATERIAL_PARTICLE_ALPHA, 1, false, false};
constexpr sPlacedShape SIGNAL_SHAPE = {71, 800, "Shaders\\signal.vso", MATERIAL_PARTICLE_ALPHA, 0, false, true};

constexpr float THREE_PART_P[3][3] = {{1, -0.732f, 0}, {-1, -0.732f, 0}, {0, 1, 0}};
constexpr float THREE_PART_UV[3][2] = {{0, 1}, {1, 1}, {0, 0}};
constexpr float SPARK_P[3][3] = {{300, 0, -4}, {0, 0, 8}, {-300, 0, -4}};
constexpr float SPARK_UV[3][2] = {{0, 0}, {1, 0}, {1, 1}};

// The factors of x, x^3, x^5 and x^7; at x = 1 they sum to 0.84147, the sine of 1. The cosine's
// below go with 1, x^2, x^4 and x^6.
constexpr float SINE_SERIES[4] = {1, -0.1666667f, 0.008333334f, -0.0001984127f};
constexpr float COSINE_SERIES[4] = {1, -0.5f, 0.04166667f, -0.001388889f};
constexpr float NOISE[4] = {5.31928f, 4.76384f, 5.34383f, 4.79494f};
constexpr float WAVES[4] = {1.3192f, 8.76f, 9.3f, 7.794f};
constexpr float PI = 3.141593f;

// Smoke of type 0 and 1: c12-c15 and c17.
constexpr float SMOKE_REGISTERS[2][5][4] = {
    {{10, -0.25f, 2.5f, 2}, {1.3f, 3.3f, 0.4f, -0.2f}, {1, 1, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.72927f, 2.3f, 3, 0.1f}},
    {{10, -0.25f, 1.5f, 1}, {1.3f, 3.3f, 0.4f, -0.2f}, {-1, -1, -1, 0}, {0, 0, 0, 0.7f}, {0.72927f, 2.3f, 4, 0.1f}}};

sPlacedVertex* VertexAt(void* base, u32 stride, int i) {
  return reinterpret_cast<sPlacedVertex*>(static_cast<unsigned char*>(base) + size_t(stride) * size_t(i));
}
// Lies inside the vertex only at format 71's stride of 52. At stride 44 it is the start of the
// next vertex, so the kinds of format 39 must leave the pointer alone.
float* SecondPairAt(void* base, u32 stride, int i) {
  return reinterpret_cast<float*>(static_cast<unsigned char*>(base) + size_t(stride) * size_t(i) + VERTEX_39_BYTES);
}

void Put(float* r, const float* v) { std::memcpy(r, v, sizeof(float) * 4); }

}  // namespace

// Walks the file token by token: a word that names no block is passed over, and so is an unknown
// word inside a block. When the file does not parse, no value is touched. Of two blocks or keys
// with the same name, the first in the table wins.
void ReadDefinitionBlocks(cFileParser& parser, const char* file, const sDefinitionBlock* blocks, int blockCount) {
  parser.Init(DEFINITION_TOKEN_BUFFER);
  if (!parser.ParseFile(file)) {
    parser.Done();
    return;
  }
  auto is = [&](const char* text) { return std::strcmp(parser.Token(), text) == 0; };
  bool have = parser.GetToken(true);
  while (have) {
    const sDefinitionBlock* block = nullptr;
    for (int b = 0; b < blockCount && !block; ++b)
      if (is(blocks[b].name)) block = &blocks[b];
    if (block && parser.GetToken(true)) {  // the brace
      while (parser.GetToken(true) && !is("}")) {
        for (int k = 0; k < block->keyCount; ++k) {
          const sBlockKey& key = block->keys[k];
          if (!is(key.name)) continue;
          // Takes the next key.count tokens whatever they are, so the file must give the full
          // number of values; with one too few, the following key name or brace would be read as a
          // number.
          for (int v = 0; v < key.count && parser.GetToken(true); ++v) {
            if (key.integers) key.integers[v] = DefinitionInt(parser.Token());
            else key.values[v] = DefinitionFloat(parser.Token());
          }
          break;
        }
      }
    }
    have = parser.GetToken(true);
  }
  parser.Done();
}

// Takes yaw and pitch out of a view matrix. For a yaw t and a pitch q, the two yaw terms are sin t
// (1 + cos q) and cos t (1 + cos q); the shared factor drops out in atan2. The pitch line first
// turns the yaw back, leaving -sin q to set against cos q.
sBillboardAngles BillboardAngles(const cMatrix& a) {
  auto A = [&](int i, int j) { return a.m[4 * i + j]; };
  const float yaw = std::atan2(A(2, 0) - A(0, 2), A(2, 2) + A(0, 0));
  const float pitch = -std::atan2(A(2, 1) * std::cos(yaw) - A(0, 1) * std::sin(yaw), A(1, 1));
  return {yaw, pitch};
}

void FogRegister(const cRender* render, float out[4]) {
  const float end = render->GetFogEnd(), range = end - render->GetFogStart();
  // With fog from 200 to 1000 this gives (1000, 0.00125, 0, 0). An empty or reversed range is
  // passed on undivided, which avoids dividing by zero.
  const float fog[4] = {end, range > 0.0f ? 1.0f / range : range, 0.0f, 0.0f};
  Put(out, fog);
}

// Writes what stays the same for the life of the pool: corners, texture coordinates, colour and
// triangle number. Arrays that exist already are left as they are. Placements come later, from
// WriteInstances.
void cPlacedKind::CreateArrays(sPlacedArrays& a) {
  cRender* render = EffectsRender();
  if (!render || a.vertices) return;
  const bool software = render->InSoftwareVPMode();
  const int points = 3 * shape.triangles;
  a.vertices = render->CreateVertexArray(shape.format, points, false, software);
  a.indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, points, false, software);
  if (!a.vertices || !a.indices) return;
  void* vertexData = nullptr;
  void* indexData = nullptr;
  a.firstVertex = render->LockVertexArray(a.vertices, &vertexData);
  a.firstIndex = render->LockIndexArray(a.indices, &indexData);
  const u32 stride = shape.format == 71 ? 52 : VERTEX_39_BYTES;
  // No vertices are shared, so the indices simply count up; the largest pool has 3 x 800 = 2400
  // points, well within sixteen bits.
  if (auto* index = static_cast<u16*>(indexData))
    for (int i = 0; i < points; ++i) index[i] = u16(i);
  if (vertexData) {
    for (int t = 0; t < shape.triangles; ++t) {
      for (int k = 0; k < 3; ++k) {
        sPlacedVertex* v = VertexAt(vertexData, stride, 3 * t + k);
        *v = sPlacedVertex{};
        v->colour = WHITE;
        std::memcpy(v->p, shape.spark ? SPARK_P[k] : THREE_PART_P[k], sizeof v->p);
        std::memcpy(v->uv0, shape.spark ? SPARK_UV[k] : THREE_PART_UV[k], sizeof v->uv0);
        v->uv1[0] = float(t + shape.firstTriangleNumber);
        v->uv1[1] = shape.spark ? float(k) : 0.0f;
        if (shape.format == 71) {
          // Gives neighbouring triangles different phases in a cycle of five: triangles 0 to 4 get
          // about 0, 1.05, 2.09, 3.14 and 4.18, and triangle 5 starts again at 0.
          const float x = 0.2f * float(t) - 2.0f;
          float* uv2 = SecondPairAt(vertexData, stride, 3 * t + k);
          uv2[0] = shape.signalPhase ? 5.23f * (x - std::floor(x)) : 0.0f;
          uv2[1] = 0.0f;
        }
      }
    }
  }
  if (vertexData) render->UnlockVertexArray(a.vertices);
  if (indexData) render->UnlockIndexArray(a.indices);
}

// The group's entries stay, but the zero triangle count keeps the draws away from the deleted
// arrays.
void cPlacedKind::DeleteArrays(sPlacedArrays& a) {
  ReleaseFamilyArrays(a.vertices, a.indices, nullptr, 0);
  a.triangles = 0;
}

// Done must come before a second Init, because the material is reset here without releasing its
// texture.
void cPlacedKind::Init() {
  cRender* render = EffectsRender();
  if (!render) return;
  vertexShader = render->LoadVertexShader(shape.format, shape.shader);
  material = cShaderData();
  material.type = shape.materialType;
  if (!material.baseTexture) material.baseTexture = render->LoadTexture(PLACED_TEXTURE, TEXTURE_NOMIPMAP | TEXTURE_KEEPSIZE);
  CreateArrays(arrays);
  arrays.group.count = 0;
  arrays.triangles = 0;
}

void cPlacedKind::Done() {
  DeleteArrays(arrays);
  cRender* render = EffectsRender();
  // DeleteArrays passes no materials on, so the texture has to be let go here, before the reset
  // loses its handle.
  if (render && material.baseTexture) render->ReleaseTexture(material.baseTexture);
  material = cShaderData();
}

// Deals the triangles round the placements in turn, so that a pool too small for everyone is
// shared evenly. With 3 fires and 35 copies, 105 triangles are stamped; with 30 fires the 800 run
// out first, giving 20 of them 27 copies and the rest 26. Placements beyond the pool's size get
// none.
template <class Fields>
void cPlacedKind::WriteInstances(sPlacedArrays& a, float copies, const Fields& fields) {
  // Cleared first, so that a missing array or a failed lock leaves nothing to draw.
  a.triangles = 0;
  cRender* render = EffectsRender();
  if (!render || !a.vertices) return;
  void* data = nullptr;
  render->LockVertexArray(a.vertices, &data);
  if (!data) return;
  const int n = a.group.count;
  const u32 stride = shape.format == 71 ? 52 : VERTEX_39_BYTES;
  for (int r = 0; n > 0 && r < shape.triangles; ++r) {
    const int p = r % n, c = r / n;
    // A fractional limit rounds up: 2.5 lets copies 0, 1 and 2 through. Zero or less stamps
    // nothing.
    if (!(float(c) < copies)) break;
    const sPlacement& placement = a.group.entries[p];
    for (int k = 0; k < 3; ++k) {
      sPlacedVertex* v = VertexAt(data, stride, 3 * r + k);
      // Only the fields that depend on the placement are written; the rest must still hold what
      // CreateArrays put there.
      v->n[0] = placement.x;
      v->n[1] = placement.y;
      v->n[2] = placement.z;
      fields(v, SecondPairAt(data, stride, 3 * r + k), p, c, placement.size);
    }
    ++a.triangles;
  }
  render->UnlockVertexArray(a.vertices);
}

// Clears the whole register block, so it must run before a kind stores its own registers. It fills
// c0-c5 and c8-c11, and the fog pair at `fog` and the register after it; a negative `fog` leaves
// those to the caller.
void cPlacedKind::StageCommon(cRender* render, float time, bool viewProjectionAngles, int fog) {
  std::memset(constants, 0, sizeof constants);
  ViewProjectionConstants(render, constants[0]);
  cMatrix a;
  render->GetViewMatrix(&a);
  if (viewProjectionAngles) {
    cMatrix projection;
    render->GetProjectionMatrix(&projection);
    // The angles are then taken from view x projection instead of the view alone.
    a.Concat(projection);
  }
  const sBillboardAngles angles = BillboardAngles(a);
  StoreRegister(constants, 4, std::sin(angles.yaw), std::cos(angles.yaw), -std::sin(angles.yaw), 0.0f);
  StoreRegister(constants, 5, std::sin(angles.pitch), std::cos(angles.pitch), -std::sin(angles.pitch), 0.0f);
  Put(constants[8], SINE_SERIES);
  Put(constants[9], COSINE_SERIES);
  StoreRegister(constants, 10, PI, 0.1591549f, 6.283185f, time);
  StoreRegister(constants, 11, 1.0f, 5.0f, 0.0f, 0.5f);
  if (fog < 0) return;
  FogRegister(render, constants[fog]);
  StoreRegister(constants, fog + 1, 1.0f, -1.0f, 0.0f, 0.0f);
}

void cPlacedKind::Warm() {
  if (Live())
    WarmFamily(EffectsRender(), vertexShader, arrays.vertices, arrays.indices, arrays.firstVertex, arrays.firstIndex,
               &material, 1);
}

// `registers` must reach past the last register staged: fog at c18 and c19 needs 20, fog at c20
// and c21 needs 22. The indices count from 0, so the pool's first vertex goes in with the index
// array.
void cPlacedKind::DrawArrays(cRender* render, const sPlacedArrays& a, int registers) {
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexShaderConstant(0, constants, registers);
  render->SetVertexArray(a.vertices);
  render->SetIndexArray(a.indices, a.firstVertex);
  render->ShowIndexedPrimitive(&material, PARTICLE_TRIANGLE_LIST, a.firstIndex, a.triangles, 0, 3 * a.triangles);
  render->EndCustomShaderDraw();
}

// ---- fires
cStaticFire::cStaticFire() : cPlacedKind(FIRE_SHAPE) {}

void cStaticFire::BuildInstances() {
  WriteInstances(arrays, 35.0f, [](sPlacedVertex* v, float*, int p, int c, float size) {
    // A number per particle that differs between placements and copies: placement 2, copy 3 gives
    // 302 x 0.753827 = 227.66. From 100 placements on values recur, as placement 100, copy 0
    // equals placement 0, copy 1.
    v->uv1[0] = float(p + 100 * c) * 0.753827f;
    v->uv1[1] = size;
  });
}

void cStaticFire::Draw() {
  cRender* render = EffectsRender();
  if (!render || arrays.group.count == 0 || arrays.triangles == 0) return;
  StageCommon(render, EffectsNow(), false, 18);
  StoreRegister(constants, 12, yAdd, yPos, 5.0f, particleSize);
  StoreRegister(constants, 13, diversity[0], diversity[1], diversity[2], gravity);
  Put(constants[14], colorAdd);
  Put(constants[15], colorMul);
  Put(constants[16], NOISE);
  StoreRegister(constants, 17, 0.72927f, 2.3f, 0.0f, 0.8f);
  DrawArrays(render, arrays, 20);
}

// ---- smoke: type 0 on the first arrays, type 1 on the second
cSmoke::cSmoke() : cPlacedKind(SMOKE_SHAPE) {}

void cSmoke::Init() {
  cPlacedKind::Init();
  CreateArrays(second);
  second.group.count = 0;
  second.triangles = 0;
}

void cSmoke::Done() {
  DeleteArrays(second);
  cPlacedKind::Done();
}

void cSmoke::BuildInstances() {
  for (sPlacedArrays* a : {&arrays, &second})
    WriteInstances(*a, 20.0f, [](sPlacedVertex* v, float*, int p, int c, float size) {
      v->uv1[0] = float(p + 100 * c) * 0.753827f;
      v->uv1[1] = size;
    });
}

void cSmoke::Draw() {
  cRender* render = EffectsRender();
  if (!render || (arrays.group.count == 0 && second.group.count == 0)) return;
  StageCommon(render, EffectsNow(), false, 18);
  Put(constants[16], NOISE);
  // The second pool is drawn first, and 1 - g pairs it with row 1 of the table and the first pool
  // with row 0. The common registers are staged once; only c12-c15 and c17 change between the two
  // draws.
  const sPlacedArrays* const groups[2] = {&second, &arrays};
  for (int g = 0; g < 2; ++g) {
    if (groups[g]->triangles == 0) continue;
    const float(*r)[4] = SMOKE_REGISTERS[1 - g];
    for (int i = 0; i < 4; ++i) Put(constants[12 + i], r[i]);
    Put(constants[17], r[4]);
    DrawArrays(render, *groups[g], 20);
  }
}

// ---- sparks
cElectric::cElectric() : cPlacedKind(SPARK_SHAPE) {}

void cElectric::BuildInstances() {
  // Here the number of copies is a setting, so a change to it shows only after another build.
  // uv1[0] keeps the triangle number from CreateArrays.
  WriteInstances(arrays, numberOfParticles, [](sPlacedVertex* v, float*, int, int, float size) { v->uv1[1] = size; });
}

void cElectric::Draw() {
  cRender* render = EffectsRender();
  if (!render || arrays.group.count == 0 || arrays.triangles == 0) return;
  StageCommon(render, EffectsNow(), false, 18);
  StoreRegister(constants, 12, 0, 40, 10000, 100);
  StoreRegister(constants, 13, 100, 100, 100, 0);
  StoreRegister(constants, 14, -0.7f, -0.7f, -0.7f, -0.7f);
  Put(constants[15], WAVES);
  StoreRegister(constants, 16, 0.7192f, 2, 0.3f, 0);
  const cVector& eye = render->GetCameraPos();
  StoreRegister(constants, 17, eye.x, eye.y, eye.z, 0);
  DrawArrays(render, arrays, 20);
}

// ---- bursts
cBoom::cBoom() : cPlacedKind(BOOM_SHAPE) {}

void cBoom::BuildInstances() {
  WriteInstances(arrays, 35.0f, [](sPlacedVertex* v, float*, int p, int c, float size) {
    v->uv1[0] = float(c);
    v->uv1[1] = size;
    // The corner's z is 0 in this shape, which leaves it free to carry the placement's index.
    v->p[2] = float(p);
  });
}

void cBoom::Draw() {
  cRender* render = EffectsRender();
  if (!render || arrays.group.count == 0 || arrays.triangles == 0) return;
  // The clock runs slower as timeScale grows: at 2, one unit takes 6 seconds. timeScale must not
  // be 0.
  StageCommon(render, EffectsNow() / (3.0f * timeScale), true, 20);
  StoreRegister(constants, 12, 8, 3.7f, 4, 2);
  StoreRegister(constants, 13, 4.3f, 2.3f, 1.4f, -2);
  StoreRegister(constants, 14, 1, 0.3f, -0.4f, 0);
  StoreRegister(constants, 15, timeScale, 2, 1.5f, 0);
  Put(constants[16], WAVES);
  StoreRegister(constants, 17, 0.7192f, 2.3f, 0.05f, 4);
  StoreRegister(constants, 18, 1, 0.67f, 23, 0.76f);
  StoreRegister(constants, 19, 4.22f, 6, 3, 0.25f);
  DrawArrays(render, arrays, 22);
}

// ---- signal lights
cStaticSignalLike::cStaticSignalLike() : cPlacedKind(SIGNAL_SHAPE) {}

void cStaticSignalLike::BuildInstances() {
  WriteInstances(arrays, 70.0f, [](sPlacedVertex* v, float* uv2, int p, int, float size) {
    v->uv1[1] = size;
    // Goes into the pair that only format 71 has; uv2[0] beside it keeps its phase.
    uv2[1] = float(p);
  });
}

void cStaticSignalLike::Draw() {
  cRender* render = EffectsRender();
  if (!render || arrays.group.count == 0 || arrays.triangles == 0) return;
  // Register c18 holds this kind's own values, so the common fog pair is declined: end and scale
  // travel in the last two places of c20, and the (1, -1, 0, 0) register moves to c22.
  StageCommon(render, EffectsNow(), false, -1);
  float fog[4];
  FogRegister(render, fog);
  StoreRegister(constants, 12, up, 0.15f, 84.834f, 0);
  StoreRegister(constants, 13, scale[0], scale[1], scale[2], gravity);
  Put(constants[14], colorAdd);
  Put(constants[15], colorMul);
  Put(constants[16], WAVES);
  StoreRegister(constants, 17, 0.7192f, 2.3f, 1, 2);
  StoreRegister(constants, 18, length, 0, vibration, rotationSpeed);
  StoreRegister(constants, 19, dynpars[0], dynpars[1], numParams[0], numParams[1]);
  StoreRegister(constants, 20, timeScale[0] / timeScale[1], timeScale[1], fog[0], fog[1]);
  StoreRegister(constants, 21, random, particleSize, pdScale, pdAlpha);
  StoreRegister(constants, 22, 1, -1, 0, 0);
  DrawArrays(render, arrays, 23);
}
