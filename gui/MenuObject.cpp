/*
 * Keeps the state menu elements have in common and lets subclasses react to changes: a setter that
 * has a hook stores its value first, so an override already sees the new state. Starting a slide
 * or fade only records its end points and timing; Animate then has to be called each frame to move
 * the position and opacity. It works on the time stored by the previous clock update. Parent and
 * layer are plain pointers that are not deleted here.
 */
#include "gui/MenuObject.h"

#include <cmath>
#include <utility>

#include "gui/MenuUtils.h"
#include "kernel/Crc32.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"

namespace {
// A parent chain from a description file may loop back on itself; no real layout nests this deep.
constexpr int MAX_PARENT_DEPTH = 64;
}  // namespace

cMenuObject::cMenuObject() = default;
cMenuObject::~cMenuObject() = default;

void cMenuObject::SetOpacity(int value) {
  // Only the low byte is kept: 256 becomes 0 and -1 becomes 255, so callers must clamp first, as
  // Animate does.
  opacity = value & 0xFF;
  OnOpacityChanged();
}

void cMenuObject::MakeMenuVertex(sMenuVertex* out, float x, float y, float z, u32 colour, float u, float v) {
  *out = {x, y, z, 0, 0, -1, colour, u, v};
}

// Two triangles share the diagonal from corner 0 to corner 2; base 4 gives 4, 5, 6 and 4, 6, 7.
void cMenuObject::MakeQuadIndices(u16* out, u16 base) {
  const u16 corners[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) out[i] = static_cast<u16>(base + corners[i]);
}

void cMenuObject::SetName(const char* text) {
  CopyTextField(name, text);
  // Hashed from the stored field rather than the argument, so the hash always belongs to the text
  // GetName returns.
  nameHash = NameHash(name);
}

void cMenuObject::SetGroup(const char* text) {
  CopyTextField(group, text);
  groupHash = NameHash(group);
}

void cMenuObject::SetTooltip(const char* text) { CopyTextField(tooltip, text); }

void cMenuObject::SetFocus(bool f) {
  if (enabled) focused = f;
  // The hooks run before the event is stored, so an event set inside a hook is replaced by the
  // focus or blur event.
  OnFocusChanging();
  if (f) {
    OnFocusGained();
    event = MENU_EVENT_FOCUS;
  } else {
    OnFocusLost();
    event = MENU_EVENT_BLUR;
  }
}

void cMenuObject::SetEnabled(bool e) {
  // Cleared directly instead of through SetFocus, so disabling raises no blur event and calls no
  // focus hook.
  if (!e) focused = 0;
  enabled = e;
  OnEnabledChanged();
}

void cMenuObject::SetPosition(float x, float y, float z) {
  position.Set(x, y, z);
  OnPositionChanged();
}

void cMenuObject::SetX(float x) {
  position.x = x;
  OnPositionChanged();
}

void cMenuObject::SetY(float y) {
  position.y = y;
  OnPositionChanged();
}

void cMenuObject::SetZ(float z) {
  position.z = z;
  OnPositionChanged();
}

cVector cMenuObject::GetWorldPosition() const {
  cVector world = position;
  const cMenuObject* up = parent;
  for (int depth = 0; up && depth < MAX_PARENT_DEPTH; ++depth, up = up->parent) world += up->position;
  return world;
}

void cMenuObject::SetPageOffset(float x, float y, float z) {
  pageOffset.Set(x, y, z);
  OnPageOffsetChanged();
}

void cMenuObject::SetWidth(float w) {
  width = w;
  OnWidthChanged();
}

void cMenuObject::SetHeight(float h) {
  height = h;
  OnHeightChanged();
}

void cMenuObject::SetWidthFactor(float factor, int anchorX) {
  sizeFactor.x = factor;
  anchor.x = static_cast<float>(anchorX);
}

void cMenuObject::SetHorizontalFill(float fraction, int anchorX, int mode) {
  sizeFactor.x = fraction;
  anchor.x = static_cast<float>(anchorX);
  // The saved corners are the full rectangle, so repeated calls do not shrink an already cut one.
  // With a = 0.2, b = 0.6 and fraction 0.5, c is 0.2: mode 0 shows 0.2 to 0.4, mode 1 shows 0.3 to
  // 0.5 and mode 2 shows 0.4 to 0.6.
  const float a = savedTexTopLeft.x;
  const float b = savedTexBottomRight.x;
  const float c = (b - a) * fraction;
  switch (mode) {
    case 0:
      texBottomRight.x = a + c;
      break;
    case 1:
      texTopLeft.x = (a + b - c) / 2;
      texBottomRight.x = (a + b + c) / 2;
      break;
    case 2:
      texTopLeft.x = b - c;
      break;
    default:
      break;
  }
}

cVector cMenuObject::GetDrawPosition() const {
  cVector at = position;
  // Only the direct parent is added, whereas GetWorldPosition climbs the whole chain and leaves
  // out the page offset.
  if (parent) at += parent->position;
  at += pageOffset;
  return at;
}

float cMenuObject::GetDrawWidth() const {
  float ux, uy;
  GetMenuScreenScale(800, 600, &ux, &uy);
  // Both sizeFactor and scale start at zero, so the drawn width stays 0 until each has been set.
  return width * ux * sizeFactor.x * scale.x;
}

float cMenuObject::GetDrawHeight() const {
  float ux, uy;
  GetMenuScreenScale(800, 600, &ux, &uy);
  return height * uy * sizeFactor.y * scale.y;
}

