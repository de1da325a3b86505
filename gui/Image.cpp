/*
 * Turns a description into a coloured, rotated quad and hit-tests the same element. Render copies
 * a unit template into one staging array shared by all images, transforms it there, and passes it
 * either to the layer's vertices or to the image's own texture quad. Clipping is global state in
 * cLayerManager: Render switches it on before staging and off again on both ways out. HitTest
 * repeats the parent, page offset and scroll bar sums of Render, so a change to one placement
 * needs the same change in the other.
 */
#include "gui/Image.h"

#include <cmath>
#include <cstring>

#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/Mask.h"
#include "gui/MenuDescs.h"
#include "gui/MenuPage.h"
#include "gui/MenuQuad.h"
#include "gui/MenuUtils.h"
#include "gui/ScrollBar.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"

void (*cImage::SetMonitorCaption)(cMenuObject* monitor, const char* text) = nullptr;
const char* (*cImage::GetMonitorCaption)(const cMenuObject* monitor) = nullptr;

namespace {

// The quad every image overwrites before staging: centre-anchored unit corners.
sMenuVertex Template[4] = {{-0.5f, -0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 0.005f, 0.995f},
                           {0.5f, -0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 0.995f, 0.995f},
                           {0.5f, 0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 0.995f, 0.005f},
                           {-0.5f, 0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 0.005f, 0.005f}};
// Overwritten by the next image's Render, so GetTemplate's corners have to be read before that.
sMenuVertex Staged[4];

const cScrollBar* ScrollOf(const cMenuObject* e) { return dynamic_cast<const cScrollBar*>(e->yScroll); }

// Moves the quad's centre so that the position marks an edge: 0 is the left or top edge, 2 the
// right or bottom, anything else the middle. The y call passes sign -1 because y grows upwards. A
// width of 40 with anchor 0 shifts x by +20.
float AnchorShift(float anchor, float half, float sign) {
  if (anchor == 0) return sign * half;
  if (anchor == 2) return -sign * half;
  return 0;
}

}  // namespace

cImage::cImage() = default;
cImage::~cImage() = default;

const sMenuVertex* cImage::GetTemplate() { return Staged; }

void cImage::UpdateTooltip(const cMenuObject& element, bool hover, s32* shown) {
  const char* tip = element.GetTooltip();
  cMenuObject* monitor = element.GetTooltipMonitor();
  if (hover && tip[0]) {
    // The flag limits the caption to one write per entry, not one per frame.
    if (*shown != 1) {
      *shown = 1;
      if (monitor && SetMonitorCaption) SetMonitorCaption(monitor, tip);
    }
  } else if (*shown) {
    *shown = 0;
    // The caption is cleared only while it still equals this tip, so text set by another element
    // since then survives.
    if (monitor && GetMonitorCaption && SetMonitorCaption && std::strcmp(GetMonitorCaption(monitor), tip) == 0)
      SetMonitorCaption(monitor, "");
  }
}

void cImage::Init(const sImageDesc& d) {
  event = 0;
  InitCommon(d.name, d.group, d.layer, d.position);
  SetOutPosition(d.outPosition.x, d.outPosition.y, d.outPosition.z);
  SetHomePosition(d.position.x, d.position.y, d.position.z);
  SetSizeFactor(1, 1, 1);
  SetAnchor(1, 1, 1);
  SetTooltipMonitor(d.tooltipMonitor);
  SetTooltip(d.tooltip);
  yScroll = d.yScroll;
  autoWidth = autoHeight = 0;
  // A size of -1 or less means the size of the texture rectangle, and the flag makes the size
  // follow later changes of the limits. The flags are set before SetTextureLimits for that reason.
  if (d.width > -1) {
    width = d.width;
  } else {
    width = static_cast<float>(WholeTexels(d.texTopLeft.x, d.texBottomRight.x));
    autoWidth = 1;
  }
  if (d.height > -1) {
    height = d.height;
  } else {
    height = static_cast<float>(WholeTexels(d.texTopLeft.y, d.texBottomRight.y));
    autoHeight = 1;
  }
  SetTextureLimits(d.texTopLeft, d.texBottomRight);
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(d.visible != 0);
  // The top byte must be zero, because Render and FlashColour or the alpha into it.
  color = d.color;
  flashDelay = 0;
  flashPeriod = 0.7f;
  flash = d.flash;
  SetOpacity(d.opacity);
  fadeHigh = d.opacity;
  fadeLow = d.opacityLow;
  SetScale(1, 1, 1);
  const char* curve = d.curve[0] ? d.curve : "Menu\\flash.fv";
  flashCurve = std::make_unique<cFunction>();
  flashCurve->Load(curve);
  SetAnimCurve(curve);
  hitMask.reset();
  SetParent(nullptr);
  unusedA = 0;
  unusedB = 1;
  pingpong = d.pingpong;
  angle = d.angle;
  unusedInt = 0;
  tooltipShown = 0;
  std::memcpy(clipRect, d.clipRect, sizeof clipRect);
  ownerPage = d.page;
}

