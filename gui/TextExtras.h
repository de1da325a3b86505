// What the world text and the colour label have beyond their layout: an Enter/M key handler with a pressed state,
// an alpha that pulses or fades in, a text set after a delay, and a free integer. Nothing in the game drives these
// yet; both classes keep them so that their owners can.
#pragma once
#include "kernel/Types.h"

class cMenuObject;

constexpr int TEXT_EXTRAS_SIZE = 256;  // a delayed text holds 255 characters and the end

struct sTextExtras {
  s32 autoUp = 1;
  s32 pressed = 0;
  float alpha = 255;
  s32 fading = 0;
  s32 spare = 0;
  char pendingText[TEXT_EXTRAS_SIZE] = {};
  float pendingDelay = 0, pendingStart = 0;
  s32 pendingActive = 0;

  // Enter toggles the pressed state or, with auto-up, follows the key; its release raises a click on `owner`.
  // M inverts auto-up.
  void OnKey(cMenuObject& owner, int key, int state);
  // The alpha follows the menu pulse.
  void PulseAlpha();
  // The alpha rises by 0.5 a step; at 255 the fade ends.
  void FadeInStep();
  // `text` (cut to 255 characters) becomes due `seconds` of simulated time from now.
  void SetDelayed(const char* text, float seconds);
  // The delayed text once its time has come (it is then forgotten), else null.
  const char* TakeDue();
};
