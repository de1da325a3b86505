// One digit of a counter: it rolls like an odometer from its old character to the new one, one step every 0.15 s,
// the new digit dropping in from above while the old one drops out below.
#pragma once
#include <memory>

#include "gui/MenuObject.h"
#include "gui/MenuQuad.h"

class cFunction;

class cCounterDigits : public cMenuObject {
 public:
  cCounterDigits();
  ~cCounterDigits() override;

  // Sizes in pixels of the 800 x 600 screen; the font file is a strip of the ten digits side by side.
  void Init(const char* fontFile, float x, float y, float z, float widthPixels, float heightPixels);
  void Release();
  void Render();
  // A digit 0..9; its current target does not restart the roll, anything else is ignored.
  void SetDigit(int digit);
  void StepRoll();
  // Puts the strip column of digit character c ('0'..'9', others ignored) on the quad.
  void SetGlyph(char c);
  void ReloadTexture() { quad.ReloadTexture(); }
  void UpdateClock();
  // Alpha of the template from the curve over the pulse period (nothing uses it).
  void Pulse();

  bool IsAnimating() const { return animating != 0; }
  char GetTarget() const { return target; }
  char GetFrom() const { return from; }
  char GetTo() const { return to; }
  float GetStep() const { return t; }

 private:
  void DrawDigit(char c, float raise, float heightShare);

  cMenuQuad quad;
  sMenuVertex corners[4] = {};
  s32 animating = 0;
  float clockPrev = 0, clockNow = 0, clockDelta = 0;
  float stepStart = 0;
  std::unique_ptr<cFunction> curve;
  float pulsePeriod = 1.0f, pulseDelay = 0;
  float stepTime = 0.15f;
  float pulseStart = 0;
  char target = '0', from = '0', to = '0';
  float t = 0;
};
