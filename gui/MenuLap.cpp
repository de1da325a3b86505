/*
 * Builds one option row out of child widgets chosen by its kind and drives them as a single
 * element. Init creates the children from the record; each Process call hands them the parent,
 * steps the slide, draws them and moves the base button's click onto the row. Position, page
 * offset, focus, key and mouse calls go on to the children that exist, so nearly every step tests
 * for null. Hits are judged by the base button alone, and a row in mid-slide takes no keys or
 * clicks.
 */
#include "gui/MenuLap.h"

#include <cmath>
#include <cstdio>

#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/InputBox.h"
#include "gui/KeyNameBox.h"
#include "gui/Label.h"
#include "gui/MenuDescs.h"
#include "gui/PieceDesc.h"
#include "gui/Slider.h"
#include "gui/TextureSize.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/TextField.h"

namespace {

// Menu units per texture pixel: a row 167 pixels wide spans 167 * 0.06 = 10.02 units.
constexpr float PIXEL_UNITS = 0.06f;
constexpr u32 DIMMED_CAPTION = 0x30000000;

// Volume events by "function" (0: none).
constexpr u32 FUNCTION_EVENTS[4] = {0, EV_SFX_MASTER_VOLUME, EV_SFX_EFFECT_VOLUME, EV_SFX_MUSIC_VOLUME};

}  // namespace

cMenuLap::cMenuLap() = default;
cMenuLap::~cMenuLap() { Release(); }

// Init makes one of the three for a row, so callers treat whichever exists as a cLabel. The
// read-out is left out, since it hangs from the slider's knob.
template <class F>
void cMenuLap::ForEachCaption(F f) const {
  if (captionLabel) f(*captionLabel);
  if (inputBox) f(*inputBox);
  if (keyNameBox) f(*keyNameBox);
}