void cImage::Release() {
  hitMask.reset();
  flashCurve.reset();
  ownQuad.reset();
}

void cImage::ReloadTexture() {
  if (ownQuad) ownQuad->ReloadTexture();
}

void cImage::UseOwnTexture(const char* textureFile) {
  ownQuad.reset();
  if (!textureFile || !textureFile[0]) return;
  ownQuad = std::make_unique<cMenuQuad>();
  ownQuad->Init(textureFile, "shaders\\halvo_pr.shd ");
  // Render relies on this: a remaining ownQuad is taken as something it can draw.
  if (!ownQuad->HasTexture()) ownQuad.reset();  // a missing file shows nothing, not a white block
}

void cImage::SetHitMask(cMask* mask) { hitMask.reset(mask); }

void cImage::SetClipRect(float left, float top, float right, float bottom) {
  clipRect[0] = left;
  clipRect[1] = top;
  clipRect[2] = right;
  clipRect[3] = bottom;
}

void cImage::OnTextureLimitsChanged() {
  if (autoWidth) width = static_cast<float>(WholeTexels(texTopLeft.x, texBottomRight.x));
  if (autoHeight) height = static_cast<float>(WholeTexels(texTopLeft.y, texBottomRight.y));
}

// Besides recording the move it restarts the flash, which shares flashStart and flashDelay: a
// delay of 0.5 holds the flash at the start of its curve for half a second.
void cImage::StartMove(float duration, float delay) {
  moveStart = moveCurrent = position;
  moveTarget = outPosition;
  moveDuration = duration;
  flashDelay = delay;
  flashStart = static_cast<float>(cGameEngine::SimulatedTime);
  UpdateAnimClock();
  moving = 1;
}

// Maps the time since flashStart to a place on the curve and uses the result as alpha, in place of
// the element's opacity.
u32 cImage::FlashColour() {
  // A period that is not above zero (a damaged owner) would never end the catch-up loop.
  const float period = flashPeriod > 0 && std::isfinite(flashPeriod) ? flashPeriod : 0.7f;
  float t = (animNow - flashStart) * 0.001f - flashDelay;
  if (t > period) {
    // Skips whole periods at once: 1.5 s into a period of 0.7 s advances flashStart by 1400 ms and
    // leaves t at 0.1, instead of looping through a long pause.
    const float periods = std::floor(t / period);
    flashStart += periods * period * 1000.0f;
    t = (animNow - flashStart) * 0.001f - flashDelay;
    while (t > period) {  // rounding of the jump
      flashStart += period * 1000.0f;
      t = (animNow - flashStart) * 0.001f - flashDelay;
    }
  }
  if (t < 0) t = 0;
  float v = flashCurve ? flashCurve->Value(t / period) : 1.0f;
  // The negated test also turns a NaN from the curve into 0, which the conversion to an integer
  // below needs.
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  const u32 alpha = static_cast<u32>(v * 255.0f);
  return (alpha << 24) | color;
}

