/*
 * Draws queued light beams, each as HKLIGHT_SLICES quads that a vertex shader places from two
 * constant registers. Add copies a beam into a pool record; Draw stages the queue into registers,
 * sends it in batches and relinks the pool, so a beam has to be added again for each Draw. The
 * vertex array is written only in CreateBuffers. Add, Draw and Warm do nothing while live is 0.
 */
#include "effects/HKVolumeLight.h"

#include <cstring>

#include "Graphics_Engine/Render.h"
#include "kernel/Variables.h"

namespace {

constexpr u32 HKLIGHT_FORMAT = 17;  // position and one pair of texture coordinates
constexpr const char* HKLIGHT_TEXTURE = "Textures\\Particles\\Lighteffect.jpg";
constexpr const char* HKLIGHT_SHADER = "Shaders\\HKVolumeLight.vso";
// The scene task asks for 6; the bound keeps the records' memory sane whatever a caller passes.
constexpr int HKLIGHT_MAX_POOL = 1024;

// The position part carries the corner and the slice number, and the texture pair carries the
// beam's register offset. The 12 + 8 bytes have to match HKLIGHT_FORMAT.
struct sSliceVertex {
  float cornerX, cornerY, slice;
  float beamRegister, unused;
};
static_assert(sizeof(sSliceVertex) == 20);

constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
// Registers 4-8: the camera (filled per draw) and the shader's reference values.
constexpr float FIXED[5][4] = {
    {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0.99f}, {40, 15, 5, 0}, {5, 1, 200.0f / 255.0f, 1.5f}};

}  // namespace

cHKVolumeLight::~cHKVolumeLight() {
  delete[] records;
  delete[] constants;
}

bool cHKVolumeLight::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  poolSize = capacity < 0 ? 0 : capacity > HKLIGHT_MAX_POOL ? HKLIGHT_MAX_POOL : capacity;
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  if (EffectsShown(effects)) CreateBuffers();
  return true;
}

void cHKVolumeLight::Done() {
  cEffectFamily::Done();
  if (live) ReleaseBuffers();
}

void cHKVolumeLight::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render) return;
  registers = ConstantRegisterCount(render);
  // Two registers a beam after the nine fixed ones, 0 to 8: a device with 96 gives (96 - 9) / 2 =
  // 43 beams a draw.
  batchCapacity = registers > HKLIGHT_FIXED_REGISTERS ? (registers - HKLIGHT_FIXED_REGISTERS) / 2 : 0;
  if (batchCapacity <= 0) return;  // a device without room for one beam
  records = new sBeamRecord[size_t(poolSize > 0 ? poolSize : 1)];
  // The records are larger than sEmitter, so the list is given their size as the step. With a pool
  // of 0 nothing is free and Add drops every beam.
  LinkEmitters(queue, records, sizeof(sBeamRecord), poolSize, false);
  material = cShaderData();
  material.type = MATERIAL_PARTICLE_ALPHA_ADDITIVE;
  material.baseTexture = render->LoadTexture(HKLIGHT_TEXTURE, TEXTURE_KEEPSIZE);
  const bool software = render->InSoftwareVPMode();
  const int quads = HKLIGHT_SLICES * batchCapacity;
  vertices = render->CreateVertexArray(HKLIGHT_FORMAT, quads * 4, false, software);
  indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, quads * 6, false, software);
  void* vertexData = nullptr;
  firstVertex = render->LockVertexArray(vertices, &vertexData);
  if (auto* v = static_cast<sSliceVertex*>(vertexData)) {
    // Quad q is slice q % HKLIGHT_SLICES of beam q / HKLIGHT_SLICES, whose registers start at
    // twice the beam's number: beam 3 gets offset 6.
    for (int q = 0; q < quads; ++q)
      for (int c = 0; c < 4; ++c)
        v[4 * q + c] = {CORNERS[c][0], CORNERS[c][1], float(q % HKLIGHT_SLICES), float(2 * (q / HKLIGHT_SLICES)),
                        0.0f};
    render->UnlockVertexArray(vertices);
  }
  firstIndex = FillQuadIndexArray(render, indices, quads);
  vertexShader = render->LoadVertexShader(HKLIGHT_FORMAT, HKLIGHT_SHADER);
  // Room for a full pool or for all the registers, whichever is less: a pool of 6 needs 2 * 6 + 9
  // = 21. Draw stays within both, as it flushes at the register limit.
  const int staged = 2 * poolSize + HKLIGHT_FIXED_REGISTERS < registers ? 2 * poolSize + HKLIGHT_FIXED_REGISTERS
                                                                        : registers;
  constants = new float[size_t(staged)][4]();
  live = 1;
}

