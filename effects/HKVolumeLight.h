// The search-light beams of the HK machines: each beam a stack of twenty textured slices that the vertex shader
// spreads along the beam. Beams live one frame: Add queues one, Draw draws them all, newest first, and forgets them.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"

class cVBuffer;
class cIBuffer;

constexpr int HKLIGHT_SLICES = 20;
constexpr int HKLIGHT_FIXED_REGISTERS = 9;

struct sBeamRecord : sEmitter {
  cVector origin, direction;
  float length = 0.0f;
};

class cHKVolumeLight : public cEffectFamily {
 public:
  cHKVolumeLight() : cEffectFamily("HKVolumeLight") {}
  ~cHKVolumeLight() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // Dropped when the pool has no free beam left this frame.
  void Add(const float origin[3], const float direction[3], float length);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  bool BuffersLive() const { return live != 0; }
  // Beams a batch: (registers - 9) / 2.
  int BatchCapacity() const { return batchCapacity; }

 private:
  void Flush(cRender* render, int beams);

  sBeamRecord* records = nullptr;
  sEmitterList queue;
  cShaderData material;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
  u32 vertexShader = 0;
  int poolSize = 0;
  s32* effects = nullptr;
  int registers = 0;
  int batchCapacity = 0;
  float (*constants)[4] = nullptr;
  unsigned char live = 0;
};
