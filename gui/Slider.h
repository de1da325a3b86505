// The horizontal slider of a menulap: a knob dragged with the left mouse button along a track of 6.8 menu units,
// its offset mapped to a whole number of steps.
#pragma once
#include <memory>

#include "gui/MenuObject.h"

class cImage;

constexpr float SLIDER_TRACK = 6.8f;

class cSlider : public cMenuObject {
 public:
  cSlider();
  ~cSlider() override;

  // A step below 1 counts as 1, and fewer than one step as one step (both divide).
  void Init(const char* elementName, float x, float y, float z, float knobWidth, float knobHeight,
            const char* knobTexture, int value, int maxValue, int step);
  void Release();
  void Process(float mouseX, float mouseY);
  float GetValue() const;
  void SetValue(int value);
  cImage* GetKnobImage() const { return knobImage.get(); }
  int IsDragging() const { return dragging; }
  void OnPositionChanged() override;
  void OnFocusGained() override {}
  void OnFocusLost() override {}

 private:
  std::unique_ptr<cImage> knobImage;
  float knobOffset = 0;
  s32 dragging = 0;
  s32 steps = 1;
  s32 step = 1;
};