cVector cMenuObject::AnchoredCentre(const cVector& at, const cVector& anchor, float drawnWidth, float drawnHeight) {
  // Anchor 0 names the left (x) or top (y) edge, 1 the centre, 2 the right or bottom edge; y grows upwards.
  const auto shift = [](float a, float half) { return a == 0 ? half : (a == 2 ? -half : 0.0f); };
  // With a drawn size of 40 by 20 at (100, 50), anchor 0 on both axes puts the centre at (120,
  // 40), and anchor 2 puts it at (80, 60).
  return cVector(at.x + shift(anchor.x, drawnWidth / 2), at.y - shift(anchor.y, drawnHeight / 2), at.z);
}

void cMenuObject::SetTextureTopLeft(float u, float v, float w) {
  texTopLeft.Set(u, v, w);
  savedTexTopLeft = texTopLeft;
  OnTextureLimitsChanged();
}

void cMenuObject::SetTextureBottomRight(float u, float v, float w) {
  texBottomRight.Set(u, v, w);
  savedTexBottomRight = texBottomRight;
  OnTextureLimitsChanged();
}

void cMenuObject::SetTextureLimits(float u0, float v0, float w0, float u1, float v1, float w1) {
  texTopLeft.Set(u0, v0, w0);
  texBottomRight.Set(u1, v1, w1);
  savedTexTopLeft = texTopLeft;
  savedTexBottomRight = texBottomRight;
  OnTextureLimitsChanged();
}

void cMenuObject::SetParent(cMenuObject* element) {
  parent = element;
  OnParentChanged();
}

void cMenuObject::InitCommon(const char* nameText, const char* groupText, cMenuObject* layerElement,
                             const cVector& at) {
  SetName(nameText);
  SetGroup(groupText);
  SetLayer(layerElement);
  SetPosition(at.x, at.y, at.z);
}

void cMenuObject::SetLayer(cMenuObject* element) {
  layer = element;
  OnLayerChanged();
}

void cMenuObject::SetAnimCurve(const char* fileName) {
  animCurve = std::make_unique<cFunction>();
  animCurve->Load(fileName);
}

const char* cMenuObject::GetAnimCurveName() const {
  if (!animCurve) return nullptr;
  logWrite("Fv Name: %s", animCurve->name);
  return animCurve->name;
}

void cMenuObject::UpdateAnimClock() {
  const float t = static_cast<float>(cGameEngine::SimulatedTime);
  animDelta = t - animPrev;
  // The time kept in animNow is what the next Animate call measures with.
  animPrev = animNow = t;
}

void cMenuObject::SlideIn(float duration, float delay) {
  // The position itself does not change here; the first Animate call moves the element to the
  // start of the slide.
  slideFrom = outPosition;
  slideTo = homePosition;
  animFlags |= MENU_ANIM_SLIDE;
  slideDuration = duration;
  slideDelay = delay;
  slideStart = static_cast<float>(cGameEngine::SimulatedTime);
  UpdateAnimClock();
}

void cMenuObject::SlideOut(float duration, float delay) {
  SlideIn(duration, delay);
  // Exchanging the ends after SlideIn keeps its timing and runs the path from home to out.
  std::swap(slideFrom, slideTo);
}

void cMenuObject::StartFade(float duration, float delay, u32 from, u32 to) {
  fadeFrom = from & 0xFFFF;
  // A start of 0 is raised to 1 so that the element is already drawn when the fade begins.
  if (fadeFrom == 0) fadeFrom = 1;
  fadeTo = to & 0xFFFF;
  animFlags |= MENU_ANIM_FADE;
  fadeDuration = duration;
  fadeDelay = delay;
  fadeStart = static_cast<float>(cGameEngine::SimulatedTime);
  UpdateAnimClock();
}

void cMenuObject::FadeIn(float duration, float delay) { StartFade(duration, delay, fadeLow, fadeHigh); }

void cMenuObject::FadeOut(float duration, float delay) {
  // A fade-out never ends at 0, where the element would stop being drawn.
  StartFade(duration, delay, fadeHigh, fadeLow ? fadeLow : 1);
}

float AnimationFraction(float now, float start, float delay, float duration) {
  if (!(duration > 0)) return 1;
  // Clock times are in milliseconds, delay and duration in seconds: now 2500, start 1000, delay
  // 0.5 and duration 2 give s = 1 and a result of 0.5.
  float s = (now - start) * 0.001f - delay;
  if (s > duration) s = duration;
  // The negated test also turns a NaN into 0.
  if (!(s > 0)) s = 0;
  return s / duration;
}

float cMenuObject::CurveAt(float fraction) const { return animCurve ? animCurve->Value(fraction) : fraction; }

void cMenuObject::Animate() {
  if (animFlags & MENU_ANIM_SLIDE) {
    const float linear = AnimationFraction(animNow, slideStart, slideDelay, slideDuration);
    const float u = CurveAt(linear);
    for (int axis = 0; axis < 3; ++axis) position[axis] = (1 - u) * slideFrom[axis] + u * slideTo[axis];
    OnPositionChanged();
    // The end is judged by the linear fraction, not the curve value, so the slide stops on time
    // even if the curve does not finish at 1; the element then rests where the curve left it.
    if (linear >= 1) animFlags &= ~MENU_ANIM_SLIDE;
  }
  if (animFlags & MENU_ANIM_FADE) {
    const float linear = AnimationFraction(animNow, fadeStart, fadeDelay, fadeDuration);
    const float u = CurveAt(linear);
    const float value = (1 - u) * static_cast<float>(fadeFrom) + u * static_cast<float>(fadeTo);
    // Compared as a float first, so that no value out of the int range is converted.
    const int level = !(value > 0) ? 0 : (value >= 255 ? 255 : static_cast<int>(value));
    SetOpacity(level);
    if (linear >= 1) animFlags &= ~MENU_ANIM_FADE;
  }
  // Updated last, so this frame's time takes effect in the next call.
  UpdateAnimClock();
}
