// The HUD's shared values: the mode, the cursor, the chat target, the minimap layout and the readouts the
// first-person view writes each frame for the HUD to show. Values a lower layer reads live there: the chat flag
// and the minimap lattice in gui/MenuFlags.h, the minimap view in gui/Layer.h, the equipment choice and the view's
// flags in game/GameGlobals.h, the scene task's frame tables in world/HudFrameData.h.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "menus/FrontEndGlobals.h"  // HudOpacity, the profile's minimap opacity

struct sMinimapObject;

extern int HudMode;  // 0-6, 1 before the first Init
extern float HudCursorX, HudCursorY;
extern int ChatToTeam;    // the open chat goes to the own side (1) or to all (0)
extern int HudCastType;   // 0 soldier, 1 VarkonS or VarkonHeavy, 2 Infiltrator, 3 Fk, 4 Gorran, 5 Scout
extern cVector MinimapPosition;
extern float MinimapWidth, MinimapHeight;
extern cVector MinimapOffset;
extern float HudHealth, HudCarDamage;
extern int HudAmmo, HudClips, HudSecondaryAmmo, HudMagazineSize;
extern int HudWeaponHeat;
extern float HudSpread;
extern int HudNoise;

// The minimap's view of the world.
extern float MinimapScaleX, MinimapScaleY;
// The world box the map's picture covers: its corner of least x and z and its extents.
extern float MinimapWorldMinX, MinimapWorldMinZ;
extern float MinimapWorldSizeX, MinimapWorldSizeZ;
extern cVector MinimapHeading;  // (x, z) of the heading, z unused
extern int OwnPlayerIconExists;

// Lays the map's picture over the level's box (x and z, negative ones included). A box that is not finite, has
// less than a metre on a side or is wider than the largest level is refused and the map keeps its box.
bool SetMinimapWorld(float minX, float minZ, float maxX, float maxZ);
// Where a world point lies on the map's picture: u grows with x, v falls with z; 0..1 inside the box. A point that
// is not finite lies at the middle.
void MinimapPictureUV(const cVector& point, float* u, float* v);

// A vehicle's seat diagram from the weapons table.
constexpr int HUD_CARS = 30;
constexpr int HUD_CAR_SEATS = 8;
struct sHudCarData {
  char name[128];
  s32 seatCount;
  cVector seats[HUD_CAR_SEATS];
  s32 seatShown[HUD_CAR_SEATS];
  float left, top, right, bottom;
};
extern sHudCarData HudCarData[HUD_CARS];

// The last state of the Call-HK and disconnection indicators: their sounds and opacities change only on a change.
extern u8 CallHKShown;
extern u8 NetDisconnectShown;
