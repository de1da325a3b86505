/*
 * Leaves smoke puffs on the ground beneath low-flying FK machines, one triangle a puff, kept in a
 * ring that mirrors the vertex array. Init builds the triangles and empties the ring. Each Draw
 * first retires old puffs at the tail, lets Scan add puffs at the head on some frames, copies puff
 * data to the vertices through WriteRecords and draws the live run in one call. Puffs are not
 * moved on the processor: the shader gets their birth time and the current time, both from
 * Seconds.
 */
#include "effects/FKSmoke.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "effects/ParticleFamily.h"
#include "effects/PlacedEffects.h"
#include "game/GameRecords.h"
#include "kernel/GameEngine.h"
#include "kernel/Matrix.h"
#include "physics/HumanControl.h"
#include "physics/PPoly.h"
#include "physics/PhEngine.h"
#include "world/SceneTask.h"

namespace {

constexpr u32 FKSMOKE_FORMAT = 71;  // position, normal, colour and three pairs of texture coordinates
constexpr const char* FKSMOKE_SHADER = "Shaders\\fksmoke.vso";
constexpr const char* FKSMOKE_TEXTURE = "Textures\\Particles\\tripart.tga";
constexpr const char* FKSMOKE_FILE = "Particles\\FKSmoke.dat";
constexpr const char* FK_CAST = "Fk";
// The indices are 16 bits wide, so three times FKSMOKE_RING must not go beyond 65536.
constexpr int VERTICES = 3 * FKSMOKE_RING;
constexpr float GROUND_REACH = 10.0f;
constexpr float NEAR_GROUND = 5.0f;
constexpr float STILL_STEP = 4.881407f;
constexpr float TWO_PI = 6.283185307f;
constexpr int FKSMOKE_REGISTERS = 15;

// Several fields carry puff data instead of what the format calls them: n the ground position,
// p[2] the heading, uv1 the birth time and live flag, uv2 the slope and height. The rest stays as
// Init wrote it.
struct sFKSmokeVertex {
  float p[3];
  float n[3];
  u32 colour;
  float uv0[2], uv1[2], uv2[2];
};
static_assert(sizeof(sFKSmokeVertex) == 52);

constexpr float TEMPLATE_P[3][3] = {{1, -0.732f, 0}, {-1, -0.732f, 0}, {0, 1, 0}};
constexpr float TEMPLATE_UV[3][2] = {{0, 1}, {1, 1}, {0, 0}};

float Seconds() { return float(double(cGameEngine::GetSimulatedTime()) * 0.001); }

// Subtracts once only, so i must be below twice FKSMOKE_RING.
int Wrap(int i) { return i >= FKSMOKE_RING ? i - FKSMOKE_RING : i; }

// The FK machine of a scene-player slot, or null.
cObjectControl* FkMachine(const sScenePlayer& slot) {
  const sSoldierRecord* s = slot.record;
  if (!s || s->id == -1 || !s->cast || !s->cast->name || std::strcmp(s->cast->name, FK_CAST) != 0) return nullptr;
  return s->control;
}

}  // namespace

void cFKSmoke::Init(void* physicsWorld, void* scenePlayers) {
  cEffectFamily::Init(0);
  if (EffectsProbe) EffectsProbe("FKSmokeWorld", reinterpret_cast<intptr_t>(physicsWorld));
  // Both arguments are addresses of pointers, read again at each scan, so a world or player table
  // replaced later is picked up.
  physics = static_cast<cPhEngine**>(physicsWorld);
  players = static_cast<sScenePlayer**>(scenePlayers);
  frameCounter = 0;
  stillCounter = 0;
  lifetime = 1.0f;
  partDensity = 5;
  for (s32& s : side) s = 1;
  cRender* render = EffectsRender();
  if (render && !vertices) {
    const bool software = render->InSoftwareVPMode();
    vertices = render->CreateVertexArray(FKSMOKE_FORMAT, VERTICES, false, software);
    indices = render->CreateIndexArray(PARTICLE_INDEX_16BIT, 2 * VERTICES, false, software);
    vertexShader = render->LoadVertexShader(FKSMOKE_FORMAT, FKSMOKE_SHADER);
    material = cShaderData();
    material.type = MATERIAL_PARTICLE_ALPHA;
    material.baseTexture = render->LoadTexture(FKSMOKE_TEXTURE, TEXTURE_NOMIPMAP | TEXTURE_KEEPSIZE);
  }
  const float t0 = Seconds();
  void* vertexData = nullptr;
  void* indexData = nullptr;
  if (vertices) firstVertex = render->LockVertexArray(vertices, &vertexData);
  if (indices) firstIndex = render->LockIndexArray(indices, &indexData);
  // Every index twice, so that a run past the last triangle goes on at the first one in the same draw.
  if (auto* index = static_cast<u16*>(indexData))
    for (int j = 0; j < VERTICES; ++j) index[j] = index[VERTICES + j] = u16(j);
  auto* v = static_cast<sFKSmokeVertex*>(vertexData);
  for (int t = 0; t < FKSMOKE_RING; ++t) {
    for (int k = 0; v && k < 3; ++k) {
      sFKSmokeVertex& out = v[3 * t + k];
      out = sFKSmokeVertex{};
      std::memcpy(out.p, TEMPLATE_P[k], sizeof out.p);
      std::memcpy(out.uv0, TEMPLATE_UV[k], sizeof out.uv0);
      out.colour = 0xFFFFFFFFu;
      out.uv1[0] = t0;
    }
    ring[t] = sSmokePuff();
    ring[t].birth = t0 - lifetime;
  }
  if (vertexData) render->UnlockVertexArray(vertices);
  if (indexData) render->UnlockIndexArray(indices);
  head = tail = scanStart = 0;
  Load();
}

