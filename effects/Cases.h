// The spent cartridge cases a firing weapon throws out: small quads the vertex shader moves along a thrown path and
// animates through the weapon's texture atlas. Every shooter has one emitter for the weapon it fires; each shot
// writes one case, with its birth time, place and scattered ejection velocity, into the emitter's ring of 80.
#pragma once
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "kernel/Vector.h"
#include "platform/win/WinTypes.h"

constexpr int CASES_WEAPONS = 15;  // by weapon code
constexpr int CASES_RING = 80;     // cases a slot
constexpr int CASES_ROWS = 2;

struct sCasesEmitter : sEmitter {
  float lastCase = 0.0f;
  int weapon = 0;
  int nextPlace = CASES_RING - 1;  // counts down
  int tableIndex = -1;             // -1: detached from its shooter
};

class cCases : public cEffectFamily {
 public:
  cCases() : cEffectFamily("Cases") {}
  ~cCases() override;

  // capacity: the emitters; second: the shooters.
  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // shooter 0..shooters-1, row 0 or 1; the direction need not be of unit length.
  void Spawn(int shooter, int weaponCode, int row, const float pos[3], const float dir[3], const float vel[3]);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  // Whether a weapon code throws out cases.
  static bool Ejects(int weaponCode);
  // The ejection velocity from the weapon's direction, two draws of the generator and the shooter's velocity.
  cVector EjectionVelocity(int weaponCode, const cVector& direction, const cVector& shooterVelocity) const;

  bool BuffersLive() const { return live != 0; }
  int GetPoolSize() const { return poolSize; }
  const sEmitterList& GetEmitters() const { return emitters; }
  const sCasesEmitter* EmitterOf(int shooter, int row) const;

  // The definition values, one per weapon code.
  char texture[CASES_WEAPONS][PARTICLE_TEXTURE_NAME] = {};
  float particleSize[CASES_WEAPONS] = {};
  float initialVelocity[CASES_WEAPONS] = {};
  float dispersion[CASES_WEAPONS] = {};
  float lifespan[CASES_WEAPONS] = {};
  float animationTime[CASES_WEAPONS] = {};
  s32 animationRows[CASES_WEAPONS] = {};
  s32 animationColumns[CASES_WEAPONS] = {};

 private:
  void ReadDefinitions();

  sCasesEmitter* records = nullptr;
  sCasesEmitter** shooterTable = nullptr;
  sEmitterList emitters;
  int poolSize = 0;
  int shooters = 0;
  cShaderData materials[CASES_WEAPONS];
  sQuadArrays arrays;
  u32 vertexShader = 0;
  s32* effects = nullptr;
  unsigned char live = 0;
};

// The definition file and its entry names, which the setup dialog writes back.
extern const char* const CasesDefinitionFile;
extern const char* const* const CasesEntries;  // by weapon code, null for a code without cases
