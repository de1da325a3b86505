// The vertical scroll bar: a number of positions and a value, moved by its arrows, by dragging in its track and by
// the wheel. It is also the y-scroll container of images, labels and list boxes: they move up half a menu unit per
// step of its value and are clipped to its band.
#pragma once
#include "gui/ScrollBarBase.h"

struct sScrollBarDesc;

// The most positions a bar takes (from a description or from a caller).
constexpr int SCROLL_BAR_MAX_POSITIONS = 65535;

class cScrollBar : public cScrollBarBase {
 public:
  void Init(const sScrollBarDesc& d);
  // Per frame: tooltip, wheel, slider, mouse, drawing.
  void Render();
  // A press in the track or on an arrow captures the mouse; any other action lets it go.
  void OnMouseButton(float x, float y, int unused, int action);

  // Clamped to 0..positions - 1 (-1 with no positions); value 0 puts the slider at the top.
  void SetValue(int v);
  int GetValue() const { return value; }
  // The number of positions, clamped to 0..65535; sizes the slider and applies the value again.
  void SetMaxValue(int n);
  int GetMaxValue() const { return positions; }
  int IsInTrack(float x, float y) const;
  // The arrows take the texel rectangle (x, y)-(x + 14, y + 13).
  void SetButtonsUL(float x, float y, float z);

  // The band of the menu plane the contained elements show in: {top, bottom}.
  const float* GetBand() const { return band; }
  void SetBand(float top, float bottom) {
    band[0] = top;
    band[1] = bottom;
  }
  float GetKnob() const { return knob; }
  float GetTravel() const { return travel; }
  float GetSliderY() const { return sliderY; }

  void OnPositionChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  void SizeSlider();

  s32 positions = 0;
  s32 value = 0;
  float travel = 0;
  float knob = 0;
  float sliderY = 0;
  float lastWheel = 0;
  float band[3] = {50, -50, 0};
};
