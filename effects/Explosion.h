// The explosions: fireball, smoke and flying debris. An explosion of a kind starts its two layers where it happened
// and a number of part emitters on ballistic paths; every particle is animated by the vertex shader from its
// emitter's four constant registers. Each emitter lives in one of seven levels of detail chosen when it starts.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "kernel/Vector.h"

#include "platform/win/WinTypes.h"

class cVBuffer;
class cIBuffer;

enum eExplosionKind {
  EXPLOSION_MISSILE = 0,
  EXPLOSION_GRENADE = 1,
  EXPLOSION_CAR = 2,
  EXPLOSION_HK = 3,
  EXPLOSION_HKFINAL = 4,
  EXPLOSION_HKBULLETHIT = 5,
  EXPLOSION_FK = 6,
  EXPLOSION_GORRAN = 7,
  EXPLOSION_HKFALL = 8,
};
constexpr int EXPLOSION_KINDS = 8;  // those Spawn starts
constexpr int EXPLOSION_ENTRIES = 27;
constexpr int EXPLOSION_HKFALL_ENTRY = 26;
constexpr int EXPLOSION_LEVELS = 7;
constexpr int EXPLOSION_POOLS = EXPLOSION_ENTRIES * EXPLOSION_LEVELS;
constexpr int EXPLOSION_RANDOM_TABLE = 40;
constexpr int EXPLOSION_FIRST_EMITTER_REGISTER = 34;

// The definition file and its entry names by entry (none for the entries 24 and 25).
extern const char* const EXPLOSION_FILE;
extern const char* const EXPLOSION_ENTRY_NAMES[EXPLOSION_ENTRIES];
// The entries of parts, which alone know the emitter keys: every third from 2, so also 26.
bool ExplosionIsPartsEntry(int entry);

struct sExplosionEmitter : sEmitter {
  cVector position{0, 0, 0};
  cVector normal{0, 0, 0};
  cVector velocity{0, 0, 0};
  unsigned char ballistic = 0;
};

class cExplosion : public cEffectFamily {
 public:
  cExplosion() : cEffectFamily("Explosion") {}
  // The renderer's arrays go with Done; what is left here is the family's own memory.
  ~cExplosion() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  void CreateBuffers();
  void ReleaseBuffers();
  void CreateQualityBuffers(int quality);
  void ReleaseQualityBuffers();
  void ApplySettings();
  // kind 0 to 7; not ballistic from the scene task.
  void Spawn(int kind, cVector position, cVector normal, cVector velocity, bool ballistic);
  // At most "EmitterNumber" of "Explosion_HKFall_Parts" a second, all callers together.
  void SpawnHKFallParts(cVector position, cVector normal, cVector velocity);
  void StartEmitter(int entry, const cVector& position, const cVector& normal, const cVector& velocity,
                    bool ballistic);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();
  // The developer setup dialog, open from Init to Done while "Effects.ExplosionSetup" is 1.
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  static int Quads(int level) { return 100 >> level; }
  bool BuffersLive() const { return live != 0; }
  int GetBuiltQuality() const { return builtQuality; }
  int GetPoolSize() const { return poolSize; }
  const sEmitterList& GetPool(int pool) const { return pools[pool]; }
  bool HasLevelArrays(int level) const { return vertices[level] != nullptr; }
  const cShaderData& GetMaterial(int entry) const { return materials[entry]; }
  static float LastHKFallTime;  // one time for all callers and the whole run, -1 s at start

  // The definition values, one per entry.
  char texture[EXPLOSION_ENTRIES][PARTICLE_TEXTURE_NAME] = {};
  float particleSize[EXPLOSION_ENTRIES] = {};
  float particleSizeVariation[EXPLOSION_ENTRIES] = {};
  float particleSizeScale[EXPLOSION_ENTRIES] = {};
  float emitterLifespan[EXPLOSION_ENTRIES] = {};
  float particleLifespan[EXPLOSION_ENTRIES] = {};
  float velocity[EXPLOSION_ENTRIES] = {};
  float dispersion[EXPLOSION_ENTRIES] = {};
  float deceleration[EXPLOSION_ENTRIES] = {};
  s32 particleNumber[EXPLOSION_ENTRIES] = {};
  float rotation[EXPLOSION_ENTRIES] = {};
  float rotationScale[EXPLOSION_ENTRIES] = {};
  float opacity[4][EXPLOSION_ENTRIES] = {};
  float opacityTime[2][EXPLOSION_ENTRIES] = {};  // the keys 2 and 3
  float colour[3][4][EXPLOSION_ENTRIES] = {};    // red, green, blue
  float colourTime[2][EXPLOSION_ENTRIES] = {};
  float colourVariation[3][EXPLOSION_ENTRIES] = {};
  s32 emitterNumber[EXPLOSION_ENTRIES] = {};
  float emitterVelocity[EXPLOSION_ENTRIES] = {};
  float emitterDispersion[EXPLOSION_ENTRIES] = {};
  // Derived: the three slopes of each four-key ramp.
  float opacitySlope[3][EXPLOSION_ENTRIES] = {};
  float colourSlope[3][3][EXPLOSION_ENTRIES] = {};

  void ComputeSlopes(int entry);

 private:
  void ReadDefinitions();
  void OpenSetupDialog();
  static void CloseSetupDialog();
  static void EntryRead(void* family, int entry);
  void StartPart(int entry, const cVector& position, const cVector& normal, const cVector& velocity);
  void FillEntryRegisters(int entry, int level, const float* viewProjection, const cVector& eye);
  void FillEmitterRegisters(int j, const sExplosionEmitter& e, float now);

  sExplosionEmitter* records = nullptr;
  sEmitterList pools[EXPLOSION_POOLS];
  int poolSize = 0;
  cShaderData materials[EXPLOSION_ENTRIES];
  cVBuffer* vertices[EXPLOSION_LEVELS] = {};
  cIBuffer* indices[EXPLOSION_LEVELS] = {};
  int firstVertex[EXPLOSION_LEVELS] = {}, firstIndex[EXPLOSION_LEVELS] = {};
  int builtQuality = -1;
  u32 vertexShader = 0;
  float* randomTable = nullptr;
  float (*staging)[4] = nullptr;
  int registerCount = 0;
  s32* effects = nullptr;
  sLodVariables lod;
  unsigned char live = 0;
};
