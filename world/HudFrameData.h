// What the scene task works out for the HUD each frame: the name tags over the players, the target table of the
// lock display and the projected objective marker. The scene task writes them, the HUD reads them (and sets the
// marker's world point).
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"

constexpr int HUD_NAME_TAGS = 64;
constexpr int HUD_TARGETS = 64;
constexpr int HUD_NAME_TAG_TEXT = 256;

struct sNameLabel {
  char text[HUD_NAME_TAG_TEXT];
  cVector screen;  // x and y in -1..1, z the depth (above 0 in front of the camera)
  cVector world;
  float distance;
  int state;          // 1: in sight, show the label
  int previousState;  // what the HUD acted on last; the HUD's own
  int team;           // 0 machine faction, otherwise green
  int spareInt;       // reset to -1, unused
  float spareFloat;   // reset to -1.0, unused
};

struct sHudTarget {
  cVector screen;
  cVector world;
  cVector cornerScreen[2];  // the two further pairs the HUD fills itself
  cVector cornerWorld[2];
  cVector angles;  // elevation and bearing difference in degrees, 0
  float distance;
  int flag;
  float health;  // 0..1
};

extern sNameLabel HudNameTags[HUD_NAME_TAGS];
extern sHudTarget HudTargets[HUD_TARGETS];
extern int HudTargetCount;
extern cVector ObjectiveMarker;
extern cVector ObjectiveMarkerScreen;
extern float LocalViewElevation;  // degrees: 0 straight up, 90 level, 180 straight down
extern float LocalViewHeading;    // degrees
// The HUD's view mode; while 1 or 2 the frame keeps it at 1 for the vehicle camera, 2 otherwise.
extern int HudViewMode;
extern u32 FrameCounter;       // drawn world frames
extern int ScreenshotCounter;  // the number in the next "ScreenShot_%d.bmp"

// The reset the first-person view gives the name tags: empty, not shown, team 2, the spare fields -1.
void ResetHudNameTags();
