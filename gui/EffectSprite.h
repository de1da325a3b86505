// A sprite with the flames' growth and colour ramp, stepped once per call, that can move to its out position and
// fade; faded to nothing it hides.
#pragma once
#include "gui/FlameSprite.h"

struct sImageDesc;

constexpr int SPRITE_MODE_NONE = 0;
constexpr int SPRITE_MODE_MOVE = 1;
constexpr int SPRITE_MODE_FADE = 4;

class cEffectSprite : public cFlameSprite {
 public:
  void Init(const sImageDesc& desc);
  void Render();
  void UpdateFlashAlpha();
  void UpdateClock() { UpdateAnimClock(); }
  // From the position to the out position, in seconds of simulated time.
  void StartMove(float duration, float delay);
  void MoveTo(float x, float y, float z, float duration, float delay);
  void StepMove();
  void StartFade(float from, float to, float delay, float duration);
  void StepFade();
  void Unused() {}
  int GetMode() const { return mode; }

 private:
  s32 mode = SPRITE_MODE_NONE;
  float fadeFromValue = 0, fadeToValue = 0, fadeDelayS = 0, fadeDurationS = 0, fadeStartMs = 0;
  cVector moveFrom{0, 0, 0}, moveTo{0, 0, 0};
  float moveDelayS = 0, moveDurationS = 0, moveStartMs = 0;
};
