/*
 * Runs a looping growth animation on a sprite, together with at most one move or fade. The start
 * methods record their values and set the mode, so a new move or fade replaces the running one;
 * Render steps the active mode, stages the quad and then advances life by 0.05. Moves and fades
 * follow simulated time, while the growth depends on the number of calls.
 */
#include "gui/EffectSprite.h"

#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "kernel/GameEngine.h"

namespace {
float Now() { return static_cast<float>(cGameEngine::SimulatedTime); }
}  // namespace

void cEffectSprite::Init(const sImageDesc& desc) {
  cImage::Init(desc);
  mode = SPRITE_MODE_NONE;
  life = 0;
}

void cEffectSprite::StartMove(float duration, float delay) { MoveTo(outPosition.x, outPosition.y, outPosition.z, duration, delay); }

void cEffectSprite::MoveTo(float x, float y, float z, float duration, float delay) {
  moveFrom = position;
  moveTo.Set(x, y, z);
  moveDurationS = duration;
  moveDelayS = delay;
  moveStartMs = Now();
  mode = SPRITE_MODE_MOVE;
}

void cEffectSprite::StepMove() {
  const float f = AnimationFraction(Now(), moveStartMs, moveDelayS, moveDurationS);
  SetPosition(moveFrom.x + (moveTo.x - moveFrom.x) * f, moveFrom.y + (moveTo.y - moveFrom.y) * f,
              moveFrom.z + (moveTo.z - moveFrom.z) * f);
  if (f >= 1) mode = SPRITE_MODE_NONE;
}

void cEffectSprite::StartFade(float from, float to, float delay, float duration) {
  SetVisible(true);
  mode = SPRITE_MODE_FADE;
  fadeFromValue = from;
  fadeToValue = to;
  fadeDelayS = delay;
  fadeDurationS = duration;
  fadeStartMs = Now();
}

void cEffectSprite::StepFade() {
  // A duration that is not above zero ends the fade at once instead of dividing by zero.
  const bool instant = !(fadeDurationS > 0);
  float s = (Now() - fadeStartMs) * 0.001f - fadeDelayS;
  if (!instant && s > fadeDurationS) s = fadeDurationS;
  // Time within the delay counts as 0, which holds the start value.
  if (s < 0) s = 0;
  // A fade from 255 to 0 over 2 s with a delay of 1 s: 2 s after the start, s is 1, f is 0.5 and
  // the opacity 127.
  const float f = instant ? 1 : s / fadeDurationS;
  SetOpacity(static_cast<int>((1 - f) * fadeFromValue + f * fadeToValue));
  if (f >= 1) {
    mode = SPRITE_MODE_NONE;
    if (fadeToValue == 0) SetVisible(false);
  }
}

void cEffectSprite::UpdateFlashAlpha() { SetQuadColour(FlashColour()); }

void cEffectSprite::Render() {
  if (mode == SPRITE_MODE_MOVE) StepMove();
  if (mode == SPRITE_MODE_FADE) StepFade();
  if (IsShown() && life > 0) {
    // Opacity falls as the sprite grows: life 0.25 gives 191.
    opacity = static_cast<int>((1 - life) * 255) & 0xFF;
    if (IsFlashing())
      UpdateFlashAlpha();
    else
      UpdateColors();
    float ux = 1, uy = 1;
    GetMenuScreenScale(800, 600, &ux, &uy);
    cVector at = position;
    if (parent) at = at + parent->GetPosition();
    StageQuad(width * ux * sizeFactor.x * 2 * life, height * uy * sizeFactor.y * 3 * life, sizeFactor.z * life,
              cVector(at.x, at.y - life * 0.5f, at.z));
  }
  life += 0.05f;
  // Nothing is staged at life 0, so the new tilt first shows on the next, smallest quad.
  if (life > 1) {
    life = 0;
    SetAngle(RandomTilt());
  }
}
