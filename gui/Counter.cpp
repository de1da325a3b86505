/*
 * Shows a number as six separate digit sprites over a background image. Init builds the pieces,
 * then sets the value and position; a new value is turned into text and handed out digit by digit,
 * and the digits roll on their own. Process moves a running slide one step before it draws, and
 * OnPositionChanged carries a position on to the pieces.
 */
#include "gui/Counter.h"

#include <cstdio>
#include <cstring>

#include "gui/Image.h"
#include "gui/MenuDescs.h"
#include "gui/PieceDesc.h"

namespace {
constexpr int COUNTER_MAX = 999999;
constexpr float DIGIT_PITCH = 0.84f;
}  // namespace

cCounter::cCounter() = default;
cCounter::~cCounter() { Release(); }

void cCounter::Init(const sCounterDesc& d) {
  const float x = d.position.x, y = d.position.y, z = d.position.z;
  backImage = std::make_unique<cImage>();
  backImage->Init(PieceImageDesc("Bck", x, y, z, 32, 96));
  for (int i = 0; i < COUNTER_DIGITS; ++i) {
    digits[i] = std::make_unique<cCounterDigits>();
    digits[i]->Init(d.fontFile, x + 0.25f + static_cast<float>(i) * DIGIT_PITCH, y - 0.42f, z, 13, 14);
  }
  SetValue(d.value);
  SetName(d.name);
  SetPosition(x, y, z);
  SetTabStop(false);
  SetVisible(true);
  slide.Init();
}

void cCounter::Release() {
  if (backImage) backImage->Release();
  backImage.reset();
  for (auto& digit : digits) {
    if (digit) digit->Release();
    digit.reset();
  }
  slide.Release();
}

void cCounter::SetValue(int v) {
  // A value of 1000000 or more is stored as 999999, so GetValue returns the capped number; a
  // negative value is stored as it is and cut to 0 for display.
  value = v >= 1000000 ? COUNTER_MAX : v;
  SetDigits();
}

void cCounter::SetDigits() {
  // A '-' is no digit: it would roll forever.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value < 0 ? 0 : value);
  const int length = static_cast<int>(std::strlen(text));
  for (int i = 0; i < COUNTER_DIGITS; ++i) {
    // Right-aligns the text and fills the front with zeros: 42 has length 2, so digits 0 to 3 get
    // a negative index and show 0, digit 4 reads text[0] and digit 5 text[1].
    const int at = length + i - COUNTER_DIGITS;
    if (digits[i]) digits[i]->SetDigit(at < 0 ? 0 : text[at] - '0');
  }
}

void cCounter::OnPositionChanged() {
  const float x = position.x, y = position.y, z = position.z;
  if (backImage) backImage->SetPosition(x, y, z);
  // These offsets must match those in Init, or the digits would shift against the background on a
  // move.
  for (int i = 0; i < COUNTER_DIGITS; ++i)
    if (digits[i]) digits[i]->SetPosition(x + static_cast<float>(i) * DIGIT_PITCH + 0.25f, y - 0.42f, z);
}

void cCounter::Process() {
  if (slide.IsSliding()) StepSlide();
  if (backImage) backImage->Render();
  for (auto& digit : digits)
    if (digit) digit->Render();
}

void cCounter::SlideTo(float x, float y, float z, float duration, float delay, int hide) {
  slide.SlideTo(*this, cVector(x, y, z), duration, delay, hide);
}

void cCounter::StepSlide() { slide.StepElement(*this); }

void cCounter::ReloadTextures() {
  for (auto& digit : digits)
    if (digit) digit->ReloadTexture();
}
