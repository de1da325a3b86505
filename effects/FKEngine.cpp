/*
 * Draws engine flames as additive sprites from one static vertex array, while everything that
 * changes goes to the shader as constants. CreateBuffers fills the array once, giving each quad a
 * machine slot, an engine number and random seeds. During a frame Add moves records from the
 * queue's free list to its active list. Draw writes the active machines into registers, has Flush
 * draw them in batches and then relinks the records for the next frame. Without live set, Add
 * queues nothing and Draw draws nothing.
 */
#include "effects/FKEngine.h"

#include <cstring>
#include <iterator>

#include "Graphics_Engine/Render.h"
#include "effects/FamilySetups.h"
#include "kernel/Matrix.h"
#include "kernel/Random.h"
#include "kernel/Variables.h"

namespace {

constexpr u32 FKENGINE_FORMAT = 65;  // position and three pairs of texture coordinates
constexpr const char* FKENGINE_FILE = "Particles/FKEngine.dat";
constexpr const char* FKENGINE_TEXTURE = "Textures\\Particles\\hk_flash01.tga";
constexpr const char* FKENGINE_SHADER = "Shaders\\FKEngine.vso";
// 64 machines of 30 quads make 1920 quads and 7680 vertices, which 16-bit indices can still
// address.
constexpr int QUADS = FKENGINE_MACHINES * FKENGINE_PARTICLES;
constexpr int FIRST_MACHINE_REGISTER = 32;
// 64 registers, which is also how far machineRegister grows from one batch's quads to the next.
constexpr int BATCH_OFFSET_STEP = 4 * FKENGINE_BATCH;  // the registers of one batch of machines

// Must match FKENGINE_FORMAT: random takes the 12 bytes of the position, and the other six floats
// are the three coordinate pairs.
struct sFlameVertex {
  float random[3];
  float random4, unused;
  float machineRegister, engine;
  float cornerX, cornerY;
};
static_assert(sizeof(sFlameVertex) == 36);

constexpr float CORNERS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
// The order sets the index s used by the definition arrays, the setup dialog and the shader
// registers from 5 + 4 * s.
constexpr const char* ENTRIES[FKENGINE_SETS] = {"FKEngine_Side", "FKEngine_Rear", "HKEngine_Side", "HKEngine_Rear"};
// The first side engine, the second side engine and the rear engine in the machine's axes.
constexpr float OFFSETS[2][3][3] = {{{0.12f, -0.17f, -0.682f}, {0.12f, -0.17f, 0.682f}, {-0.889f, 0.083f, 0.0f}},
                                    {{4.053f, -4.106f, -15.479f}, {4.053f, -4.106f, 15.479f}, {-14.333f, -0.332f, 0.0f}}};

}  // namespace

const char* const FKEngineDefinitionFile = FKENGINE_FILE;
const char* const* const FKEngineEntries = ENTRIES;

cFKEngine::~cFKEngine() {
  delete[] records;
  delete[] randomTable;
}

// Fills the element s of each array from the entry ENTRIES[s]. The leading :: below is needed,
// since the plain name would find this method.
void cFKEngine::ReadDefinitions() {
  const sDefinitionKey keys[] = {
      {"ParticleSizeX", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeX},
      {"ParticleSizeY", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeY},
      {"ParticleSizeVariationX", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeVariationX},
      {"ParticleSizeVariationY", DEF_FLOAT, DEF_CLAMP_NONE, particleSizeVariationY},
      {"Opacity", DEF_FLOAT, DEF_CLAMP_NONE, opacity},
      {"OpacityVariation", DEF_FLOAT, DEF_CLAMP_NONE, opacityVariation},
      {"Red", DEF_FLOAT, DEF_CLAMP_NONE, red},
      {"Green", DEF_FLOAT, DEF_CLAMP_NONE, green},
      {"Blue", DEF_FLOAT, DEF_CLAMP_NONE, blue},
      {"RedVariation", DEF_FLOAT, DEF_CLAMP_NONE, redVariation},
      {"GreenVariation", DEF_FLOAT, DEF_CLAMP_NONE, greenVariation},
      {"BlueVariation", DEF_FLOAT, DEF_CLAMP_NONE, blueVariation},
      {"DistanceScaleX", DEF_FLOAT, DEF_CLAMP_NONE, distanceScaleX},
      {"DistanceScaleY", DEF_FLOAT, DEF_CLAMP_NONE, distanceScaleY},
  };
  ::ReadDefinitions({FKENGINE_FILE, ENTRIES, FKENGINE_SETS, keys, int(std::size(keys))});
}

