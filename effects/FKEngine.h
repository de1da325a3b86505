// The engine flames of the flying machines: ten flickering sprites at each of a machine's two side engines and its
// rear engine, placed and animated by the vertex shader. The queue lives one frame: Add queues a machine, Draw
// draws every queued machine, sixteen to a batch, and empties the queue.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "platform/win/WinTypes.h"

class cVBuffer;
class cIBuffer;

constexpr int FKENGINE_SETS = 4;  // FK side, FK rear, HK side, HK rear
constexpr int FKENGINE_MACHINES = 64;
constexpr int FKENGINE_BATCH = 16;
constexpr int FKENGINE_PARTICLES = 30;  // a machine: ten an engine
constexpr int FKENGINE_RANDOM_VALUES = 40;

// One queued machine: its position, its three engines and its down direction in the world.
struct sFlameRecord : sEmitter {
  cVector position, engines[3], down;
  int kind = 0;  // 0 FK, 1 HK
};

class cFKEngine : public cEffectFamily {
 public:
  cFKEngine() : cEffectFamily("FKEngine") {}
  ~cFKEngine() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // kind 0: the FK offsets; any other: the HK offsets. Queued for the next Draw.
  void Add(const cMatrix& machine, int kind);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  bool BuffersLive() const { return live != 0; }
  const sEmitterList& GetQueue() const { return queue; }

  // The definition values, one per flame set, in the shader's order.
  float particleSizeX[FKENGINE_SETS] = {}, particleSizeY[FKENGINE_SETS] = {};
  float particleSizeVariationX[FKENGINE_SETS] = {}, particleSizeVariationY[FKENGINE_SETS] = {};
  float opacity[FKENGINE_SETS] = {}, opacityVariation[FKENGINE_SETS] = {};
  float red[FKENGINE_SETS] = {}, green[FKENGINE_SETS] = {}, blue[FKENGINE_SETS] = {};
  float redVariation[FKENGINE_SETS] = {}, greenVariation[FKENGINE_SETS] = {}, blueVariation[FKENGINE_SETS] = {};
  float distanceScaleX[FKENGINE_SETS] = {}, distanceScaleY[FKENGINE_SETS] = {};

 private:
  void ReadDefinitions();
  void Flush(cRender* render, int machines, int batch);

  sFlameRecord* records = nullptr;
  sEmitterList queue;
  cShaderData material;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
  u32 vertexShader = 0;
  s32* effects = nullptr;
  s32* distanceClamp = nullptr;  // "Effects.DistanceScaleClamp"; none: no limit
  float* randomTable = nullptr;
  float constants[PARTICLE_MAX_REGISTERS][4] = {};
  unsigned char live = 0;
};

// The definition file and its entry names, which the setup dialog writes back.
extern const char* const FKEngineDefinitionFile;
extern const char* const* const FKEngineEntries;
