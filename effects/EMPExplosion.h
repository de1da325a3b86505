// The EMP blast: an expanding sphere of lightning beams. The beams' shapes come from seeds written once into the
// vertex buffer; a blast carries only its place and start time, one constant register each, so the live blasts are
// drawn in batches of consecutive slots.
#pragma once
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "kernel/Vector.h"
#include "platform/win/WinTypes.h"

constexpr int EMP_BEAMS = 10;
constexpr int EMP_SEGMENTS = 7;  // quads a beam: its eight points joined
constexpr int EMP_RANDOM_TABLE = 160;
constexpr int EMP_FIRST_BLAST_REGISTER = 52;

struct sEMPBlast : sEmitter {
  cVector position{0, 0, 0};
};

class cEMPExplosion : public cEffectFamily {
 public:
  cEMPExplosion() : cEffectFamily("EMPExplosion") {}
  ~cEMPExplosion() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // Starts a blast; heightOut (when given) receives "SphereOrigoPosition", the height of the sphere's middle above
  // the hit. Nothing is written while the buffers are not live.
  void Spawn(float x, float y, float z, float* heightOut);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  bool BuffersLive() const { return live != 0; }
  int GetPoolSize() const { return poolSize; }
  const sEmitterList& GetBlasts() const { return blasts; }
  // f of the beams' birth spacing: the emitter's life over the beam's when shorter, else 1.
  float LifeFraction() const;

  // The definition values.
  float boundingSphereRadius = 0.0f;
  float beamCylinderRadius = 0.0f;
  s32 beamCylinderSegmentNumber = 0;
  float beamSizeStart = 0.0f;
  float beamSizeStop = 0.0f;
  float beamSizeVar = 0.0f;
  s32 beamNumber = 0;
  float beamLifespan = 0.0f;
  float emitterLifespan = 0.0f;
  float sphereOrigoPosition = 0.0f;
  float expansionSpeed = 0.0f;
  float opacity = 0.0f;

 private:
  void ReadDefinitions();
  void FillSharedRegisters(cRender* render);

  sEMPBlast* records = nullptr;
  sEmitterList blasts;
  int poolSize = 0;
  cShaderData material;
  sQuadArrays arrays;
  u32 vertexShader = 0;
  float* randomTable = nullptr;
  float (*staging)[4] = nullptr;
  int registerCount = 0;
  s32* effects = nullptr;
  unsigned char live = 0;
};

// The definition file, which the setup dialog writes back.
extern const char* const EMPExplosionDefinitionFile;
