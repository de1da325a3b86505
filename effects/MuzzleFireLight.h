// The light a shot throws on the level: at every shot the level's polygons within a cube around the muzzle are
// clipped to the cube and kept as a patch of triangles, drawn over the level for a short while with an additive
// fall-off from the muzzle in the weapon's light colour. Only a device with hardware vertex processing and pixel
// shaders of at least 1.1 draws it; on any other the family does nothing at all.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "effects/WeaponSlots.h"
#include "kernel/Plane.h"
#include "platform/win/WinTypes.h"

class cVBuffer;
class cIBuffer;

constexpr int MUZZLE_LIGHT_PATCHES = 64;
constexpr int MUZZLE_LIGHT_POINTS = 6144;     // a patch's triangle corners
constexpr int MUZZLE_LIGHT_POLYGONS = 512;    // level polygons a shot gathers
constexpr int MUZZLE_LIGHT_VERTICES = 24576;  // points a draw
constexpr int MUZZLE_LIGHT_CLIP_POINTS = 9;   // a triangle clipped by six planes

struct sLightPatch : sEmitter {
  cVector muzzle;
  cVector* points = nullptr;
  int count = 0;
  int weaponSlot = 0;
};

class cMuzzleFireLight : public cEffectFamily {
 public:
  cMuzzleFireLight() : cEffectFamily("MuzzleFireLight") {}
  ~cMuzzleFireLight() override;

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateBuffers();
  void ReleaseBuffers();
  void ApplySettings();
  // Builds or rebuilds the patch of slot-table entry `slot` around the muzzle.
  void Spawn(int slot, int weaponCode, const float pos[3], cPhEngine* engine);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  // Keeps the side of the plane where normal . p + d is not negative; `count` points in, the kept ones out.
  // `points` has room for MUZZLE_LIGHT_CLIP_POINTS.
  static void ClipPolygon(const cPlane& plane, int& count, cVector* points);
  // Hardware vertex processing and pixel shaders 1.1 or above.
  static bool CapableDevice();

  bool BuffersLive() const { return live != 0; }
  const sEmitterList& GetPatches() const { return patches; }
  const sLightPatch* PatchOfSlot(int slot) const;

  float lightRed[WEAPON_SLOTS] = {}, lightGreen[WEAPON_SLOTS] = {}, lightBlue[WEAPON_SLOTS] = {};
  float opacity = 0.0f, distance = 0.0f, lightSize = 0.0f, lifespan = 0.0f;

 private:
  void ReadDefinitions();
  void DrawPoints(cRender* render, int count);

  sLightPatch* records = nullptr;
  cVector* pointStore = nullptr;
  sEmitterList patches;
  sLightPatch** slots = nullptr;
  int slotCount = 0;
  cShaderData material;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
  u32 vertexShader = 0;
  s32* effects = nullptr;
  unsigned char capable = 0;
  unsigned char live = 0;
};

// The definition file, which the setup dialog writes back.
extern const char* const MuzzleFireLightDefinitionFile;
