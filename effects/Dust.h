// Dust: the puffs soldiers on foot, rolling and slipping wheels and falling HK machines raise from the ground. A puff
// is one octagon about its round texture that the vertex shader moves, grows, fades and colours from its start time,
// intensity, kind and ground material; the processor writes its vertices once, at the first draw after it starts.
// A source raises puffs by the game time it moves over, never by the frames drawn, so a trail is as dense at 20 fps
// as at 144; farther away, by level of detail, it raises fewer.
#pragma once
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "kernel/Vector.h"
#include "platform/win/WinTypes.h"

enum eDustKind {
  DUST_HUMAN_WALK = 0,
  DUST_HUMAN_RUN = 1,
  DUST_HUMAN_CROUCH = 2,
  DUST_HUMAN_LAY = 3,
  DUST_VEHICLE_ROLL = 4,
  DUST_VEHICLE_DIFF = 5,
  DUST_HK_SMOKE = 6,
};
constexpr int DUST_KINDS = 7;
constexpr int DUST_PUFFS = 2000;
constexpr int DUST_MATERIALS = 8;
constexpr int DUST_LEVELS = 7;
constexpr int DUST_REGISTERS = 68;
// A puff's radius over its distance from the eye where it starts to fade and where it is no longer drawn: a puff at
// the eye covered the whole view, and a run's trail of them millions of pixels a frame.
constexpr float DUST_FADE_START = 0.25f;
constexpr float DUST_FADE_END = 0.5f;
// A puff faded below this part of its opacity is not drawn: near the end of the fade it is at its largest (a fifth
// of the view) and adds a faint veil at the cost of a fifth of a screen of fragments.
constexpr float DUST_FADE_LEAST = 0.2f;
// A puff whose opacity is below half a step of an 8-bit channel leaves every pixel it blends over as it was: its
// quad is made empty instead of being rasterised for nothing (a fading trail spends a tenth to a quarter of its
// pixels below this).
constexpr float DUST_FAINTEST = 0.5f / 255.0f;
constexpr int DUST_RANDOM_TABLE = 40;
constexpr float DUST_MAX_INTENSITY = 10.0f;
// A source near the eye raises a puff every 1/30 s of game time, half as many per level of detail farther off.
constexpr float DUST_PUFFS_PER_SECOND = 30.0f;
// The longest step of the dust clock: a frame after a stall (a load, a paused game) raises at most this much time's
// puffs, so a source cannot fill the pool in one frame.
constexpr float DUST_LONGEST_STEP = 0.5f;

// The definition files: the kinds by their entry names, and the material factors in one entry.
extern const char* const DUST_FILE;
extern const char* const DUST_FACTOR_FILE;
extern const char* const DUST_FACTOR_ENTRY;
extern const char* const DUST_ENTRY_NAMES[DUST_KINDS];

// One place that raises dust (a soldier, a wheel's roll or its slip, a falling HK machine), held by its owner across
// frames: the part of its next puff grown so far, carried over so no puff is lost or doubled at any frame rate, and
// where it was at its last frame, so the puffs of a long frame lie along its way.
struct sDustSource {
  float owed = 0.0f;
  cVector last{0, 0, 0};
  s32 frame = -1;  // the dust clock's frame it last raised dust in
};

struct sDustPuff : sEmitter {
  cVector position{0, 0, 0};
  float intensity = 0.0f;
  float life = 0.0f;
  s32 kind = 0;
  s32 material = 0;
};

class cDust : public cEffectFamily {
 public:
  cDust() : cEffectFamily("Dust") {}
  ~cDust() override;

  // The pool is fixed; the capacity is only reported.
  bool Init(int capacity, int second = 0) override;
  void Done() override;
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // Steps the dust clock to the game time: once a frame, before its sources raise dust.
  void StartFrame();
  // A source raising dust this frame: the puffs its share of the frame's game time owes, started along its way
  // from its last position at the times they fell due. The HK smoke is not thinned by level of detail.
  void Raise(sDustSource& source, int kind, u32 material, cVector position, float intensity);
  // One puff now. kind 0-6 (stance 0-3, DUST_VEHICLE_ROLL 4, DUST_VEHICLE_DIFF 5, DUST_HK_SMOKE 6); material: a
  // collision-face flag word.
  void Spawn(int kind, u32 material, cVector position, float intensity);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();
  // The developer setup dialogs of the kinds and of the material factors, both open from Init to Done while
  // "Effects.DustSetup" is 1.
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR FactorSetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  bool BuffersLive() const { return live != 0; }
  const sEmitterList& GetPuffs() const { return puffs; }
  const sDustPuff* PuffAt(int slot) const {
    return records && slot >= 0 && slot < DUST_PUFFS ? &records[DUST_PUFFS - 1 - slot] : nullptr;
  }
  int PendingCount() const { return pending; }

  // "Particles/Dust.dat", one value per kind.
  float particleSize[DUST_KINDS] = {};
  float particleSizeVariation[DUST_KINDS] = {};
  float particleSizeScale[DUST_KINDS] = {};
  float velocity[DUST_KINDS] = {};
  float dispersion[DUST_KINDS] = {};
  float deceleration[DUST_KINDS] = {};
  float lifespan[DUST_KINDS] = {};  // seconds per unit of intensity
  float rotation[DUST_KINDS] = {};
  float opacity[DUST_KINDS] = {};
  float opacityTime[DUST_KINDS] = {};
  s32 opacityType[DUST_KINDS] = {};
  float colour[3][DUST_KINDS] = {};
  float colourVariation[3][DUST_KINDS] = {};
  // "Particles/DustFactor.dat", by material index; index 6 has no key and stays 1 in the registers.
  float factor[DUST_MATERIALS] = {};

 private:
  void ReadDefinitions();
  void OpenSetupDialogs();
  static void CloseSetupDialogs();
  void Start(int kind, u32 material, cVector position, float intensity, float start);
  void WritePending();
  void FillRegisters(cRender* render, float now);

  sDustPuff* records = nullptr;
  sEmitterList puffs;
  int newestPendingSlot = 0;
  int pending = 0;  // puffs started since the last draw, at most the pool
  cShaderData material;
  sQuadArrays arrays;
  u32 vertexShader = 0;
  float randomTable[DUST_RANDOM_TABLE] = {};
  float constants[DUST_REGISTERS][4] = {};
  s32* effects = nullptr;
  sLodVariables lod;
  // The dust clock: the game time of the current frame, the seconds since the last one, and the frame's number.
  float clockNow = 0.0f;
  float clockStep = 0.0f;
  s32 clockFrame = -1;
  unsigned char live = 0;
};