void cFKSmoke::Done() {
  cEffectFamily::Done();
  ReleaseFamilyArrays(vertices, indices, &material, 1);
}

void cFKSmoke::Load() {
  const sBlockKey keys[] = {{"ParticleSize", 1, &particleSize},   {"VerticalShift", 1, &verticalShift},
                            {"ParticleSpeed", 1, &particleSpeed}, {"RotationSpeed", 1, &rotationSpeed},
                            {"Color", 4, color},                  {"MinimalSpeed", 1, &minimalSpeed},
                            {"PartDensity", 1, nullptr, &partDensity}};
  const sDefinitionBlock block = DefinitionBlock("cFKSmoke", keys);
  ReadDefinitionBlocks(parser, FKSMOKE_FILE, &block, 1);
}

// Acts only when the current token is an opening brace, and stops on the matching closing one or
// at the end of the input. For { a { b } } the depth goes 1, 2, 1, 0.
void cFKSmoke::SkipBlock() {
  if (std::strcmp(parser.Token(), "{") != 0) return;
  for (int depth = 1; depth > 0 && parser.GetToken(true);) {
    if (std::strcmp(parser.Token(), "{") == 0) ++depth;
    if (std::strcmp(parser.Token(), "}") == 0) --depth;
  }
}

// Adds at most one puff for each FK machine and counts it in live, which Draw goes on to use. The
// caller must have checked that players and *players are not null.
void cFKSmoke::Scan(float now, int& live) {
  cPhEngine* engine = physics ? *physics : nullptr;
  sScenePlayer* table = *players;
  for (int n = 0; n < FKSMOKE_SLOTS; ++n) {
    const int slot = (scanStart + n) % FKSMOKE_SLOTS;
    cObjectControl* control = FkMachine(table[slot]);
    if (!control) continue;
    // Flipping the sign at each scan sends a machine's puffs to its two sides in turn.
    side[slot] = -side[slot];
    const float s = float(side[slot]);
    const cVector location = control->GetLocation();
    cVector x, y, z;
    control->GetAxes(x, y, z);
    const auto* human = dynamic_cast<const cHumanControl*>(control);
    const cVector velocity = human ? human->GetVelocity() : cVector(0, 0, 0);
    cVector ground = location;
    cPPoly* hit = nullptr;
    // Searches along the machine's own down axis, so a banked machine looks sideways. Without an
    // engine hit stays null and the machine is skipped below.
    if (engine) engine->GetNearestPoint(ground, y * -1.0f, GROUND_REACH, hit);
    const float height = (location - ground).Len();
    if (!hit || !(height < NEAR_GROUND)) continue;

    const float a = s * velocity.x, b = s * velocity.z;
    float angle;
    if (std::sqrt(a * a + b * b) > minimalSpeed) {
      // A quarter turn from the horizontal velocity. For a velocity along +x, s = 1 gives the
      // direction +z and s = -1 gives -z.
      angle = std::atan2(b, a) + 1.5707963f;
    } else {
      // A slow machine has no useful direction, so each such puff turns by a further 4.88 radians,
      // about 280 degrees, which spreads them around. The counter is shared by all machines.
      angle = float(stillCounter) * STILL_STEP;
      ++stillCounter;
    }
    const cVector d(std::cos(angle), 0.0f, std::sin(angle));
    const cVector& normal = hit->normal;
    // Takes out the part along the normal so that the puff follows the ground. On a 45 degree rise
    // towards +x, d = (1, 0, 0) becomes (0.5, 0.5, 0), which gives heading 0 and slope 0.707.
    const cVector along = d - normal * d.Dotproduct(normal);
    const cVector u = NormaliseDirection(along);
    // One place stays free, because a completely full ring would have head equal to tail and look
    // empty.
    if (live >= FKSMOKE_RING - 1) {
      scanStart = slot;  // no room: the next scan starts with this machine
      return;
    }
    head = Wrap(head + 1);
    ++live;
    sSmokePuff& puff = ring[head];
    puff.position[0] = ground.x;
    puff.position[1] = ground.y;
    puff.position[2] = ground.z;
    puff.birth = now;
    puff.heading = std::atan2(u.z, u.x);
    puff.slope = u.y;
    puff.height = height;
    puff.live = 1;
  }
}

