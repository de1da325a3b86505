// A six-digit number on a background image; each digit rolls like an odometer to its new value, so a freshly
// loaded counter rolls up from 000000.
#pragma once
#include <memory>

#include "gui/CounterDigits.h"
#include "gui/ElementSlide.h"
#include "gui/MenuObject.h"

class cImage;
struct sCounterDesc;

constexpr int COUNTER_DIGITS = 6;

class cCounter : public cMenuObject {
 public:
  cCounter();
  ~cCounter() override;

  void Init(const sCounterDesc& desc);
  void Release();
  void Process();
  // 1,000,000 and more show 999999, values below 0 show 000000.
  void SetValue(int value);
  int GetValue() const { return value; }
  void SlideTo(float x, float y, float z, float duration, float delay, int hide);
  void UpdateClock() { slide.UpdateClock(); }
  void StepSlide();
  void ReloadTextures();
  void OnPositionChanged() override;

  cCounterDigits* GetDigit(int i) const { return i >= 0 && i < COUNTER_DIGITS ? digits[i].get() : nullptr; }

 private:
  void SetDigits();

  std::unique_ptr<cImage> backImage;
  cElementSlide slide;
  std::unique_ptr<cCounterDigits> digits[COUNTER_DIGITS];
  s32 value = 0;
};
