/*
 * Defines the shared HUD values, zero at start, and the reset that gives the name tags their
 * defaults.
 */
#include "world/HudFrameData.h"

sNameLabel HudNameTags[HUD_NAME_TAGS] = {};
sHudTarget HudTargets[HUD_TARGETS] = {};
int HudTargetCount = 0;
cVector ObjectiveMarker{0, 0, 0};
cVector ObjectiveMarkerScreen{0, 0, 0};
float LocalViewElevation = 0;
float LocalViewHeading = 0;
int HudViewMode = 0;
u32 FrameCounter = 0;
int ScreenshotCounter = 0;

void ResetHudNameTags() {
  for (sNameLabel& tag : HudNameTags) {
    tag = sNameLabel{};
    // Zero would mean the machine faction.
    tag.team = 2;
    tag.spareInt = -1;
    tag.spareFloat = -1.0f;
  }
}