// Keeps pointers to the variables, not copies, so a later change of a setting is seen by
// ApplySettings and Draw. The dialog opens last, when the values it shows have been read.
bool cFKEngine::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  ReadDefinitions();
  cVariables::GetIntPointer("Graphics.Effects", &effects);
  cVariables::GetIntPointer("Effects.DistanceScaleClamp", &distanceClamp);
  if (EffectsShown(effects)) CreateBuffers();
  OpenSetupDialog(*this);
  return true;
}

void cFKEngine::Done() {
  cEffectFamily::Done();
  CloseSetupDialog(*this);
  if (live) ReleaseBuffers();
}

void cFKEngine::CreateBuffers() {
  cRender* render = EffectsRender();
  if (live || !render) return;
  records = new sFlameRecord[FKENGINE_MACHINES];
  LinkEmitters(queue, records, sizeof(sFlameRecord), FKENGINE_MACHINES, false);
  material = cShaderData();
  material.type = MATERIAL_PARTICLE_ALPHA_ADDITIVE;
  material.baseTexture = render->LoadTexture(FKENGINE_TEXTURE, TEXTURE_KEEPSIZE);
  const bool software = render->InSoftwareVPMode();
  vertices = render->CreateVertexArray(FKENGINE_FORMAT, QUADS * 4, false, software);
  indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, QUADS * 6, false, software);
  void* vertexData = nullptr;
  firstVertex = render->LockVertexArray(vertices, &vertexData);
  if (auto* v = static_cast<sFlameVertex*>(vertexData)) {
    for (int q = 0; q < QUADS; ++q) {
      // The seeds are drawn once a quad and copied to its four corners, so the corners share them
      // and differ only in cornerX and cornerY.
      sFlameVertex quad{};
      for (float& r : quad.random) r = UnitSeed();
      quad.random4 = UnitSeed();
      // Quad 35 belongs to machine 1, so it gets 4, and engine 35 % 3 = 2, the rear one. As 30
      // divides by 3, a machine has ten quads for each engine.
      quad.machineRegister = float(4 * (q / FKENGINE_PARTICLES));
      quad.engine = float(q % 3);
      for (int c = 0; c < 4; ++c) {
        v[4 * q + c] = quad;
        v[4 * q + c].cornerX = CORNERS[c][0];
        v[4 * q + c].cornerY = CORNERS[c][1];
      }
    }
    render->UnlockVertexArray(vertices);
  }
  firstIndex = FillQuadIndexArray(render, indices, QUADS);
  vertexShader = render->LoadVertexShader(FKENGINE_FORMAT, FKENGINE_SHADER);
  randomTable = new float[FKENGINE_RANDOM_VALUES];
  FillRandomTable(randomTable, FKENGINE_RANDOM_VALUES);
  live = 1;
}

void cFKEngine::ReleaseBuffers() {
  ReleaseFamilyArrays(vertices, indices, &material, 1);
  delete[] records;
  records = nullptr;
  delete[] randomTable;
  randomTable = nullptr;
  // The queue's links point into the records deleted above, so they must go too.
  queue = sEmitterList();
  live = 0;
}

void cFKEngine::ApplySettings() {
  if (EffectsProbe) EffectsProbe("FKEngine.ApplySettings", 0);
  ApplyEffectsSetting(*this, effects, live != 0);
}

void cFKEngine::Add(const cMatrix& machine, int kind) {
  if (EffectsProbe) EffectsProbe("FKEngine.Add", kind);
  if (!live) return;
  // With the queue full, the machine queued last is written over.
  sEmitter* e = queue.free;
  if (e) {
    queue.free = e->next;
    if (queue.free) queue.free->previous = nullptr;
    e->previous = nullptr;
    e->next = queue.active;
    if (queue.active) queue.active->previous = e;
    queue.active = e;
  } else {
    e = queue.active;
  }
  if (!e) return;
  // Valid because the queue links only elements of records, which are all sFlameRecord.
  auto* r = static_cast<sFlameRecord*>(e);
  const float(*offsets)[3] = OFFSETS[kind == 0 ? 0 : 1];
  r->position = machine.GetTranslate();
  for (int i = 0; i < 3; ++i) {
    r->engines[i].Set(offsets[i][0], offsets[i][1], offsets[i][2]);
    r->engines[i].Rotate(machine);
  }
  r->down = machine.Row(1) * -1.0f;
  r->kind = kind == 0 ? 0 : 1;
}

