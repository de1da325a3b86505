/*
 * Interpolates an element's x and y between two points, shaped by a curve. The slide methods
 * choose start and target and pass them to Start; the element's owner then calls StepElement while
 * IsSliding is true. Step works with the clock reading of the previous update, which is why Start
 * has to refresh the clock.
 */
#include "gui/ElementSlide.h"

#include <cmath>

#include "gui/MenuObject.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"

cElementSlide::cElementSlide() = default;
// Defined here because the header only declares cFunction, and unique_ptr needs the complete type
// to delete it.
cElementSlide::~cElementSlide() = default;

void cElementSlide::Init() {
  sliding = 0;
  clockPrev = clockNow = clockDelta = 0;
  curve = std::make_unique<cFunction>();
  curve->Load("menu\\slide.fv");
}

void cElementSlide::Release() { curve.reset(); }

void cElementSlide::Start(const cVector& at, const cVector& origin, const cVector& target, float seconds,
                          float wait, int hideFlag) {
  current = at;
  to = target;
  from = origin;
  duration = seconds;
  delay = wait;
  hide = hideFlag;
  sliding = 1;
  start = static_cast<float>(cGameEngine::SimulatedTime);
  UpdateClock();
}

void cElementSlide::UpdateClock() {
  clockNow = static_cast<float>(cGameEngine::SimulatedTime);
  clockDelta = clockNow - clockPrev;
  clockPrev = clockNow;
}

cVector cElementSlide::Step() {
  // A duration of 0 ends at once (AnimationFraction), and a curve that does not reach exactly 1 at the end would
  // otherwise keep the element sliding, and deaf to input, for good.
  const float fraction = AnimationFraction(clockNow, start, delay, duration);
  float f = curve ? curve->Value(fraction) : fraction;
  // A curve value that is not finite counts as arrival too: NaN does not compare equal to the
  // target, so the slide could not end.
  if (fraction >= 1 || !std::isfinite(f)) f = 1;
  // From 2 to 10 with f at 0.25 gives 4. With f at 1 the sum is the target itself, which the
  // comparison that ends the slide needs.
  if (current.x != to.x) current.x = f * to.x + (1 - f) * from.x;
  if (current.y != to.y) current.y = f * to.y + (1 - f) * from.y;
  UpdateClock();
  if (current.x == to.x && current.y == to.y) sliding = 0;
  return current;
}

void cElementSlide::SlideIn(cMenuObject& e, float seconds, float wait, int hideFlag) {
  const cVector out = e.GetOutPosition();
  e.SetPosition(out.x, out.y, out.z);
  Start(e.GetPosition(), out, e.GetHomePosition(), seconds, wait, hideFlag);
}

void cElementSlide::SlideOut(cMenuObject& e, float seconds, float wait, int hideFlag) {
  Start(e.GetPosition(), e.GetPosition(), e.GetOutPosition(), seconds, wait, hideFlag);
}

void cElementSlide::SlideTo(cMenuObject& e, const cVector& target, float seconds, float wait, int hideFlag) {
  Start(e.GetPosition(), e.GetPosition(), target, seconds, wait, hideFlag);
}

void cElementSlide::StepElement(cMenuObject& e) {
  const cVector at = Step();
  e.SetPosition(at.x, at.y, e.GetPosition().z);
}
