// The slide of a composite element (menulap, horizontal pipe, counter): from a start point to a target over a
// duration after a delay, shaped by the curve "menu\slide.fv", on a clock of simulated milliseconds.
#pragma once
#include <memory>

#include "kernel/Types.h"
#include "kernel/Vector.h"

class cFunction;
class cMenuObject;

class cElementSlide {
 public:
  cElementSlide();
  ~cElementSlide();

  // Loads the curve, which is required game data; the clock starts at zero.
  void Init();
  void Release();
  // `hide` is kept and never read.
  void Start(const cVector& current, const cVector& from, const cVector& to, float duration, float delay, int hide);
  void UpdateClock();
  // One step on the clock of the previous update: the point reached. The slide ends on its target; an axis already
  // there is not recomputed.
  cVector Step();
  bool IsSliding() const { return sliding != 0; }
  // The element's own slides: in from its out position to its home position, out from where it is, or to a point;
  // a step moves the element (its z stays).
  void SlideIn(cMenuObject& element, float duration, float delay, int hide);
  void SlideOut(cMenuObject& element, float duration, float delay, int hide);
  void SlideTo(cMenuObject& element, const cVector& target, float duration, float delay, int hide);
  void StepElement(cMenuObject& element);

 private:
  s32 sliding = 0;
  float duration = 0;
  float clockPrev = 0, clockNow = 0, clockDelta = 0;
  float start = 0;
  std::unique_ptr<cFunction> curve;
  float delay = 0;
  cVector to{0, 0, 0}, from{0, 0, 0}, current{0, 0, 0};
  s32 hide = 0;
};
