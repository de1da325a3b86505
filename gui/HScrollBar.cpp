/*
 * Runs a bar whose value is stored as an offset from the minimum and whose slider chases a target
 * position. Init makes the parts and then lets SetMaxValue derive the range, knob length and
 * travel, which ends in SetValue clamping the offset and setting sliderTargetX. Render moves the
 * slider towards that target, turns mouse input into SetValue calls and draws. SetValue itself
 * does not move the slider picture.
 */
#include "gui/HScrollBar.h"

#include <climits>
#include <cmath>

#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/MenuDescs.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/ScrollBar.h"
#include "kernel/GameEngine.h"

namespace {
void Scales(float* sx, float* sy) { GetMenuScreenScale(800, 600, sx, sy); }
int ClampToInt(long long v) { return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v)); }

}  // namespace

void cHScrollBar::Init(const sScrollBarDesc& d) {
  Release();
  SetVisible(d.visible != 0);
  SetEnabled(true);
  SetTooltipMonitor(d.tooltipMonitor);
  SetTooltip(d.tooltip);
  yScroll = d.yScroll;
  captured = 0;
  minimum = d.minValue;
  // Stored before the range is known; SetMaxValue further down clamps it. A value of 7 over a
  // minimum of 5 gives 2.
  offset = ClampToInt(static_cast<long long>(d.value) - minimum);
  buttonsUL = d.buttonsPos;
  InitCommon(d.name, d.group, d.layer, d.position);
  SetHeight(d.height);
  SetWidth(d.width);
  label = d.valueLabel;
  page = d.page;

  float sx, sy;
  Scales(&sx, &sy);
  const float w = width, h = height, bx = d.buttonsPos.x, by = d.buttonsPos.y;
  // The slider starts at the bar's own position, while the other places are offsets around zero.
  // It is also turned by 90 degrees, so its width is the bar's height and its height is the knob's
  // length along the bar.
  const sPartDesc table[PART_COUNT] = {
      {"KeretBal", 154, 474, 157, 477, -w * sx / 2, 0, 1, h, 0, true},
      {"KeretJobb", 154, 474, 157, 477, (w + 1) * sx - w * sx / 2, 0, 1, h, 0, true},
      {"KeretFelso", 154, 474, 157, 477, 0, h * sx / 2, w + 1, 1, 0, true},
      {"KeretAlso", 154, 474, 157, 477, 0, -h * sx / 2 - sy, w + 1, 1, 0, true},
      {"NyilFel", bx + 16, by, bx + 30, by + 13, w * sx / 2 - 7 * sx, 0, 14, h, 0, true},
      {"NyilLe", bx, by, bx + 13, by + 13, 7 * sx - w * sx / 2, 0, 14, h, 0, true},
      {"Slider", bx + 32, by + 2, bx + 46, by + 5, position.x, position.y, h, 1, 90, false}};
  sMenuNode* hud = page ? page->FindByName("LayerHUD") : nullptr;
  MakeParts(table, 0xFFFFFF, hud ? hud->element : nullptr, yScroll);

  // Has to follow MakeParts, because it sets the slider's height.
  SetMaxValue(d.maxValue, 0);
  held = 0;
  tooltipShown = 0;
  lastTime = cGameEngine::SimulatedTime;
  MakeBase(position.x, position.y, layer, yScroll);
}

// Near the ends of the integers a value one below the minimum (an empty range) stays representable.
int cHScrollBar::GetValue() const { return ClampToInt(static_cast<long long>(offset) + minimum); }
// With a minimum of 5 and a maximum of 10 the range is 5 and this gives 9; an empty range gives 4,
// one below the minimum.
int cHScrollBar::GetMaxValue() const { return ClampToInt(static_cast<long long>(minimum) + range - 1); }

void cHScrollBar::SetMaxValue(int maximum, int notify) {
  const long long r = static_cast<long long>(maximum) - minimum;
  range = r < 0 ? 0 : (r > SCROLL_BAR_MAX_POSITIONS ? SCROLL_BAR_MAX_POSITIONS : static_cast<int>(r));
  float sx, sy;
  Scales(&sx, &sy);
  const float w = width;
  // A width of 126 and a range of 2 give 100 / 2 - 4 = 46; a range of 10 gives 6, which is raised
  // to 16.
  knob = range >= 2 ? (w - 26) / static_cast<float>(range) - 4 : (w - 26) - 4;
  if (knob < 16) knob = 16;
  // How far the slider's centre may go to either side: width 126, knob 46 and scale 1 give 63 - 14
  // - 1 - 24 = 24.
  travel = w * sx / 2 - 14 * sx - sx - (knob + 2) * sx / 2;
  if (parts[SLIDER]) parts[SLIDER]->SetHeight(knob);
  // Clamps the value to the new range and renews the target. Since the current value is passed, no
  // event is raised even if clamping changes it.
  SetValue(GetValue(), notify);
}

