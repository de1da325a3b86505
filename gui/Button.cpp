/*
 * Draws a textured quad through cLayerManager and turns Return presses and mouse clicks on it into
 * checked-state changes and menu events. Init fills the button from its descriptor; each Render
 * then advances a running move, picks the texture rectangle and adds four vertices. Mouse input
 * passes HitTest and goes on to OnKey, so both devices follow the same press and release rules.
 * Render and HitTest each work out place, size and scroll shift for themselves and must agree, or
 * clicks miss the picture.
 */
#include "gui/Button.h"

#include <cmath>
#include <cstring>

#include "gui/Image.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/Mask.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/ScrollBar.h"
#include "kernel/Events.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/TextField.h"

namespace {

const cScrollBar* ScrollOf(const cMenuObject* e) { return dynamic_cast<const cScrollBar*>(e->yScroll); }

// Compares exactly, so only these four angles swap width and height in HitTest; 89.9 or 450 count
// as unturned there.
bool QuarterTurn(float angle) { return angle == 90 || angle == -90 || angle == 270 || angle == -270; }

}  // namespace

// Defined here because the header only forward-declares cMask and cFunction, and unique_ptr needs
// the complete types to destroy them.
cButton::cButton() = default;
cButton::~cButton() = default;

void cButton::Init(const sButtonDesc& d) {
  // Every height is divided by the state count, so fewer than one state counts as one.
  stateCount = d.stateCount < 1 ? 1 : d.stateCount;
  SetEvent(MENU_EVENT_NONE);
  InitCommon(d.name, d.group, d.layer, d.position);
  SetEnabled(d.enabled != 0);
  SetTooltipMonitor(d.tooltipMonitor);
  SetTooltip(d.tooltip);
  page = d.page;
  // A size of -1 or less is taken from the texture rectangle. The height covers one state's strip
  // only: 96 texels with three states give 32.
  width = d.width > -1 ? d.width : static_cast<float>(WholeTexels(d.texTopLeft.x, d.texBottomRight.x));
  height = d.height > -1 ? d.height
                         : static_cast<float>(WholeTexels(d.texTopLeft.y, d.texBottomRight.y) / stateCount);
  SetTextureLimits(d.texTopLeft, d.texBottomRight);
  autoUp = d.autoUp;
  groupId = d.groupId;
  SetTabStop(true);
  SetVisible(d.visible != 0);
  SetSizeFactor(1, 1, 1);
  yScroll = d.yScroll;
  // A second Init must not keep the mask of the first. Without a mask the whole rectangle takes
  // hits.
  hitMask.reset();
  if (std::strcmp(d.mask, "<NONE>") != 0 && d.mask[0]) {
    hitMask = std::make_unique<cMask>();
    hitMask->Load(d.mask);
  }
  std::memset(moveClock, 0, sizeof moveClock);
  moveStart = moveDelay = moveDuration = 0;
  moving = 0;
  moveCurve = std::make_unique<cFunction>();
  moveCurve->Load("menu\\slide.fv");
  SetParent(nullptr);
  checked = d.checked == 1 ? 1 : 0;
  // The angle goes into the sine and cosine of every vertex, so a NaN or infinity would spoil the
  // whole quad.
  angle = std::isfinite(d.angle) ? d.angle : 0;
  // StateRect computes its index from this order: out before over, up before down.
  stateRects[0] = d.upMouseOut;
  stateRects[1] = d.upMouseOver;
  stateRects[2] = d.downMouseOut;
  stateRects[3] = d.downMouseOver;
  stateRects[4] = d.disabledRect;
  // Kept as given: a state count of 0 stays 0 in the record while stateCount is 1.
  descriptor = d;
  tooltipShown = 0;
  frameSet = 0;
}

void cButton::Release() {
  hitMask.reset();
  moveCurve.reset();
}

// Checked adds 2 and focus adds 1, so a checked button with the focus shows entry 3,
// downMouseOver.
const sMenuRect& cButton::StateRect() const { return stateRects[(checked ? 2 : 0) + (HasFocus() ? 1 : 0)]; }

