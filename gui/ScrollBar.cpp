/*
 * Turns the wheel, arrow presses and drags into a value, and the value into a slider height. After
 * Init the value changes only through SetValue, which clamps it and computes sliderY; Render then
 * moves the picture there. OnMouseButton only captures the mouse or lets it go, and Render acts on
 * the capture frame by frame. A new height or position count must size the slider before the value
 * is applied again, because sliderY depends on travel.
 */
#include "gui/ScrollBar.h"

#include <cmath>

#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/MenuDescs.h"
#include "gui/MenuMouse.h"
#include "gui/MenuUtils.h"
#include "kernel/GameEngine.h"

namespace {
void Scales(float* sx, float* sy) { GetMenuScreenScale(800, 600, sx, sy); }
int ClampPositions(int n) { return n < 0 ? 0 : (n > SCROLL_BAR_MAX_POSITIONS ? SCROLL_BAR_MAX_POSITIONS : n); }
}  // namespace

void cScrollBar::Init(const sScrollBarDesc& d) {
  Release();
  SetVisible(d.visible != 0);
  opacityByte = 255;
  band[0] = d.area.x;
  band[1] = d.area.y;
  band[2] = d.area.z;
  captured = 0;
  positions = ClampPositions(d.maxValue);
  value = d.value;
  InitCommon(d.name, d.group, d.layer, d.position);
  SetHeight(d.height);
  SetWidth(d.width);
  label = d.valueLabel;
  SetTooltipMonitor(d.tooltipMonitor);
  SetTooltip(d.tooltip);
  page = d.page;

  float sx, sy;
  Scales(&sx, &sy);
  const float w = width, h = height, bx = d.buttonsPos.x, by = d.buttonsPos.y;
  buttonsUL = d.buttonsPos;
  // Rows follow the order of ePart, since MakeParts stores row i in parts[i]. The first six are
  // placed relative to the bar; the slider is no child and gets menu coordinates.
  const sPartDesc table[PART_COUNT] = {
      {"KeretBal", 154, 474, 157, 477, 0, 0, 1, h, 0, true},
      {"KeretJobb", 154, 474, 157, 477, (w + 1) * sx, 0, 1, h, 0, true},
      {"KeretFelso", 154, 474, 157, 477, w * sx / 2, h * sx / 2, w + 1, 1, 0, true},
      {"KeretAlso", 154, 474, 157, 477, w * sx / 2, -h * sx / 2, w + 1, 1, 0, true},
      {"NyilFel", bx, by, bx + 14, by + 13, sx * (w / 2 + 1), sx * (h / 2 - 7.5f), w, 13, 0, true},
      {"NyilLe", bx, by, bx + 14, by + 13, sx * (w / 2 + 1), sx * (7.5f - h / 2), w, 13, 180, true},
      {"Slider", bx, by, bx + 1, by + 1, position.x + w * sx / 2, position.y, w, 1, 0, false}};
  MakeParts(table, d.color, layer, nullptr);

  sliderY = position.y;
  lastTime = cGameEngine::SimulatedTime;
  // Has to follow MakeParts, so that there is a slider picture to size; it also clamps the value
  // taken from the description.
  SetMaxValue(positions);
  held = 0;
  lastWheel = MouseWheel;
  tooltipShown = 0;
  MakeBase(position.x + w * sx / 2, position.y, layer, nullptr);
}

void cScrollBar::SizeSlider() {
  float sx, sy;
  Scales(&sx, &sy);
  const float h = height;
  // The two arrows take 26 pixels. For height 126, scale 1 and 10 positions the knob is 100 / 10 -
  // 4 = 6 and travel 63 - 13 - 1 - 4 = 45, so each of the 9 steps moves it 10 units.
  knob = positions >= 2 ? (h - 26) / static_cast<float>(positions) - 4 : (h - 26) - 4;
  travel = h * sx / 2 - 13 * sx - sx - (knob + 2) * sx / 2;
  if (parts[SLIDER]) parts[SLIDER]->SetHeight(knob);
}

void cScrollBar::SetMaxValue(int n) {
  positions = ClampPositions(n);
  SizeSlider();
  SetValue(value);
}

void cScrollBar::SetValue(int v) {
  if (v < 0) v = 0;
  if (v > positions - 1) v = positions - 1;
  value = v;
  // With travel 40 and 5 positions, value 1 lies 40 - 80 / 4 = 20 above the middle. The division
  // needs two positions; with fewer the slider rests in the middle.
  sliderY = positions >= 2 ? position.y + travel - 2 * travel * static_cast<float>(value) /
                                                       static_cast<float>(positions - 1)
                           : position.y;
}