void cHScrollBar::SetValue(int v, int notify) {
  // Compared before clamping, so asking for more than the largest value still raises the event.
  if (notify && v != GetValue()) SetEvent(MENU_EVENT_CHANGED);
  long long o = static_cast<long long>(v) - minimum;
  // The lower bound goes first: for an empty range the upper one then leaves -1, the offset that
  // marks it.
  if (o < 0) o = 0;
  if (o > range - 1) o = range - 1;
  offset = static_cast<int>(o);
  // Spreads the offsets evenly from -travel to +travel; below two values range - 1 would be no
  // usable divisor, so the slider stays centred.
  sliderTargetX = range >= 2 ? position.x - travel + 2 * travel * static_cast<float>(offset) /
                                                      static_cast<float>(range - 1)
                             : position.x;
  ShowValue(GetValue());
}

void cHScrollBar::SetButtonsUL(float x, float y, float z) {
  buttonsUL.Set(x, y, z);
  if (parts[ARROW_LE]) parts[ARROW_LE]->SetTextureLimits(x, y, 0, x + 14, y + 13, 0);
  if (parts[ARROW_FEL]) parts[ARROW_FEL]->SetTextureLimits(x + 16, y, 0, x + 30, y + 13, 0);
}

int cHScrollBar::IsInTrack(float x, float y) const {
  if (!page || !page->IsActive() || !IsEnabled()) return 0;
  float sx, sy;
  Scales(&sx, &sy);
  float at = position.y;
  const auto* scroll = dynamic_cast<const cScrollBar*>(yScroll);
  if (scroll) at += static_cast<float>(scroll->GetValue()) * 0.5f;
  float top = at + height * sy / 2, bottom = at - height * sy / 2;
  if (scroll) {
    // The hit area is cut to the visible band, so parts scrolled out of it take no clicks.
    if (top > scroll->GetBand()[0]) top = scroll->GetBand()[0];
    if (bottom < scroll->GetBand()[1]) bottom = scroll->GetBand()[1];
  }
  return std::fabs(x - position.x) < (width / 2 - 14) * sy && bottom < y && y < top ? 1 : 0;
}

void cHScrollBar::OnMouseButton(float x, float y, int unused, int action) {
  if (!page || !page->IsActive() || !IsEnabled()) return;
  PressOnBar(IsInTrack(x, y) != 0, x, y, action);
}

void cHScrollBar::Render() {
  if (!IsShown() || !page || !page->IsActive()) return;
  const bool inTrack = IsInTrack(MenuMouseX, MenuMouseY) != 0;
  UpdateBarTooltip(inTrack);
  const u32 now = cGameEngine::SimulatedTime;
  // Time spent hidden or on an inactive page counts too, as lastTime is left alone by the early
  // return above.
  const float dt = static_cast<float>(now - lastTime) * 0.001f;
  lastTime = now;

  const bool on = IsEnabled();
  if (base) base->SetColor(on ? 0xFFFFFF : 0x999999);
  for (int part : {ARROW_FEL, ARROW_LE, SLIDER})
    if (parts[part]) parts[part]->SetOpacity(on ? 255 : 128);

  if (cImage* slider = parts[SLIDER].get()) {
    float x = slider->GetPosition().x;
    // 100 units a second, so 16 ms move it by 1.6; the comparisons below stop it at the target.
    const float step = 100 * dt;
    if (x < sliderTargetX) x = x + step < sliderTargetX ? x + step : sliderTargetX;
    else if (x > sliderTargetX) x = x - step > sliderTargetX ? x - step : sliderTargetX;
    slider->SetPosition(x, position.y, position.z);
  }

  if (captured && MouseButtonState == 3) {
    // Arrows act only while held is still 0 and dragging only once it is set, so UpdateHeld has to
    // come after this block.
    if (!held) {
      if (OnPart(ARROW_FEL)) {
        SetValue(GetValue() + 1, 1);
        SetEvent(MENU_EVENT_CHANGED);
      }
      if (OnPart(ARROW_LE)) {
        SetValue(GetValue() - 1, 1);
        SetEvent(MENU_EVENT_CHANGED);
      }
    } else if (inTrack) {
      float sx, sy;
      Scales(&sx, &sy);
      const float hw = (width / 2 - 14) * sx;
      // Splits the track into range equal slots: with hw 50, range 10 and minimum 0, a pointer 20
      // right of the centre gives 70 / 100 * 10 = 7.
      const float v = std::trunc((hw + MenuMouseX - position.x) / (2 * hw) * static_cast<float>(range) +
                                 static_cast<float>(minimum));
      SetValue(DraggedValue(v, minimum), 1);
    }
  }

  if (layer) {
    ShowValue(GetValue());
    if (base) base->Render();
    if (range != 0 && parts[SLIDER]) parts[SLIDER]->Render();
  }
  UpdateHeld();
}

void cHScrollBar::OnPositionChanged() {
  // Not while the bar is made: its range is not known yet and would clamp away the description's value.
  if (!parts[SLIDER]) return;
  // Only renews sliderTargetX for the new position; the value is the current one, so notify raises
  // nothing.
  SetValue(GetValue(), 1);
  if (base) base->SetPosition(position.x, position.y, position.z);
}
