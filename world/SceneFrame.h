// The pure rules of the scene task's frame, apart from the task so that they can be checked on their own: the smoke
// of damaged vehicles, the fog end, the distance factor, the flag models of the bases, the turret muzzles and the
// local soldier's view angles.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "world/HudFrameData.h"

class cRender;

// Saves the next "ScreenShot_%d.bmp" by ScreenshotCounter, skipping numbers whose files exist, and moves the
// counter past it.
void TakeScreenshot(cRender* render);
// The smoke of a vehicle by its name and health: false (no smoke) above 0.65 health or for a name outside the
// table; else the smoke point in vehicle space and the type (the name's kind plus 0, 1 or 2 by damage).
bool VehicleSmoke(const char* name, float health, cVector* point, int* type);
// A fog end of 0 is drawn as 180.
float DrawnFogEnd(float fogEnd);
// The level-of-detail factor of a frame: doubled while the viewed soldier zooms in (zoom below 0.99).
float FrameDistanceFactor(float distanceFactor, float zoom);
// The flag model of a base's team (0 red, 1 green, 2 none), or null for any other team.
const char* BaseFlagFile(int team);
// The advance of a model's moving parts: elapsed ms x rotation speed x 0.001, negated when moving backwards.
float MovingPartsAdvance(u32 now, u32 last, float speed, bool backwards);

// The two muzzles of a turret: the aim (up/down ud, left/right lr, radians), the gun's heading h, the weapon model's
// locator 0 (p, d) and locator 1 point q, the mount m (the control's locator 9), the dual-fire spread of the gun's
// data; results in physics space.
struct sTurretAim {
  float upDown, leftRight, heading;
  float udMax;
  bool dualFire;
  float spread;
  cVector p, d, q, mount;
};
struct sTurretMuzzles {
  cVector position[2], direction[2];
};
sTurretMuzzles TurretMuzzles(const sTurretAim& aim);

// The matrix of a vehicle's hand wheel: turned by the steering value about z, tilted to the locator's direction,
// moved to the locator and then into the vehicle's frame V.
cMatrix SteeringWheelMatrix(float steering, const cVector& locator, const cVector& direction, const cMatrix& vehicle);

// The local soldier's view angles in degrees from his body matrix (already turned to the view): elevation 0
// straight up, 90 level, 180 straight down; heading from +x.
void LocalViewAngles(const cMatrix& body, float* elevation, float* heading);
// The body matrix turned about y by `degrees`.
cMatrix TurnedBody(const cMatrix& body, float degrees);