void cMenuLap::Init(const sMenuLapDesc& d) {
  // Drops the children of an earlier Init; without it a row that changes kind would keep, say, its
  // old slider, which is made only for MENULAP_SLIDER.
  Release();
  open = 0;
  userValue = d.tag;
  sliderAlign = d.sliderAlign;
  kind = d.kind;
  groupId = d.groupId;
  function = d.function;
  captionColor = d.captionColor;
  captionYOffset = d.captionYOffset;
  // Zero stands for no highlight colour given, so focus then leaves the caption's colour as it is.
  captionHiColor = d.captionHiColor ? d.captionHiColor : d.captionColor;
  const float x = d.position.x, y = d.position.y, z = d.position.z;

  if (kind >= MENULAP_PLAIN && kind <= MENULAP_KEYNAME) {
    sButtonDesc b{};
    if (kind == MENULAP_TOGGLE)
      CopyTextField(b.name, "Alap");
    else
      std::snprintf(b.name, sizeof b.name, "Alap_%s", d.name);
    CopyTextField(b.group, "NULL");
    CopyTextField(b.mask, d.mask[0] ? d.mask : "<NONE>");
    b.position = d.position;
    b.width = d.width;
    b.height = d.height;
    b.stateCount = d.states;
    b.enabled = d.enabled;
    b.groupId = d.groupId;
    b.autoUp = 1;
    b.visible = 1;
    b.texTopLeft.Set(0, 0, 0);
    b.texBottomRight.Set(1, 1, 0);
    baseButton = std::make_unique<cButton>();
    baseButton->Init(b);
    if (kind == MENULAP_TOGGLE) baseButton->SetAutoUp(0);
  }

  if (kind == MENULAP_SLIDER) {
    slider = std::make_unique<cSlider>();
    slider->Init("Slider", x + 0.5f, y - 0.25f, z, 10, 18, "graphics\\menutextures\\button_slider_slider.tga",
                 d.value, d.maxValue, d.step);
    sLabelDesc r = PieceLabelDesc("Szazalek", "0", d.fontFile, 0.3f, -2.0f, 0);
    r.align = 1;
    r.color = 0xFFFFFFFF;
    r.layer = d.layer;
    percentLabel = std::make_unique<cLabel>();
    percentLabel->Init(r);
    percentBackImage = std::make_unique<cImage>();
    percentBackImage->Init(PieceImageDesc("SzLap", -0.75f, -0.95f, 0, 35, 18));
    percentBackImage->UseOwnTexture("graphics\\menutextures\\KicsiLap.tga");
    // With the knob image as parent the read-out and its backing belong to the knob, which is why
    // OnPositionChanged passes them by.
    percentLabel->SetParent(slider->GetKnobImage());
    percentBackImage->SetParent(slider->GetKnobImage());
  }

  float tw = 0, th = 0;
  if (MeasureMenuTexture(d.sliderTexture, &tw, &th)) {
    // Align 0 puts the knob its own width to the left of the row, other values at the right edge.
    // The vertical offset centres it: height 32 and a texture of 20 give (32 - 20) * 0.5 * 0.06 =
    // 0.36.
    knobOffsetX = sliderAlign == 0 ? -(tw * PIXEL_UNITS) : d.width * PIXEL_UNITS;
    knobOffsetY = (d.height - th) * 0.5f * PIXEL_UNITS;
  }
  if (d.sliderTexture[0]) {
    knobImage = std::make_unique<cImage>();
    knobImage->Init(PieceImageDesc("Csuszka", x + knobOffsetX, y - knobOffsetY, z, tw, th));
    knobImage->UseOwnTexture(d.sliderTexture);
  }
  if (d.oSliderTexture[0]) {
    openKnobImage = std::make_unique<cImage>();
    openKnobImage->Init(PieceImageDesc("CsuszkaNyitott", x + knobOffsetX, y - knobOffsetY, z, tw, th));
    openKnobImage->UseOwnTexture(d.oSliderTexture);
  }

  if (kind == MENULAP_INPUT) {
    sLabelDesc l = PieceLabelDesc("IB", d.caption, d.fontFile, x + 1.0f, y - captionYOffset, z);
    l.height = d.captionHeight;
    l.size = d.captionSize;
    l.spacing = d.captionSpacing;
    l.color = captionColor;
    l.layer = d.layer;
    inputBox = std::make_unique<cInputBox>();
    inputBox->Init(l);
  } else if (kind == MENULAP_KEYNAME) {
    sLabelDesc l = PieceLabelDesc("KN", d.caption, "graphics\\menutextures\\font7s.fa", x + 1.0f, y - 1.0f, z);
    l.size = d.captionSize;
    l.color = captionColor;
    l.page = d.page;
    l.layer = d.layer;
    keyNameBox = std::make_unique<cKeyNameBox>();
    keyNameBox->Init(l);
  } else {
    sLabelDesc l = PieceLabelDesc("Gomb", d.caption, d.fontFile, x + 0.5f, y - captionYOffset, z);
    l.height = d.captionHeight;
    l.size = d.captionSize;
    l.spacing = d.captionSpacing;
    l.color = d.enabled ? captionColor : DIMMED_CAPTION;
    l.layer = d.layer;
    captionLabel = std::make_unique<cLabel>();
    captionLabel->Init(l);
  }

  SetName(d.name);
  SetEnabled(d.enabled != 0);
  SetPosition(x, y, z);
  SetOutPosition(d.outPosition.x, d.outPosition.y, d.outPosition.z);
  SetHomePosition(x, y, z);
  SetTabStop(true);
  SetVisible(true);
  slide.Init();
}

void cMenuLap::Release() {
  // Two passes: each child is shut down while all still exist, and only then are they destroyed,
  // since the read-out's parent is the slider's knob and the slider goes first. The null tests let
  // it run on an empty row or twice.
  if (baseButton) baseButton->Release();
  if (knobImage) knobImage->Release();
  if (openKnobImage) openKnobImage->Release();
  if (captionLabel) captionLabel->Done();
  if (inputBox) inputBox->Done();
  if (slider) slider->Release();
  if (keyNameBox) keyNameBox->Done();
  if (percentLabel) percentLabel->Done();
  if (percentBackImage) percentBackImage->Release();
  slider.reset();
  baseButton.reset();
  knobImage.reset();
  openKnobImage.reset();
  captionLabel.reset();
  inputBox.reset();
  keyNameBox.reset();
  percentLabel.reset();
  percentBackImage.reset();
  slide.Release();
}