void cHKVolumeLight::ReleaseBuffers() {
  ReleaseFamilyArrays(vertices, indices, &material, 1);
  delete[] records;
  records = nullptr;
  delete[] constants;
  constants = nullptr;
  queue = sEmitterList();
  live = 0;
}

void cHKVolumeLight::ApplySettings() {
  if (EffectsProbe) EffectsProbe("HKVolumeLight.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

void cHKVolumeLight::Add(const float origin[3], const float direction[3], float length) {
  if (EffectsProbe) EffectsProbe("HKVolumeLight.Add", 0);
  if (!live || !queue.free || !origin || !direction) return;
  sEmitter* e = TakeEmitter(queue);
  auto* beam = static_cast<sBeamRecord*>(e);
  beam->origin.Set(origin[0], origin[1], origin[2]);
  beam->direction.Set(direction[0], direction[1], direction[2]);
  beam->length = length;
}

void cHKVolumeLight::Flush(cRender* render, int beams) {
  render->SetVertexShaderConstant(0, constants, HKLIGHT_FIXED_REGISTERS + 2 * beams);
  render->ShowIndexedPrimitive(&material, PARTICLE_TRIANGLE_LIST, firstIndex, 2 * HKLIGHT_SLICES * beams, 0,
                               4 * HKLIGHT_SLICES * beams);
}

void cHKVolumeLight::Draw() {
  if (EffectsProbe) EffectsProbe("HKVolumeLight.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render || !queue.active) return;

  ViewProjectionConstants(render, constants[0]);
  // Fills registers 4 to 8 whole, so it has to come before the eye is written into register 4.
  std::memcpy(constants[4], FIXED, sizeof FIXED);
  const cVector& eye = render->GetCameraPos();
  constants[4][0] = eye.x;
  constants[4][1] = eye.y;
  constants[4][2] = eye.z;
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, firstVertex);
  int i = 0;
  for (sEmitter* e = queue.active; e; e = e->next) {
    // Beam i needs 2 * i + 11 registers, the fixed ones included. With 96 of them, i = 43 would
    // need 97, so the batch goes out first.
    if (2 * i + 11 > registers) {
      Flush(render, i);
      i = 0;
    }
    const auto* beam = static_cast<const sBeamRecord*>(e);
    float* r = constants[HKLIGHT_FIXED_REGISTERS + 2 * i];
    const float staged[8] = {beam->origin.x,    beam->origin.y,    beam->origin.z,    beam->length,
                             beam->direction.x, beam->direction.y, beam->direction.z, 0.0f};
    std::memcpy(r, staged, sizeof staged);
    ++i;
  }
  // At least one beam is waiting here: the queue was not empty, and a flush in the loop is
  // followed by staging another.
  Flush(render, i);
  render->EndCustomShaderDraw();
  // Gives all the records back at once; otherwise the same beams would be drawn again and the pool
  // would run out.
  LinkEmitters(queue, records, sizeof(sBeamRecord), poolSize, false);
}

void cHKVolumeLight::Warm() {
  if (live) WarmFamily(EffectsRender(), vertexShader, vertices, indices, firstVertex, firstIndex, &material, 1);
}