// Copies count puffs, starting at from, into their triangles. Starting two before the end with a
// count of 5 locks two triangles there and three at the start.
void cFKSmoke::WriteRecords(int from, int count) {
  cRender* render = EffectsRender();
  if (!render || !vertices || count <= 0) return;
  // One run up to the last triangle, and a second from the first when the range wraps.
  const int first = count < FKSMOKE_RING - from ? count : FKSMOKE_RING - from;
  const int runs[2][2] = {{from, first}, {0, count - first}};
  for (const auto& run : runs) {
    if (run[1] <= 0) continue;
    void* data = nullptr;
    render->LockVertexArray(vertices, &data, 3 * run[0], 3 * run[1]);
    auto* v = static_cast<sFKSmokeVertex*>(data);
    if (!v) continue;
    for (int r = 0; r < run[1]; ++r) {
      const sSmokePuff& puff = ring[run[0] + r];
      // Brings the heading into the range from 0 to two pi: -1.571 becomes 4.712.
      const float heading = puff.heading - TWO_PI * std::floor(puff.heading / TWO_PI);
      for (int k = 0; k < 3; ++k) {
        sFKSmokeVertex& out = v[3 * r + k];
        std::memcpy(out.n, puff.position, sizeof out.n);
        out.uv1[0] = puff.birth;
        out.uv1[1] = float(puff.live);
        out.uv2[0] = puff.slope;
        out.uv2[1] = puff.height;
        out.p[2] = heading;
      }
    }
    render->UnlockVertexArray(vertices);
  }
}

void cFKSmoke::Draw() {
  if (EffectsProbe) EffectsProbe("FKSmoke.Draw", 0);
  cRender* render = EffectsRender();
  if (!render || !vertices || !indices) return;
  const float now = Seconds();
  const int h0 = head;
  int live = head - tail;
  if (live < 0) live += FKSMOKE_RING;
  // Puffs are added in order of time, so the loop can stop at the first one still young enough. It
  // leaves at least one, so after the first puff live does not return to 0.
  while (ring[tail].birth + lifetime < now && live > 1) {
    tail = Wrap(tail + 1);
    --live;
  }
  if (players && *players) {
    // partDensity is the number of draws from one scan to the next, so a larger value gives fewer
    // puffs.
    if (++frameCounter >= partDensity) {
      frameCounter = 0;
      Scan(now, live);
    }
  }
  int written = head - h0;
  if (written < 0) written += FKSMOKE_RING;
  WriteRecords(h0, written);

  float constants[FKSMOKE_REGISTERS][4];
  ViewProjectionConstants(render, constants[0]);
  cMatrix view;
  render->GetViewMatrix(&view);
  const sBillboardAngles angles = BillboardAngles(view);
  StoreRegister(constants, 4, 0, 1, 2, -1);
  StoreRegister(constants, 5, 0, 5, 10, 0.5f);
  StoreRegister(constants, 6, std::sin(angles.yaw), std::cos(angles.yaw), -std::sin(angles.yaw), 0.05f);
  StoreRegister(constants, 7, std::sin(angles.pitch), std::cos(angles.pitch), -std::sin(angles.pitch), 0);
  StoreRegister(constants, 8, now, 1.5f, 0.7769f, verticalShift);
  StoreRegister(constants, 9, 3.141593f, 0.5f, 6.283185f, 0.1591549f);
  // This register and the next hold the first four series coefficients of cosine and sine, such as
  // 1/24 = 0.04166667 and 1/120 = 0.008333334.
  StoreRegister(constants, 10, 1, -0.5f, 0.04166667f, -0.001388889f);
  StoreRegister(constants, 11, 1, -0.1666667f, 0.008333334f, -0.0001984127f);
  StoreRegister(constants, 12, particleSize, particleSpeed, rotationSpeed, 0);
  std::memcpy(constants[13], color, sizeof color);
  FogRegister(render, constants[14]);
  // Leaves before the custom shader is switched on, so there is nothing for EndCustomShaderDraw to
  // undo.
  if (live == 0) return;
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexShaderConstant(0, constants, FKSMOKE_REGISTERS);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, firstVertex);
  // The run may pass the last triangle, where the doubled indices carry it on to the first. Its
  // vertices can then lie at both ends, so the range given is the whole array.
  render->ShowIndexedPrimitive(&material, PARTICLE_TRIANGLE_LIST, firstIndex + 3 * tail, live, 0, VERTICES);
  render->EndCustomShaderDraw();
}

void cFKSmoke::Warm() {
  WarmFamily(EffectsRender(), vertexShader, vertices, indices, firstVertex, firstIndex, &material, 1);
}