// Uploads the 32 shared registers and four for each machine, 96 for a full batch. Batch 1 starts
// at quad 480, so at index 2880 and vertex 1920.
void cFKEngine::Flush(cRender* render, int machines, int batch) {
  render->SetVertexShaderConstant(0, constants, FIRST_MACHINE_REGISTER + 4 * machines);
  const int quads = FKENGINE_PARTICLES * machines;
  render->ShowIndexedPrimitive(&material, PARTICLE_TRIANGLE_LIST,
                               firstIndex + 6 * FKENGINE_PARTICLES * FKENGINE_BATCH * batch, 2 * quads,
                               4 * FKENGINE_PARTICLES * FKENGINE_BATCH * batch, 4 * quads);
}

void cFKEngine::Draw() {
  if (EffectsProbe) EffectsProbe("FKEngine.Draw", 0);
  cRender* render = EffectsRender();
  if (!live || !render || !queue.active) return;

  ViewProjectionConstants(render, constants[0]);
  const cVector& eye = render->GetCameraPos();
  StoreRegister(constants, 4, eye.x, eye.y, eye.z, EffectsNow() * 10.0f);
  // Four registers a set fill 5 to 20. The zero stored last in register 6 is the batch offset, so
  // each Draw starts again from batch 0.
  for (int s = 0; s < FKENGINE_SETS; ++s) {
    StoreRegister(constants, 5 + 4 * s, particleSizeX[s], particleSizeVariationX[s], particleSizeY[s],
        particleSizeVariationY[s]);
    StoreRegister(constants, 6 + 4 * s, opacity[s], opacityVariation[s], 10.0f, 0.0f);
    StoreRegister(constants, 7 + 4 * s, red[s], green[s], blue[s], distanceScaleX[s]);
    StoreRegister(constants, 8 + 4 * s, redVariation[s], greenVariation[s], blueVariation[s], distanceScaleY[s]);
  }
  StoreRegister(constants, 21, 0.0f, 1.0f, 4.0f, 0.5f);
  std::memcpy(constants[22], randomTable, sizeof(float) * FKENGINE_RANDOM_VALUES);

  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, firstVertex);
  cMatrix view;
  render->GetViewMatrix(&view);
  // Tells a missing variable, which means no limit, from one that is set to 0.
  const bool clamped = distanceClamp != nullptr;
  const float clamp = float(VarValue(distanceClamp));
  int j = 0, batch = 0;
  for (sEmitter* e = queue.active; e; e = e->next) {
    // Flushes a full batch only when another machine follows, so the Flush after the loop has at
    // least one to draw: 16 machines take one call, 17 take two.
    if (j == FKENGINE_BATCH) {
      Flush(render, j, batch++);
      // Must follow the Flush, which still needs the old offset. The quads of batch 1 carry
      // machineRegister 64 to 124, while their machines are written to the same registers as those
      // of batch 0.
      constants[6][3] += float(BATCH_OFFSET_STEP);
      j = 0;
    }
    const auto* r = static_cast<const sFlameRecord*>(e);
    // The HK sets start two sets of four registers after the FK sets, at 13 instead of 5.
    const float w = 8.0f * float(r->kind);
    const int machine = FIRST_MACHINE_REGISTER + 4 * j;
    for (int i = 0; i < 3; ++i)
      StoreRegister(constants, machine + i, r->engines[i].x, r->engines[i].y, r->engines[i].z, w);
    const cVector& p = r->position;
    // The z of the machine's position in view space, worked out without the other two coordinates.
    float depth = p.x * view.m[2] + p.y * view.m[6] + p.z * view.m[10] + view.m[14];
    if (clamped && depth > clamp) depth = clamp;
    StoreRegister(constants, machine + 3, r->down.x, r->down.y, r->down.z, depth);
    ++j;
  }
  Flush(render, j, batch);
  render->EndCustomShaderDraw();
  LinkEmitters(queue, records, sizeof(sFlameRecord), FKENGINE_MACHINES, false);
}

void cFKEngine::Warm() {
  if (live) WarmFamily(EffectsRender(), vertexShader, vertices, indices, firstVertex, firstIndex, &material, 1);
}
