// The smoke trails of damaged vehicles. An emitter follows its vehicle: every frame the scene task hands it the
// vehicle's smoke point, which is stamped into the particles born since the last frame, so the trail stays where the
// smoke left the vehicle. A stopped trail, or one whose kind or level of detail changed, is detached and fades out.
#pragma once
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "kernel/Vector.h"
#include "platform/win/WinTypes.h"

enum eCarSmokeSize { CARSMOKE_SMALL = 0, CARSMOKE_MEDIUM = 3, CARSMOKE_BIG = 6 };
constexpr int CARSMOKE_TYPES = 9;
constexpr int CARSMOKE_RING = 100;  // particles a slot
constexpr int CARSMOKE_REGISTERS = 28;
constexpr int CARSMOKE_RANDOM_TABLE = 40;

struct sCarSmokeEmitter : sEmitter {
  float lastUpdate = 0.0f;
  cVector lastPosition{0, 0, 0};
  cVector direction{0, 1, 0};
  int level = 0;
  int vehicle = -1;  // -1: detached
  int type = 0;
};

class cCarSmoke : public cEffectFamily {
 public:
  cCarSmoke() : cEffectFamily("CarSmoke") {}
  ~cCarSmoke() override;

  // capacity: the emitters, also the number of vehicle indices.
  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // vehicle 0..capacity-1, type 0-8 (size base CARSMOKE_SMALL/MEDIUM/BIG plus the damage step), world position.
  void Update(int vehicle, int type, const float position[3]);
  void Stop(int vehicle);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  bool BuffersLive() const { return live != 0; }
  int GetPoolSize() const { return poolSize; }
  const sEmitterList& GetEmitters() const { return emitters; }
  const sCarSmokeEmitter* EmitterOf(int vehicle) const {
    return vehicleTable && vehicle >= 0 && vehicle < poolSize ? vehicleTable[vehicle] : nullptr;
  }
  // The ring places that were born between two times of an emitter: [first, last] going up modulo the ring, or
  // count 0 when none was.
  sSlotRuns NewbornPlaces(const sCarSmokeEmitter& e, float from, float to) const;

  // The definition values, one per type.
  float particleSize[CARSMOKE_TYPES] = {};
  float particleSizeVariation[CARSMOKE_TYPES] = {};
  float particleSizeScale[CARSMOKE_TYPES] = {};
  float lifespan[CARSMOKE_TYPES] = {};
  float velocity[CARSMOKE_TYPES] = {};
  float dispersion[CARSMOKE_TYPES] = {};
  s32 particleNumber[CARSMOKE_TYPES] = {};
  float rotation[CARSMOKE_TYPES] = {};
  float rotationScale[CARSMOKE_TYPES] = {};
  float opacity[CARSMOKE_TYPES] = {};
  float opacityTime[CARSMOKE_TYPES] = {};
  float opacityType[CARSMOKE_TYPES] = {};
  float colour[3][CARSMOKE_TYPES] = {};
  float colourVariation[3][CARSMOKE_TYPES] = {};

 private:
  void ReadDefinitions();
  double Births(const sCarSmokeEmitter& e, float time) const;
  void WriteNewborn(sCarSmokeEmitter& e, const cVector& position, float now);
  void WritePlaces(int slot, int first, int last, const cVector& position);

  sCarSmokeEmitter* records = nullptr;
  sCarSmokeEmitter** vehicleTable = nullptr;
  sEmitterList emitters;
  int poolSize = 0;
  cShaderData material;
  sQuadArrays arrays;
  u32 vertexShader = 0;
  float* randomTable = nullptr;
  float constants[CARSMOKE_REGISTERS][4] = {};
  s32* effects = nullptr;
  sLodVariables lod;
  unsigned char live = 0;
};

// The definition file and its entry names, which the setup dialog writes back.
extern const char* const CarSmokeDefinitionFile;
extern const char* const* const CarSmokeEntries;
