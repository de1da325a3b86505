/*
 * Holds the small state a text's owner drives through calls: key presses, alpha steps and one
 * pending text. The delay is polled against the simulated clock, whose milliseconds are turned
 * into seconds.
 */
#include "gui/TextExtras.h"

#include "gui/MenuObject.h"
#include "gui/MenuQuad.h"
#include "kernel/GameEngine.h"
#include "kernel/TextField.h"
#include "platform/input/DirectInput.h"

void sTextExtras::OnKey(cMenuObject& owner, int key, int state) {
  if (key == DIK_M && state == 1) autoUp = !autoUp;
  if (key != DIK_RETURN) return;
  if (state == 1) pressed = autoUp ? 1 : !pressed;
  if (state == 2) {
    if (autoUp) pressed = 0;
    owner.SetEvent(MENU_EVENT_CLICK);
  }
}

void sTextExtras::PulseAlpha() { alpha = static_cast<float>(MenuPulseByte()); }

void sTextExtras::FadeInStep() {
  alpha += 0.5f;
  if (alpha >= 255) {
    alpha = 255;
    fading = 0;
  }
}

// A second call replaces the text still waiting and restarts its delay.
void sTextExtras::SetDelayed(const char* text, float seconds) {
  CopyTextField(pendingText, text ? text : "");
  pendingDelay = seconds;
  pendingStart = static_cast<float>(cGameEngine::SimulatedTime);
  pendingActive = 1;
}

const char* sTextExtras::TakeDue() {
  if (!pendingActive) return nullptr;
  if ((static_cast<float>(cGameEngine::SimulatedTime) - pendingStart) * 0.001f < pendingDelay) return nullptr;
  // The flag drops first, so each text is handed out once.
  pendingActive = 0;
  return pendingText;
}
