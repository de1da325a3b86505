// A knob image and a rod image that slide in with their page; it takes no input.
#pragma once
#include <memory>

#include "gui/ElementSlide.h"
#include "gui/MenuObject.h"

// The incomplete type is enough for the pointers below, but whatever destroys them needs the full
// cImage, so the constructor and destructor are defined in the source file.
class cImage;
struct sHPipeDesc;

class cHPipe : public cMenuObject {
 public:
  cHPipe();
  ~cHPipe() override;

  void Init(const sHPipeDesc& desc);
  void Release();
  void Process();
  void SlideIn(float duration, float delay, int hide);
  void SlideOut(float duration, float delay, int hide);
  void SlideTo(float x, float y, float z, float duration, float delay, int hide);
  void UpdateClock() { slide.UpdateClock(); }
  void StepSlide();
  bool IsSliding() const { return slide.IsSliding(); }
  void ReloadTextures();
  void OnPositionChanged() override;
  void OnPageOffsetChanged() override;

  // The pipe keeps ownership; the pointer is null before Init and dangles after Release or another
  // Init.
  cImage* GetKnobImage() const { return knobImage.get(); }
  cImage* GetRodImage() const { return rodImage.get(); }

 private:
  std::unique_ptr<cImage> knobImage, rodImage;
  cElementSlide slide;
  // Texture sizes measured in Init; OnPositionChanged needs both heights again.
  float knobHeight = 0, knobWidth = 0, rodHeight = 0, rodWidth = 0;
};