void cScrollBar::SetButtonsUL(float x, float y, float z) {
  buttonsUL.Set(x, y, z);
  for (int part : {ARROW_FEL, ARROW_LE})
    if (parts[part]) parts[part]->SetTextureLimits(x, y, 0, x + 14, y + 13, 0);
}

int cScrollBar::IsInTrack(float x, float y) const {
  float sx, sy;
  Scales(&sx, &sy);
  // Leaves out the 13 pixels of the arrow at each end; position is the middle of the bar's left
  // edge.
  const float ht = (height / 2 - 13) * sy;
  return position.x < x && x < position.x + (width + 1) * sx && position.y - ht < y && y < position.y + ht ? 1 : 0;
}

void cScrollBar::OnMouseButton(float x, float y, int unused, int action) {
  PressOnBar(IsInTrack(x, y) != 0, x, y, action);
}

void cScrollBar::Render() {
  if (!IsShown()) return;
  const bool inTrack = IsInTrack(MenuMouseX, MenuMouseY) != 0;
  UpdateBarTooltip(inTrack);
  lastTime = cGameEngine::SimulatedTime;
  if (inTrack) {
    if (MouseWheel < lastWheel) SetValue(value + 1);
    if (MouseWheel > lastWheel) SetValue(value - 1);
  }
  // Stored even with the pointer outside, so that wheel turns made elsewhere do not move the bar
  // later.
  lastWheel = MouseWheel;

  float sx, sy;
  Scales(&sx, &sy);
  cImage* slider = parts[SLIDER].get();
  // Wheel steps show in this frame; arrow and drag steps, taken below, show in the next.
  if (slider && slider->GetPosition().y != sliderY)
    slider->SetPosition(position.x + width * sx / 2, sliderY, position.z);

  if (captured && MouseButtonState == 3) {
    // UpdateHeld runs last, so held is still 0 in the first frame of state 3: an arrow steps once
    // per press, and dragging starts a frame later.
    if (!held) {
      if (OnPart(ARROW_FEL)) SetValue(value - 1);
      if (OnPart(ARROW_LE)) SetValue(value + 1);
    } else if (inTrack) {
      const float ht = (height / 2 - 13) * sy;
      // 0 at the top of the track and 1 at the bottom; with 10 positions a share of 0.37 gives
      // 3.7, cut to 3.
      const float share = (position.y + ht - MenuMouseY) / (2 * ht);
      SetValue(DraggedValue(std::trunc(share * static_cast<float>(positions)), value));
    }
  }

  if (layer) {
    ShowValue(value);
    if (base) base->Render();
    if (positions != 0 && slider) slider->Render();
  }
  UpdateHeld();
}

void cScrollBar::OnPositionChanged() {
  SetValue(value);
  float sx, sy;
  Scales(&sx, &sy);
  if (base) base->SetPosition(position.x + width * sx / 2, position.y, 0);
}

void cScrollBar::OnWidthChanged() {
  // MakeParts fills all the parts in one go, so testing the slider covers the others.
  if (!parts[SLIDER]) return;
  float sx, sy;
  Scales(&sx, &sy);
  const float w = width;
  for (int part : {BORDER_TOP, BORDER_BOTTOM, ARROW_FEL, ARROW_LE, SLIDER}) parts[part]->SetWidth(w);
  for (int part : {BORDER_TOP, BORDER_BOTTOM, ARROW_FEL, ARROW_LE}) parts[part]->SetX(w * sx / 2);
  parts[BORDER_RIGHT]->SetX(w * sx);
  parts[SLIDER]->SetX(position.x + w * sx / 2);
}

void cScrollBar::OnHeightChanged() {
  if (!parts[SLIDER]) return;
  float sx, sy;
  Scales(&sx, &sy);
  const float h = height;
  parts[BORDER_TOP]->SetY(h * sx / 2);
  parts[BORDER_BOTTOM]->SetY(-h * sx / 2);
  parts[ARROW_FEL]->SetY(sx * (h / 2 - 7.5f));
  parts[ARROW_LE]->SetY(sx * (7.5f - h / 2));
  parts[BORDER_LEFT]->SetHeight(h);
  parts[BORDER_RIGHT]->SetHeight(h);
  SizeSlider();
  SetValue(value);
}