// Only records the move; the steps happen in Render. Duration and delay are in seconds, while the
// start time is in milliseconds. A call during a move starts over from the place reached so far.
void cButton::MoveTo(float x, float y, float z, float duration, float delay) {
  moveFrom = moveCurrent = position;
  moveTarget.Set(x, y, z);
  moveDuration = duration;
  moveDelay = delay;
  moveStart = static_cast<float>(cGameEngine::SimulatedTime);
  moveClock[0] = moveClock[1] = moveStart;
  moveClock[2] = 0;
  moving = 1;
}

void cButton::MoveStep() {
  const float now = static_cast<float>(cGameEngine::SimulatedTime);
  // With a start at 1000 ms, a delay of 0.5 and a duration of 2, the time 2500 gives t = 1,
  // halfway along the curve's input.
  float t = (now - moveStart) * 0.001f - moveDelay;
  if (t > moveDuration) t = moveDuration;
  // Holds the button at the curve's start during the delay; the negated test also turns a NaN into
  // 0.
  if (!(t >= 0)) t = 0;
  moveClock[0] = moveClock[1];
  moveClock[1] = now;
  moveClock[2] = moveClock[1] - moveClock[0];
  // A move without a duration is at its end at once.
  const float f = moveDuration > 0 && moveCurve ? moveCurve->Value(t / moveDuration) : 1.0f;
  const float x = (1 - f) * moveFrom.x + f * moveTarget.x, y = (1 - f) * moveFrom.y + f * moveTarget.y;
  SetPosition(x, y, moveFrom.z);
  moveCurrent.Set(x, y, moveFrom.z);
  // The move ends on exact equality, which f = 1 yields, so the curve has to return exactly 1 at
  // its end.
  if (x == moveTarget.x && y == moveTarget.y) moving = 0;
}

// Fixes the texture coordinates until the next Init, in place of the state rectangles. With a
// rectangle from 0 to 96, three states and a texture 128 high, index 1 covers 32 to 64, so v runs
// from 0.25 to 0.5. The layer must be set before the call, since its texture size is divided in
// here.
void cButton::SetStateFrame(int index) {
  cLayer* target = dynamic_cast<cLayer*>(layer);
  const float w = target ? static_cast<float>(target->GetTextureWidth()) : 0;
  const float h = target ? static_cast<float>(target->GetTextureHeight()) : 0;
  const float strip = (texBottomRight.y - texTopLeft.y) / static_cast<float>(stateCount);
  const float top = texTopLeft.y + strip * static_cast<float>(index);
  frameUV[0] = w != 0 ? texTopLeft.x / w : 0;
  frameUV[1] = h != 0 ? top / h : 0;
  frameUV[2] = w != 0 ? texBottomRight.x / w : 0;
  frameUV[3] = h != 0 ? (top + strip) / h : 0;
  frameSet = 1;
}

