// The muzzle flashes: for a tenth of a second after a shot, a side quad streaking along the barrel and a front quad
// across it, made on the processor every frame with a fresh flicker, and a short point light. One flash a scene
// player (a slot-table entry), restarted by the next shot.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "effects/ParticleFamily.h"
#include "effects/WeaponSlots.h"
#include "kernel/Vector.h"
#include "platform/win/WinTypes.h"

class cVBuffer;
class cIBuffer;

constexpr float MUZZLE_FLASH_LIFE = 0.1f;

struct sMuzzleFlash : sEmitter {
  cVector position{0, 0, 0};
  cVector direction{0, 0, 0};  // as given, not normalised
  int weaponSlot = 0;
  int entry = 0;  // its slot-table entry
};

// The pre-lit vertex of the quads (position, ARGB colour, one texture pair).
struct sMuzzleVertex {
  float x, y, z;
  u32 colour;
  float u, v;
};
static_assert(sizeof(sMuzzleVertex) == 24);

class cMuzzleFire : public cEffectFamily {
 public:
  cMuzzleFire() : cEffectFamily("MuzzleFire") {}
  ~cMuzzleFire() override;

  // Reads the file (loading its textures) and builds the arrays for the family's whole life.
  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The setup dialog's window procedure (opened by Init when the family's setup switch is 1).
  static INT_PTR SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // slot: the scene-player slot; the entry is slot + row x capacity. A viewed player's shot makes nothing while a
  // scope is on.
  void Spawn(int slot, int weaponCode, int row, const float pos[3], const float dir[3], bool viewed);
  // Keeps the live flash of entry slot + row x capacity on the gun.
  void Move(int slot, int row, const float pos[3], const float dir[3]);
  // Adds the light of slot-table entry `entry`'s live flash to the grid's point lights.
  void PushLight(int entry, cLightGrid* grid);
  void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  // The light of an entry's live flash: false when there is none or it is over.
  bool LightOf(int entry, cVector* position, float* range, float colour[3]) const;
  // The two quads of a flash as seen from `eye`: side quad then front quad; draws the three flicker values.
  void MakeQuads(const sMuzzleFlash& flash, const cVector& eye, float now, sMuzzleVertex side[4],
                 sMuzzleVertex front[4]) const;
  const sMuzzleFlash* GetFlash(int entry) const;
  int GetBatchKey(int slot) const { return batchKey[slot]; }
  const sEmitterList& GetFlashes() const { return flashes; }
  const cShaderData& GetFrontMaterial(int slot) const { return frontMaterial[slot]; }
  const cShaderData& GetSideMaterial(int slot) const { return sideMaterial[slot]; }

  // The definition values, one per weapon slot.
  char frontTexture[WEAPON_SLOTS][PARTICLE_TEXTURE_NAME] = {};
  char sideTexture[WEAPON_SLOTS][PARTICLE_TEXTURE_NAME] = {};
  float particleFrontSize[WEAPON_SLOTS] = {};
  float particleFrontSizeVar[WEAPON_SLOTS] = {};
  float particleSideSize[WEAPON_SLOTS] = {};
  float particleSideSizeVar[WEAPON_SLOTS] = {};
  float rotation[WEAPON_SLOTS] = {};
  float opacity[WEAPON_SLOTS] = {};
  float red[WEAPON_SLOTS] = {};
  float green[WEAPON_SLOTS] = {};
  float blue[WEAPON_SLOTS] = {};
  float lightSize[WEAPON_SLOTS] = {};
  float lightRed[WEAPON_SLOTS] = {};
  float lightGreen[WEAPON_SLOTS] = {};
  float lightBlue[WEAPON_SLOTS] = {};

 private:
  void ReadDefinitions();
  static void EntryRead(void* family, int entry);
  void ReleaseTextures();
  void Free();

  sMuzzleFlash* records = nullptr;
  sEmitterList flashes;
  sMuzzleFlash** table = nullptr;
  cShaderData frontMaterial[WEAPON_SLOTS];
  cShaderData sideMaterial[WEAPON_SLOTS];
  int batchKey[WEAPON_SLOTS] = {};
  int groupStart[WEAPON_SLOTS] = {};
  int groupCount[WEAPON_SLOTS] = {};
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int baseVertex = 0, indexBase = 0;
  int rowSize = 0;  // the capacity: entries of one row
  int entries = 0;  // two rows
};

// The definition file, which the setup dialog writes back.
extern const char* const MuzzleFireDefinitionFile;
