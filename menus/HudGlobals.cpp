#include "menus/HudGlobals.h"

int HudMode = 1;
float HudCursorX = 0.5f, HudCursorY = 0.5f;
int ChatToTeam = 0;
int HudCastType = 0;
cVector MinimapPosition{0, 0, 0};
float MinimapWidth = 0, MinimapHeight = 0;
cVector MinimapOffset{0, 0, 0};
float HudHealth = 1.0f, HudCarDamage = 1.0f;
int HudAmmo = 0, HudClips = 0, HudSecondaryAmmo = 0, HudMagazineSize = 0;
int HudWeaponHeat = 0;
float HudSpread = 0.3f;
int HudNoise = 0;
float MinimapScaleX = 1.0f, MinimapScaleY = 1.0f;
float MinimapWorldSizeX = 487, MinimapWorldSizeZ = 600;
cVector MinimapHeading{0, 0, 0};
int OwnPlayerIconExists = 0;
sHudCarData HudCarData[HUD_CARS] = {};

u8 CallHKShown = 0;
u8 NetDisconnectShown = 0;
