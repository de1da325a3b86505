// One option row of a menu sheet: a base button that carries the focus, the checked state and the click, a caption,
// up to two knob images and, by its kind, a slider with a read-out, an input box or a key-name box. It slides in
// on its own when its page is switched in, and its slider can post the volume events. Its texts draw on the layer
// its "layer" names; its knobs with their own textures.
#pragma once
#include <memory>

#include "gui/ElementSlide.h"
#include "gui/MenuObject.h"

class cButton;
class cImage;
class cInputBox;
class cKeyNameBox;
class cLabel;
class cSlider;
struct sMenuLapDesc;

enum eMenuLapKind { MENULAP_PLAIN = 0, MENULAP_TOGGLE = 1, MENULAP_SLIDER = 2, MENULAP_INPUT = 3, MENULAP_KEYNAME = 4 };

class cMenuLap : public cMenuObject {
 public:
  cMenuLap();
  ~cMenuLap() override;

  void Init(const sMenuLapDesc& desc);
  void Release();
  void Process(float mouseX, float mouseY);
  void OnKey(int key, int action, int shift);
  void OnMouseButton(float x, float y, int button, int action, int forced);
  int HitTest(float x, float y) const;

  void OnPositionChanged() override;
  void OnPageOffsetChanged() override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnParentChanged() override {}

  // Slides in seconds; the last argument is kept and never read.
  void SlideIn(float duration, float delay, int hide);
  void SlideOut(float duration, float delay, int hide);
  void SlideTo(float x, float y, float z, float duration, float delay, int hide);
  void UpdateClock() { slide.UpdateClock(); }
  void StepSlide();
  bool IsSliding() const { return slide.IsSliding(); }

  void Check();
  void Uncheck();
  int IsChecked() const;
  int GetCheckedState() const;
  int GetGroupId() const { return groupId; }
  const char* GetText() const;
  int GetValue() const;
  void SetValue(int value);
  int GetKey() const;
  void SetKey(int key);
  void SetInputLengthLimit(int limit);
  int GetInputLengthLimit() const;
  void SetOpen(int flag) { open = flag; }
  int IsOpen() const { return open; }

  cButton* GetBaseButton() const { return baseButton.get(); }
  cLabel* GetCaptionLabel() const { return captionLabel.get(); }
  cLabel* GetPercentLabel() const { return percentLabel.get(); }
  cSlider* GetSlider() const { return slider.get(); }
  cInputBox* GetInputBox() const { return inputBox.get(); }
  cKeyNameBox* GetKeyNameBox() const { return keyNameBox.get(); }
  cImage* GetKnobImage() const { return knobImage.get(); }

 private:
  // The caption-like children: the caption label, the input box and the key-name box (each may be null).
  template <class F>
  void ForEachCaption(F f) const;

  std::unique_ptr<cButton> baseButton;
  std::unique_ptr<cImage> knobImage, openKnobImage;
  std::unique_ptr<cLabel> captionLabel, percentLabel;
  std::unique_ptr<cImage> percentBackImage;
  std::unique_ptr<cSlider> slider;
  std::unique_ptr<cInputBox> inputBox;
  std::unique_ptr<cKeyNameBox> keyNameBox;
  cElementSlide slide;
  float knobOffsetX = 0, knobOffsetY = 0;
  s32 sliderAlign = 0, kind = 0;
  s32 groupId = 0;
  s32 open = 0;
  s32 function = 0, lastValue = 0;
  u32 captionColor = 0, captionHiColor = 0;
  float captionYOffset = 0;
};
