// The glows: the short flash of light of an explosion, one additive camera-facing quad a glow that the vertex shader
// sizes and fades. Not started when level geometry hides the place from the camera.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "platform/win/WinTypes.h"

class cPhEngine;
class cVBuffer;
class cIBuffer;

enum eGlowKind { GLOW_EMP = 8, GLOW_KINDS = 9 };
constexpr int GLOW_REGISTERS = 24;

class cGlow : public cEffectFamily {
 public:
  cGlow() : cEffectFamily("Glow") {}
  // The renderer's arrays go with Done; what is left here is the family's own memory.
  ~cGlow() override { delete[] records; }

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // kind 0 to 8; a physics engine hides a glow behind the level, null skips the test.
  void Spawn(int kind, const float pos[3], const float dir[3], cPhEngine* engine);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  bool BuffersLive() const { return live != 0; }
  float GetLifeLimit() const { return lifeLimit; }
  const sEmitterList& GetEmitters() const { return emitters; }

  // The definition values, one per kind.
  float particleSize[GLOW_KINDS] = {};
  float particleSizeScale[GLOW_KINDS] = {};
  float lifespan[GLOW_KINDS] = {};
  float distance[GLOW_KINDS] = {};
  float opacity[GLOW_KINDS] = {};
  float opacityTime[GLOW_KINDS] = {};
  float opacityType[GLOW_KINDS] = {};

 private:
  void ReadDefinitions();

  sEmitter* records = nullptr;
  sEmitterList emitters;
  int poolSize = 0;
  float lifeLimit = 0.0f;
  cShaderData material;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
  u32 vertexShader = 0;
  s32* effects = nullptr;
  float* camera[3] = {};
  float constants[GLOW_REGISTERS][4] = {};
  unsigned char live = 0;
};

// The definition file and its entry names, which the setup dialog writes back.
extern const char* const GlowDefinitionFile;
extern const char* const* const GlowEntries;