void cButton::Render() {
  cLayer* target = dynamic_cast<cLayer*>(layer);
  if (!target || !IsShown()) return;
  const cScrollBar* scroll = ScrollOf(this);
  float shift = 0;
  if (scroll) {
    // The clip stays on for whatever is drawn next, so the end of Render has to switch it off.
    cLayerManager::ClipToRect(-500, scroll->GetBand()[0], 500, scroll->GetBand()[1]);
    shift = static_cast<float>(scroll->GetValue()) * 0.5f;
  }
  cImage::UpdateTooltip(*this, page && page->IsActive() && HitTest(MenuMouseX, MenuMouseY) == 1, &tooltipShown);

  const float tw = static_cast<float>(target->GetTextureWidth()), th = static_cast<float>(target->GetTextureHeight());
  const sMenuRect& r = StateRect();
  float u1 = tw != 0 ? static_cast<float>(r.left) / tw : 0, u2 = tw != 0 ? static_cast<float>(r.right) / tw : 0;
  float v1 = th != 0 ? static_cast<float>(r.top) / th : 0, v2 = th != 0 ? static_cast<float>(r.bottom) / th : 0;
  if (frameSet) {
    u1 = frameUV[0];
    v1 = frameUV[1];
    u2 = frameUV[2];
    v2 = frameUV[3];
  }
  // Must come before the position is read below, so the quad is drawn at its new place. A hidden
  // button takes no steps, but as they follow the clock it reappears where the move has got to.
  if (moving) MoveStep();

  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const float qw = width * sx, qh = height * sy;
  const float rad = angle * 0.017453292519943295f, c = std::cos(rad), s = std::sin(rad);
  const cVector parentPos = parent ? parent->GetPosition() : cVector(0, 0, 0);
  const cVector at = position + parentPos + pageOffset;
  const float cx[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, cy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
  // Menu y grows upwards and texture v downwards, so the two lower corners, listed first, take v2.
  const float us[4] = {u1, u2, u2, u1}, vs[4] = {v2, v2, v1, v1};
  const u32 colour = IsEnabled() ? 0xFFFFFFFF : 0x80999999;
  if (target->layerIndex != -1)
    for (int i = 0; i < 4; ++i) {
      const float x = cx[i] * qw, y = cy[i] * qh;
      // The corner offsets are turned about the centre first and moved into place afterwards; the
      // other order would swing the button around the menu's origin.
      cLayerManager::AddVertex(x * c - y * s + at.x, x * s + y * c + at.y + shift, at.z, colour, us[i], vs[i],
                               target->layerIndex);
    }
  cLayerManager::clipEnabled = false;
}

int cButton::HitTest(float x, float y) const {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  cVector m = position + pageOffset;
  if (parent) m = m + parent->GetPosition();
  const cScrollBar* scroll = ScrollOf(this);
  if (scroll) m.y += static_cast<float>(scroll->GetValue()) * 0.5f;
  const float w = width * sx, h = height * sy;
  // Turned by a quarter, the button is h wide and w high on the screen. Other angles are tested as
  // if unturned.
  if (QuarterTurn(angle)) {
    if (!(std::fabs(x - m.x) < h / 2 && std::fabs(y - m.y) < w / 2)) return 0;
  } else {
    float top = m.y + h / 2, bottom = m.y - h / 2;
    if (scroll) {
      const float* band = scroll->GetBand();
      // The visible band cuts the hit area, band[0] being its upper edge, so a part scrolled out
      // of view takes no clicks.
      if (top > band[0]) top = band[0];
      if (bottom < band[1]) bottom = band[1];
    }
    if (!(m.x - w / 2 < x && x < m.x + w / 2 && bottom < y && y < top)) return 0;
  }
  if (!hitMask) return 1;
  // The mask covers the whole button: offsets from the centre, y downwards, as fractions of the size.
  const float u = w != 0 ? (x - m.x) / w + 0.5f : 0;
  const float v = h != 0 ? (m.y - y) / h + 0.5f : 0;
  return hitMask->Test(u, v) ? 1 : 0;
}

// A press changes the state and a release reports the click. A group member is only ever checked
// here, its siblings being left alone; an autoUp button is down between press and release; the
// rest toggle on each press.
void cButton::OnKey(int key, int state, int forced) {
  if (!HasFocus() || key != DIK_RETURN) return;
  if (groupId != 0) {
    if (state == 1) {
      checked = 1;
      cGameEngine::AddEvent(EV_MENU_ELEMENT_CHANGED, nullptr);
    }
  } else if (autoUp == 1) {
    if (state == 1) checked = 1;
    if (state == 2) checked = 0;
  } else if (state == 1) {
    checked = checked ? 0 : 1;
  }
  if (state == 1) cGameEngine::AddEvent(EV_MENU_CLICK, nullptr);
  if (state == 2) SetEvent(MENU_EVENT_CLICK);
  // Set after the plain click, so on a forced release this is the later of the two events.
  if (forced == 1 && (state == 1 || state == 2)) SetEvent(MENU_EVENT_MOUSE_CLICK);
}

void cButton::OnMouseButton(float x, float y, int button, int action, int forced) {
  if (!HasFocus() || button != 0 || !HitTest(x, y)) return;
  // Actions 1 and 2 have the meaning of the key states pressed and released, so they pass straight
  // through.
  if (action == 1 || action == 2) OnKey(DIK_RETURN, action, forced);
}

// A state or component out of range is ignored. The list of kept rectangles must stay in the order
// Init fills stateRects, or the record and the button would drift apart.
void cButton::SetStateRectValue(int state, int component, s32 value) {
  if (state < 0 || state > 4 || component < 0 || component > 3) return;
  sMenuRect* kept[5] = {&descriptor.upMouseOut, &descriptor.upMouseOver, &descriptor.downMouseOut,
                        &descriptor.downMouseOver, &descriptor.disabledRect};
  for (sMenuRect* r : {&stateRects[state], kept[state]}) {
    s32* fields[4] = {&r->left, &r->top, &r->right, &r->bottom};
    *fields[component] = value;
  }
}