void cMenuLap::OnPositionChanged() {
  const float x = position.x, y = position.y, z = position.z;
  if (baseButton) baseButton->SetPosition(x, y, z);
  if (knobImage) knobImage->SetPosition(x + knobOffsetX, y - knobOffsetY, z);
  if (openKnobImage) openKnobImage->SetPosition(x + knobOffsetX, y - knobOffsetY, z);
  // With a slider the caption is raised by 0.3 and the slider sits 0.45 above it: y 10 and
  // captionYOffset 1.7 give 8.6 and 9.05.
  const float captionY = y - captionYOffset + (slider ? 0.3f : 0);
  ForEachCaption([&](cLabel& l) {
    // Align 0 and 1 fix the text's distance from the row's x; other values keep the x the label
    // already has, so it does not follow a sideways move.
    const float cx = sliderAlign == 0 ? x + 0.4f : (sliderAlign == 1 ? x + 2.0f : l.GetPosition().x);
    l.SetPosition(cx, captionY, z);
  });
  if (slider) slider->SetPosition(x + 0.5f, y - captionYOffset + 0.75f, z);
}

void cMenuLap::OnPageOffsetChanged() {
  const cVector& o = pageOffset;
  for (cMenuObject* e : {static_cast<cMenuObject*>(slider.get()), static_cast<cMenuObject*>(baseButton.get()),
                         static_cast<cMenuObject*>(knobImage.get()), static_cast<cMenuObject*>(openKnobImage.get())})
    if (e) e->SetPageOffset(o.x, o.y, o.z);
  ForEachCaption([&](cLabel& l) { l.SetPageOffset(o.x, o.y, o.z); });
}

void cMenuLap::OnFocusGained() {
  if (baseButton) baseButton->SetFocus(true);
  if (slider) slider->SetFocus(true);
  if (inputBox) inputBox->SetFocus(true);
  if (keyNameBox) keyNameBox->SetFocus(true);
  ForEachCaption([&](cLabel& l) { l.SetColor(captionHiColor); });
}

void cMenuLap::OnFocusLost() {
  if (baseButton) baseButton->SetFocus(false);
  if (slider) slider->SetFocus(false);
  if (inputBox) inputBox->SetFocus(false);
  if (keyNameBox) keyNameBox->SetFocus(false);
  ForEachCaption([&](cLabel& l) { l.SetColor(captionColor); });
}

void cMenuLap::Process(float mouseX, float mouseY) {
  if (!IsShown()) return;
  // OnParentChanged does nothing in this class, so the parent reaches the children here, on the
  // next Process call of a shown row.
  if (parent) {
    for (cMenuObject* e : {static_cast<cMenuObject*>(baseButton.get()), static_cast<cMenuObject*>(knobImage.get()),
                           static_cast<cMenuObject*>(openKnobImage.get()), static_cast<cMenuObject*>(slider.get())})
      if (e) e->SetParent(parent);
    ForEachCaption([&](cLabel& l) { l.SetParent(parent); });
  }
  if (percentLabel && slider) {
    char text[16];
    // Shows the slider's own value with the fraction cut, not a share of the maximum: 15.8 gives
    // "15" even if the slider ends at 20.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(slider->GetValue()));
    percentLabel->SetCaption(text);
  }
  // The button's event is cleared once taken over; otherwise the same press would raise a click on
  // the row at each call.
  if (baseButton && IsEnabled() && baseButton->GetEvent() == MENU_EVENT_CLICK) {
    SetEvent(MENU_EVENT_CLICK);
    baseButton->SetEvent(MENU_EVENT_NONE);
  }
  if (slide.IsSliding()) StepSlide();
  if (baseButton) baseButton->Render();
  // The open knob is drawn for an open row, or where no closed knob exists; an open row without
  // one falls back to the closed knob.
  if (open || !knobImage) {
    if (openKnobImage)
      openKnobImage->Render();
    else if (knobImage)
      knobImage->Render();
  } else {
    knobImage->Render();
  }
  ForEachCaption([&](cLabel& l) { l.Render(mouseX, mouseY, 0); });
  if (slider) {
    slider->Process(mouseX, mouseY);
    if (slider->IsDragging()) {
      if (percentBackImage) percentBackImage->Render();
      if (percentLabel) percentLabel->Render(mouseX, mouseY, 0);
    }
    const int value = static_cast<int>(slider->GetValue());
    // lastValue starts at 0, so a slider created at 70 posts its value on the first call, one at 0
    // only after a change. The bounds also keep the table index within 1 to 3.
    if (function > 0 && function < 4 && value != lastValue) {
      lastValue = value;
      cGameEngine::AddEvent(FUNCTION_EVENTS[function], &lastValue);
    }
  }
}

