/*
 * Keeps a knob's distance along its track and turns it into a stepped value. Init, SetValue and
 * dragging write knobOffset, from which GetValue computes its result. Process both draws the knob
 * and, while the slider has focus, moves it with the mouse; before Init there is no knob image and
 * it does nothing.
 */
#include "gui/Slider.h"

#include <cmath>

#include "gui/Image.h"
#include "gui/PieceDesc.h"
#include "kernel/Input.h"

namespace {
// 1 / 6.8 in single precision, as the value has always been computed.
constexpr float PER_TRACK_UNIT = 0.14705881f;
constexpr float KNOB_SHIFT = 0.2f;
}  // namespace

cSlider::cSlider() = default;
cSlider::~cSlider() { Release(); }

void cSlider::Init(const char* elementName, float x, float y, float z, float knobWidth, float knobHeight,
                   const char* knobTexture, int value, int maxValue, int stepSize) {
  step = stepSize < 1 ? 1 : stepSize;
  // At least 1, because offsets are computed by dividing by it; maxValue 100 and step 10 give 10
  // steps.
  steps = maxValue / step < 1 ? 1 : maxValue / step;
  knobImage = std::make_unique<cImage>();
  knobImage->Init(PieceImageDesc(GetName(), x, y, z, knobWidth, knobHeight));
  knobImage->UseOwnTexture(knobTexture);
  SetName(elementName);
  SetEnabled(true);
  SetPosition(x, y, z);
  SetTabStop(true);
  SetVisible(true);
  height = knobHeight * 0.06f;
  dragging = 0;
  knobOffset = static_cast<float>(value) / static_cast<float>(steps) * SLIDER_TRACK;
  OnPositionChanged();
}

void cSlider::Release() {
  if (knobImage) knobImage->Release();
  knobImage.reset();
}

void cSlider::OnPositionChanged() {
  if (knobImage) knobImage->SetPosition(position.x - KNOB_SHIFT + knobOffset, position.y, position.z);
}

void cSlider::Process(float mouseX, float mouseY) {
  if (!knobImage) return;
  if (HasFocus()) {
    const float dx = mouseX - position.x;
    // The active area reaches from position.y down by height; outside it the knob keeps its last
    // offset.
    if (dx > 0 && dx < SLIDER_TRACK && mouseY < position.y && mouseY > position.y - height &&
        cInput::GetMBState(0) == 3) {
      knobOffset = dx;
      knobImage->SetPosition(position.x - KNOB_SHIFT + dx, position.y, 0);
      dragging = 1;
      knobImage->Render();
      return;
    }
    dragging = 0;
  }
  knobImage->Render();
}

float cSlider::GetValue() const {
  // The track is cut into steps + 1 equal bands: with 10 steps of 10, an offset of 3.4 gives 0.5 *
  // 11 = 5.5, cut to 5, and so 50.
  return std::trunc(knobOffset * PER_TRACK_UNIT * static_cast<float>(steps + 1)) * static_cast<float>(step);
}

void cSlider::SetValue(int value) {
  knobOffset = static_cast<float>(value) / static_cast<float>(steps) * SLIDER_TRACK;
}
