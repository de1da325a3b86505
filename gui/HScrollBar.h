// The horizontal scroll bar: a slider over the values minimum .. maximum - 1 with an optional label showing the
// value, a grey look while disabled, and the element event MENU_EVENT_CHANGED when the user moves it. Its pictures
// draw in the page's "LayerHUD" layer; the slider glides to its place.
#pragma once
#include "gui/ScrollBarBase.h"

struct sScrollBarDesc;

class cHScrollBar : public cScrollBarBase {
 public:
  void Init(const sScrollBarDesc& d);
  // Per frame, only on an active page: tooltip, look, slider glide, mouse, drawing.
  void Render();
  // Only while the page is active and the bar enabled.
  void OnMouseButton(float x, float y, int unused, int action);

  // With notify, a value other than the current one raises MENU_EVENT_CHANGED; the value is then clamped.
  void SetValue(int v, int notify);
  int GetValue() const;
  int GetMinValue() const { return minimum; }
  // The largest value.
  int GetMaxValue() const;
  // The maximum itself is not a value: the range is maximum - minimum, clamped to 0..65535.
  void SetMaxValue(int maximum, int notify);
  // The left arrow takes (x, y)-(x + 14, y + 13), the right one (x + 16, y)-(x + 30, y + 13).
  void SetButtonsUL(float x, float y, float z);
  int IsInTrack(float x, float y) const;

  int GetRange() const { return range; }
  float GetKnob() const { return knob; }
  float GetSliderTargetX() const { return sliderTargetX; }

  void OnPositionChanged() override;

 private:
  s32 range = 0;
  s32 minimum = 0;
  s32 offset = 0;
  float travel = 0;
  float knob = 0;
  float sliderTargetX = 0;
};