void cMenuLap::OnKey(int key, int action, int shift) {
  if (!HasFocus() || slide.IsSliding() || !IsEnabled()) return;
  if (baseButton) baseButton->OnKey(key, action, 0);
  if (inputBox) inputBox->OnKey(key, action, shift);
  if (keyNameBox) keyNameBox->OnKey(key, action, 0);
}

void cMenuLap::OnMouseButton(float x, float y, int button, int action, int forced) {
  if (slide.IsSliding() || !baseButton || !baseButton->HitTest(x, y)) return;
  baseButton->OnMouseButton(x, y, button, action, forced);
  if (inputBox) inputBox->OnMouseButton(button, action);
  if (keyNameBox && baseButton->HitTest(x, y)) keyNameBox->OnMouseButton(button, action);
}

int cMenuLap::HitTest(float x, float y) const {
  return slide.IsSliding() || !baseButton ? 0 : baseButton->HitTest(x, y);
}

void cMenuLap::SlideIn(float duration, float delay, int hide) { slide.SlideIn(*this, duration, delay, hide); }

void cMenuLap::SlideOut(float duration, float delay, int hide) { slide.SlideOut(*this, duration, delay, hide); }

void cMenuLap::SlideTo(float x, float y, float z, float duration, float delay, int hide) {
  slide.SlideTo(*this, cVector(x, y, z), duration, delay, hide);
}

void cMenuLap::StepSlide() { slide.StepElement(*this); }

void cMenuLap::Check() {
  if (baseButton && IsEnabled()) baseButton->Check();
}

void cMenuLap::Uncheck() {
  if (baseButton && IsEnabled()) baseButton->Uncheck();
}

int cMenuLap::IsChecked() const { return baseButton ? baseButton->IsChecked() : 0; }

int cMenuLap::GetCheckedState() const { return baseButton ? baseButton->IsChecked() : 0; }

const char* cMenuLap::GetText() const {
  if (inputBox) return inputBox->GetCaption();
  if (keyNameBox) return keyNameBox->GetCaption();
  if (captionLabel) return captionLabel->GetCaption();
  return nullptr;
}

// Cuts the fraction. 0 also stands for a row without a slider, so check GetSlider where the
// difference matters.
int cMenuLap::GetValue() const { return slider ? static_cast<int>(slider->GetValue()) : 0; }

void cMenuLap::SetValue(int value) {
  if (slider) slider->SetValue(value);
}

int cMenuLap::GetKey() const { return keyNameBox ? keyNameBox->GetKey() : 0; }

void cMenuLap::SetKey(int key) {
  if (keyNameBox) keyNameBox->SetKey(key);
}

// The loader calls this for menu laps of any kind; rows without an input box ignore it.
void cMenuLap::SetInputLengthLimit(int limit) {
  if (inputBox) inputBox->SetInputLimit(limit);
}

// -1 tells a row without an input box from a limit of 0.
int cMenuLap::GetInputLengthLimit() const { return inputBox ? inputBox->GetInputLimit() : -1; }
