// The missile smoke: a trail of puffs behind every flying missile. While its missile flies a trail drops a puff at
// the missile's place at a rate set by the puff life, the wanted number of puffs and the distance; the puffs stay
// where they fell and the vertex shader grows, turns, tints and fades each over its own life. One global object.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "platform/win/WinTypes.h"

class cVBuffer;
class cIBuffer;

constexpr int SMOKE_PUFFS = 180;  // a trail's ring of puff slots
constexpr int SMOKE_REGISTERS = 12;

// start: the last drop's time (0 when attached); slot: the trail's index, which selects its puff slots.
struct sSmokeTrail : sEmitter {
  sBulletNode* node = nullptr;
  unsigned char ending = 0;
  int nextPuff = SMOKE_PUFFS - 1;  // counts down, wrapping from 0 to 179
};

// One puff slot's corner vertex.
struct sSmokeVertex {
  float x, y, z;
  float size;      // 0.5 to 1
  float turn;      // -Rotation to Rotation
  float life;      // 0.4 to 1 x Lifespan
  float corner[2];
  float dropTime;  // 0 until the slot is used
  float variation;  // -1 to 1
};
static_assert(sizeof(sSmokeVertex) == 40);

class cMissileSmoke : public cEffectFamily {
 public:
  cMissileSmoke() : cEffectFamily("MissileSmoke") {}
  ~cMissileSmoke() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Every puff slot's turn and lifetime drawn anew and its corners set to the current size, the rest kept.
  void RedrawPuffs();
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  void AttachTrail(sBulletNode* node);
  void DetachTrail(sBulletNode* node);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  bool BuffersLive() const { return live != 0; }
  const sEmitterList& GetTrails() const { return trails; }

  // The definition values.
  float particleSize = 0.0f;
  float lifespan = 0.0f;
  s32 particleNumber = 0;
  float rotation = 0.0f;
  float opacity = 0.0f;
  float red = 0.0f, green = 0.0f, blue = 0.0f;
  float redVariation = 0.0f, greenVariation = 0.0f, blueVariation = 0.0f;

 private:
  void ReadDefinitions();
  void DropPuff(sSmokeTrail& trail, const cVector& at, float now);

  sSmokeTrail* records = nullptr;
  sEmitterList trails;
  int poolSize = 0;
  cShaderData material;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int baseVertex = 0, indexBase = 0;
  u32 vertexShader = 0;
  s32* effects = nullptr;
  sLodVariables lod;
  float constants[SMOKE_REGISTERS][4] = {};
  unsigned char live = 0;
};

// The smoke trails of flying missiles: one global family outside the scene task.
extern cMissileSmoke MissileSmoke;

// The definition file, which the setup dialog writes back.
extern const char* const MissileSmokeDefinitionFile;