void cImage::Render() {
  const cVector parentPos = parent ? parent->GetPosition() : cVector(0, 0, 0);
  cLayer* target = dynamic_cast<cLayer*>(layer);
  // Leaves before clipping is switched on. The tooltip and Animate are skipped as well, even for
  // an image that is only at opacity 0.
  if (opacity == 0 || !IsShown() || (!target && !ownQuad)) return;
  const cScrollBar* scroll = ScrollOf(this);
  // These exact values stand for no clipping, and a scroll bar's band takes precedence over any
  // rectangle.
  const bool clipDefault = clipRect[0] == -50 && clipRect[1] == 50 && clipRect[2] == 50 && clipRect[3] == -50;
  if (scroll)
    cLayerManager::ClipToRect(-500, scroll->GetBand()[0], 500, scroll->GetBand()[1]);
  else if (!clipDefault)
    cLayerManager::ClipToRect(clipRect[0], clipRect[1], clipRect[2], clipRect[3]);

  UpdateTooltip(*this, ownerPage && ownerPage->IsActive() && HitTest(MenuMouseX, MenuMouseY) == 1, &tooltipShown);

  Animate();  // runs on the clock of the frame before, then refreshes it
  std::memcpy(Staged, Template, sizeof Staged);
  // A flashing image ignores its opacity here, apart from the zero test above.
  const u32 colour = flash ? FlashColour() : (color | (static_cast<u32>(opacity) << 24));
  // Texel rectangles address the layer's texture; an own texture is drawn whole.
  const float w = target ? static_cast<float>(target->GetTextureWidth()) : 1.0f;
  const float h = target ? static_cast<float>(target->GetTextureHeight()) : 1.0f;
  float uL = 0, uR = 1, vT = 0, vB = 1;
  if (target) {
    uL = w != 0 ? texTopLeft.x / w : 0;
    uR = w != 0 ? texBottomRight.x / w : 0;
    vT = h != 0 ? texTopLeft.y / h : 0;
    vB = h != 0 ? texBottomRight.y / h : 0;
  }
  const float us[4] = {uL, uR, uR, uL}, vs[4] = {vB, vB, vT, vT};

  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  cVector p = parentPos + position;
  // Half a menu unit per scroll step, so a scroll value of 20 raises the image by 10.
  if (scroll) p.y += static_cast<float>(scroll->GetValue()) * 0.5f;
  const float qw = width * sx * sizeFactor.x * scale.x, qh = height * sy * sizeFactor.y * scale.y;
  const float qd = sizeFactor.z * scale.z;
  const float ax = AnchorShift(anchor.x, qw * 0.5f, 1), ay = AnchorShift(anchor.y, qh * 0.5f, -1);
  const float rad = angle * 0.017453292519943295f, c = std::cos(rad), s = std::sin(rad);
  // The scale multiplies the position too, so a scaled element moves away from or towards the menu
  // origin; the page offset stays unscaled.
  const cVector at(p.x * scale.x + pageOffset.x, p.y * scale.y + pageOffset.y, p.z * scale.z + pageOffset.z);
  for (int i = 0; i < 4; ++i) {
    sMenuVertex& v = Staged[i];
    // The anchor shift comes before the rotation, so the image turns about its anchor point and
    // not about its centre.
    const float x = v.x * qw + ax, y = v.y * qh + ay, z = v.z * qd;
    v.x = x * c - y * s + at.x;
    v.y = x * s + y * c + at.y;
    v.z = z + at.z;
    v.colour = colour;
    v.u = us[i];
    v.v = vs[i];
  }
  if (!target) {
    // Menu-plane units under the menu camera, as the progress cells draw; no clipping on this way.
    cMatrix identity;
    identity.Ident();
    ownQuad->Draw(Staged, identity);
    cLayerManager::clipEnabled = false;
    return;
  }
  // Comes before layerIndex is read; at -1 nothing is staged, yet clipping is still switched off
  // below.
  target->BeforeIconDraw();
  if (target->layerIndex != -1)
    for (const sMenuVertex& v : Staged)
      cLayerManager::AddVertex(v.x, v.y, v.z, v.colour, v.u, v.v, target->layerIndex);
  cLayerManager::clipEnabled = false;
}

// Tests the upright rectangle centred on the position; anchor, angle, scale and size factor are
// not considered. The edges themselves do not count: a width of 40 centred on 10 at screen scale 1
// takes -10 < x < 30.
int cImage::HitTest(float x, float y) const {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  cVector c = position;
  if (parent) c = c + parent->GetPosition();
  const float h = height * sy, w = width * sx;
  const cScrollBar* scroll = ScrollOf(this);
  if (scroll) c.y += static_cast<float>(scroll->GetValue()) * 0.5f;
  float top = pageOffset.y + c.y + h / 2, bottom = pageOffset.y + c.y - h / 2;
  if (scroll) {
    const float* band = scroll->GetBand();
    if (top > band[0]) top = band[0];
    if (bottom < band[1]) bottom = band[1];
  }
  const float left = pageOffset.x + c.x - w / 2, right = pageOffset.x + c.x + w / 2;
  if (!(left < x && x < right && bottom < y && y < top)) return 0;
  if (!hitMask) return 1;
  // The mask covers the whole element: offsets from the centre, y downwards, as fractions of the size.
  const float u = w != 0 ? (x - pageOffset.x - c.x) / w + 0.5f : 0;
  const float v = h != 0 ? (c.y + pageOffset.y - y) / h + 0.5f : 0;
  return hitMask->Test(u, v) ? 1 : 0;
}

void cImage::OnMouseButton(float x, float y, int unused, int action) {
  // Neither visibility nor the page's state is checked here, so the caller has to decide whether
  // the image may be clicked.
  if (action == 1 && IsEnabled() && HitTest(x, y)) SetEvent(MENU_EVENT_CLICK);
}
