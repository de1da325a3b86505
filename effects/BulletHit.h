// The bullet hits: the spray of dust, chips, sparks or blood where a bullet strikes, one of 24 impact types (the
// twelve materials and their plasma looks). Each type has seven pools, one per level of detail, whose levels carry
// fewer particles a slot the coarser they are; the vertex shader animates every particle from its emitter's three
// constant registers, uploaded in batches. One shooter cannot stack the same impact on one spot.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "kernel/Vector.h"
#include "platform/win/WinTypes.h"

class cVBuffer;
class cIBuffer;

constexpr int BULLETHIT_PLASMA = 12;  // added to a material's type for plasma weapons
constexpr int BULLETHIT_TYPES = 24;
constexpr int BULLETHIT_LEVELS = 7;
constexpr int BULLETHIT_POOLS = BULLETHIT_TYPES * BULLETHIT_LEVELS;
constexpr int BULLETHIT_SOURCES = 64;
constexpr int BULLETHIT_RANDOM_TABLE = 40;
constexpr int BULLETHIT_FIRST_EMITTER_REGISTER = 25;

// The entry names of both definition files (the plasma file's fill the types from BULLETHIT_PLASMA on).
extern const char* const BULLETHIT_ENTRIES[BULLETHIT_PLASMA];
// The normal file (types 0 to 11) and the plasma file (types 12 to 23).
extern const char* const BULLETHIT_FILES[2];

struct sBulletHitEmitter : sEmitter {
  cVector position{0, 0, 0};
  cVector direction{0, 0, 0};
};

class cBulletHit : public cEffectFamily {
 public:
  cBulletHit() : cEffectFamily("BulletHit") {}
  // The renderer's arrays go with Done; what is left here is the family's own memory.
  ~cBulletHit() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // source: the shooter's scene-player slot or -1; type 0 to 23; the direction need not be of unit length.
  void Spawn(int source, int type, const float pos[3], const float dir[3]);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();
  // The developer setup dialog, open from Init to Done while "Effects.BulletHitSetup" is 1.
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  static int Particles(int level) { return 100 >> level; }
  bool BuffersLive() const { return live != 0; }
  int GetPoolSize() const { return poolSize; }
  const sEmitterList& GetPool(int pool) const { return pools[pool]; }
  const cShaderData& GetMaterial(int type) const { return materials[type]; }

  // The repeat memory of every (source, type): the last impact's time (0: none yet) and place. It lasts for the
  // whole run of the program.
  static float RepeatTime[BULLETHIT_SOURCES][BULLETHIT_TYPES];
  static cVector RepeatPosition[BULLETHIT_SOURCES][BULLETHIT_TYPES];

  // The definition values, one per type.
  char texture[BULLETHIT_TYPES][PARTICLE_TEXTURE_NAME] = {};
  float particleSize[BULLETHIT_TYPES] = {};
  float particleSizeVariation[BULLETHIT_TYPES] = {};
  float timeDelay[BULLETHIT_TYPES] = {};
  float dispersion[BULLETHIT_TYPES] = {};
  float emitterLifespan[BULLETHIT_TYPES] = {};
  float particleLifespan[BULLETHIT_TYPES] = {};
  float velocity[BULLETHIT_TYPES] = {};
  s32 particleNumber[BULLETHIT_TYPES] = {};
  float rotation[BULLETHIT_TYPES] = {};
  float opacity[BULLETHIT_TYPES] = {};
  float opacityTime[BULLETHIT_TYPES] = {};
  float opacityType[BULLETHIT_TYPES] = {};
  float red[BULLETHIT_TYPES] = {};
  float green[BULLETHIT_TYPES] = {};
  float blue[BULLETHIT_TYPES] = {};
  float distanceScale[BULLETHIT_TYPES] = {};

 private:
  void ReadDefinitions();
  void OpenSetupDialog();
  static void CloseSetupDialog();
  void FillTypeRegisters(int type, int level, const float* viewProjection, const cVector& eye, float now);
  void FillEmitterRegisters(int j, int type, const sBulletHitEmitter& e, float now, const cMatrix& view);

  sBulletHitEmitter* records = nullptr;
  sEmitterList pools[BULLETHIT_POOLS];
  int poolSize = 0;
  cShaderData materials[BULLETHIT_TYPES];
  cVBuffer* vertices[BULLETHIT_LEVELS] = {};
  cIBuffer* indices[BULLETHIT_LEVELS] = {};
  int firstVertex[BULLETHIT_LEVELS] = {}, firstIndex[BULLETHIT_LEVELS] = {};
  u32 vertexShader = 0;
  float* randomTable = nullptr;
  float (*staging)[4] = nullptr;
  int registerCount = 0;
  s32* effects = nullptr;
  s32* distanceScaleClamp = nullptr;
  float* timeDiv = nullptr;
  float* repeatDistance = nullptr;
  sLodVariables lod;
  unsigned char live = 0;
};
