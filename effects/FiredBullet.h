// The tracers: every flying projectile without a model of its own is queued again each frame and drawn as a streak
// along its path and a sprite across it. The geometry comes from two vertex shaders and three constant registers a
// tracer; the static vertex array carries only the quad corners and each tracer's register offset.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "effects/WeaponSlots.h"
#include "kernel/Vector.h"
#include "platform/win/WinTypes.h"

class cVBuffer;
class cIBuffer;

constexpr int TRACER_FRAME_REGISTERS = 8;

struct sTracer {
  sTracer* next = nullptr;
  cVector position{0, 0, 0};
  cVector direction{0, 0, 0};
  float length = 0.0f;  // from where the projectile was first seen
  int weaponSlot = 0;
};

class cFiredBullet : public cEffectFamily {
 public:
  cFiredBullet() : cEffectFamily("FiredBullet") {}
  ~cFiredBullet() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // Queues the node's tracer for the next Draw.
  void Add(sBulletNode* node);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  bool BuffersLive() const { return live != 0; }
  int GetBatchCapacity() const { return batchCapacity; }
  const sTracer* GetGroup(int key) const { return groups[key]; }
  int GetBatchKey(int slot) const { return batchKey[slot]; }

  // The definition values, one per weapon slot.
  char sideTexture[WEAPON_SLOTS][PARTICLE_TEXTURE_NAME] = {};
  char frontTexture[WEAPON_SLOTS][PARTICLE_TEXTURE_NAME] = {};
  float particleSideSizeX[WEAPON_SLOTS] = {};
  float particleSideSizeY[WEAPON_SLOTS] = {};
  float particleFrontSize[WEAPON_SLOTS] = {};
  float particleFrontPosition[WEAPON_SLOTS] = {};
  float opacityMinDistance[WEAPON_SLOTS] = {};
  float opacityMaxDistance[WEAPON_SLOTS] = {};

 private:
  void ReadDefinitions();
  void ClearQueue();
  void Pass(bool front, const cVector& eye);

  sTracer* records = nullptr;
  sTracer* free = nullptr;
  sTracer* groups[WEAPON_SLOTS] = {};
  cShaderData frontMaterial[WEAPON_SLOTS];
  cShaderData sideMaterial[WEAPON_SLOTS];
  int batchKey[WEAPON_SLOTS] = {};
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int baseVertex = 0, indexBase = 0;
  u32 sideShader = 0, frontShader = 0;
  int poolSize = 0;
  int registerCount = 0;
  int batchCapacity = 0;
  float (*staging)[4] = nullptr;
  s32* effects = nullptr;
  unsigned char live = 0;
};

// The definition file, which the setup dialog writes back.
extern const char* const FiredBulletDefinitionFile;
