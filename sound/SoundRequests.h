// The small request records that the game posts with its sound events. The poster owns each record; the sound
// reads it while handling the event (the player action is copied when it is queued).
#pragma once
#include "kernel/Types.h"

constexpr int SOUND_REQUEST_WEAPON_NAME_SIZE = 67;  // as a weapon sound set's name

// EV_SFX_GAME_MESSAGE.
struct sGameMessageSound {
  s32 messageId;
  s32 team;
};

// EV_SFX_FAST_MESSAGE: a radio message; team 3 is the special cast and hears team 2's messages.
struct sFastMessageSound {
  s32 team;
  s32 messageId;
  s32 subId;
};

// EV_SFX_ZOOM.
struct sZoomSound {
  u8 zoomIn;
  s32 soldierId;
  char weapon[SOUND_REQUEST_WEAPON_NAME_SIZE];
};

// EV_SFX_ZOOM_STEP: `moving` 0 only stops the step sound.
struct sZoomStepSound {
  u8 zoomIn;
  s32 soldierId;
  u8 moving;
};

// EV_SFX_NIGHTVISION.
struct sNightVisionSound {
  s32 soldierId;
  u8 on;
};

// EV_SFX_PLAYER_ACTION: the result of a jump.
struct sPlayerActionSound {
  u8 ok;
  s32 soldierId;
};
