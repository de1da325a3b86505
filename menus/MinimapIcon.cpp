/*
 * Draws one game record as a textured quad on the minimap. Render does the work: it ends a timed
 * blink, drops records the player may not see, advances a running move or fade, picks picture and
 * colour, and builds the transform that places the quad around the local player. EmitQuad hands
 * the corners to the layer manager and keeps the box and centre that Contains and
 * GetScreenPosition use later. The record is only pointed to, never freed here, so it must outlive
 * its use by the icon.
 */
#include "menus/MinimapIcon.h"

#include <algorithm>
#include <cmath>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/TextureManager.h"
#include "game/GameGlobals.h"
#include "game/GameHud.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/HudGlobals.h"

namespace {
constexpr float DEG = 57.29577951308232f;
constexpr float RAD = 0.017453292519943295f;

struct sRect {
  float left, top, right, bottom;
};
// A record's kind indexes the table directly, so Render checks it against this limit first.
constexpr int KINDS = 18;
// The picture of each kind on the icon layers' texture; bases (kinds 0 and 15) pick theirs by team below.
constexpr sRect KIND_PICTURES[KINDS] = {
    {0, 0, 0, 0},         {368, 93, 432, 111},  {37, 174, 67, 188},   {37, 174, 67, 188},  {306, 2, 358, 25},
    {295, 134, 355, 163}, {213, 2, 288, 26},    {214, 32, 288, 57},   {296, 31, 359, 97},  {198, 63, 248, 92},
    {255, 64, 289, 127},  {187, 96, 247, 119},  {190, 135, 265, 161}, {297, 103, 355, 126}, {297, 103, 355, 126},
    {0, 0, 0, 0},         {349, 210, 380, 251}, {379, 119, 419, 155}};
constexpr sRect BASE_PICTURES[3] = {{440, 75, 460, 93}, {463, 75, 477, 95}, {361, 1, 399, 39}};
// Only teams 0 and 1 have an entry; for another team a base of kind 15 keeps the texture limits it
// had.
constexpr sRect MAIN_BASE_PICTURES[2] = {{400, 42, 440, 78}, {366, 40, 394, 80}};
constexpr sRect SPAWN_RING = {400, 0, 440, 40};
// Red, green and blue only; Render adds the opacity as the top byte. Index 2 belongs to the team
// that both sides see.
constexpr u32 TEAM_COLOURS[3] = {0xD60000, 0x22D62F, 0xA0A0A0};

bool IsBase(int kind) { return kind == 0 || kind == 15; }

// 2 x 3 affine transforms of the menu plane, row vector times matrix: (x, y) -> (x a + y c + e, x b + y d + f).
void Identity(float m[6]) {
  m[0] = m[3] = 1;
  m[1] = m[2] = m[4] = m[5] = 0;
}
void Then(float m[6], const float n[6]) {
  // Applies m first and n second. The result is built aside because m is both input and output.
  // Order matters: scaling by 2 and then moving by 10 takes x = 1 to 12, the other way round to
  // 22.
  const float r[6] = {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
                      m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
                      m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
  std::copy(r, r + 6, m);
}
void ThenRotate(float m[6], float degrees) {
  const float c = std::cos(degrees * RAD), s = std::sin(degrees * RAD);
  // A positive angle turns from the x axis towards the y axis: 90 degrees takes (1, 0) to (0, 1).
  const float r[6] = {c, s, -s, c, 0, 0};
  Then(m, r);
}
void ThenScale(float m[6], float x, float y) {
  const float r[6] = {x, 0, 0, y, 0, 0};
  Then(m, r);
}
void ThenMove(float m[6], float x, float y) {
  const float r[6] = {1, 0, 0, 1, x, y};
  Then(m, r);
}
// The icon's own turn, from the record's heading.
float HeadingAngle(int kind, const cVector& direction, bool ring) {
  // A direction of (1, 0, 0) gives a = 0, so kind 2 is turned by -90 degrees, a base by 0 and the
  // others by 90. The ring of a base turns by 90 like the others.
  const float a = std::atan2(direction.z, direction.x) * DEG;
  if (kind == 2) return -a - 90.0f;
  if (IsBase(kind) && !ring) return a;
  return a + 90.0f;
}
// The blink's opacity at `now` (ms): a sine pulse over 0..100.
int BlinkOpacity(u32 now) { return int((std::sin(float(now) * 0.0125f) + 1.0f) * 0.5f * 100.0f); }

struct sPoint2 {
  float x, y;
};

// Whether the closed segments ab and cd meet; parallel segments count as apart.
bool SegmentsCross(const sPoint2& a, const sPoint2& b, const sPoint2& c, const sPoint2& d) {
  // Solves a + t r = c + u s with cross products; t and u are the fractions along ab and cd. For
  // (0,0)-(2,0) and (1,-1)-(1,1) the denominator is 4 and both fractions are 0.5, so they meet.
  const float rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const float denominator = rx * sy - ry * sx;
  if (std::fabs(denominator) < 1e-10f) return false;
  const float qx = c.x - a.x, qy = c.y - a.y;
  const float t = (qx * sy - qy * sx) / denominator;
  const float u = (qx * ry - qy * rx) / denominator;
  // The limits are included, so segments that merely touch at an end count as meeting.
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}
}  // namespace

cMinimapIcon::cMinimapIcon() = default;
cMinimapIcon::~cMinimapIcon() { Release(); }

void cMinimapIcon::Init(const sImageDesc& d, sMinimapObject* record) {
  event = 0;
  InitCommon(d.name, d.group, d.layer, d.position);
  SetOutPosition(d.outPosition.x, d.outPosition.y, d.outPosition.z);
  SetHomePosition(d.position.x, d.position.y, d.position.z);
  // A size of -1 takes the whole texels of the picture's rectangle. Render replaces both sizes
  // when it draws.
  width = d.width > -1 ? d.width : std::floor(d.texBottomRight.x - d.texTopLeft.x);
  height = d.height > -1 ? d.height : std::floor(d.texBottomRight.y - d.texTopLeft.y);
  SetTextureLimits(d.texTopLeft, d.texBottomRight);
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(true);
  SetScale(1, 1, 1);
  SetSizeFactor(1, 1, 1);
  SetOpacity(d.opacity);
  created = cGameEngine::SimulatedTime;
  // A video shows its frame at 100 ms until Render sets the frame from the time since Init.
  StepVideo(100);
  flashCurve = std::make_unique<cFunction>();
  flashCurve->Load(d.curve[0] ? d.curve : "Menu\\flash.fv");
  SetParent(nullptr);
  animState = 0;
  move = sMove{};
  blinkTimed = 0;
  colourOverride = -1;
  owner = record;
}

// Without the curve a move still works: StepMove then runs linearly.
void cMinimapIcon::Release() { flashCurve.reset(); }

// Gives -1 without a record, since 0 is a real kind.
int cMinimapIcon::GetOwnerKind() const { return owner ? owner->kind : -1; }

void cMinimapIcon::GetOwnerPosition(cVector* out) const {
  if (out) *out = owner ? owner->position : cVector(0, 0, 0);
}

void cMinimapIcon::PulseOpacity() { SetOpacity(BlinkOpacity(cGameEngine::SimulatedTime)); }

int cMinimapIcon::IntersectSegments(const float m[6]) const {
  float sx = 1, sy = 1;
  // The minimap's size is given for an 800 x 600 screen and is scaled to the current one.
  GetMenuScreenScale(800, 600, &sx, &sy);
  const float halfW = MinimapWidth * sx * 0.5f, halfH = MinimapHeight * sy * 0.5f;
  const float l = MinimapPosition.x - halfW, r = MinimapPosition.x + halfW;
  const float b = MinimapPosition.y - halfH, t = MinimapPosition.y + halfH;
  const sPoint2 border[4] = {{l, b}, {r, b}, {r, t}, {l, t}};
  // The corners go round the quad in order, so edge e runs from corner e to corner (e + 1) % 4.
  const float unit[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  sPoint2 quad[4];
  for (int i = 0; i < 4; ++i)
    quad[i] = {unit[i][0] * m[0] + unit[i][1] * m[2] + m[4], unit[i][0] * m[1] + unit[i][1] * m[3] + m[5]};
  int crossing = 0;
  for (int e = 0; e < 4; ++e) {
    // The search stops at the first hit, so an edge that cuts two sides of the border counts once
    // and the result lies between 0 and 4. A quad wholly inside or wholly outside gives 0.
    bool found = false;
    for (int k = 0; k < 4 && !found; ++k)
      found = SegmentsCross(quad[e], quad[(e + 1) % 4], border[k], border[(k + 1) % 4]);
    if (found)
      ++crossing;
    else
      logWrite(" Nincs ");
  }
  return crossing;
}

// Calling this also draws the icon. When Render returns early, the centre is the one from the last
// drawing. The pointer must not be null.
void cMinimapIcon::GetScreenPosition(cVector* out) {
  Render();
  *out = centre;
}

void cMinimapIcon::SetBlink(int on, int durationMs) {
  blinking = on;
  // With -1 the timer fields are left as they are.
  if (durationMs != -1) {
    blinkTimed = 1;
    blinkStart = cGameEngine::SimulatedTime;
    blinkDuration = u32(durationMs);
  }
}

int cMinimapIcon::Contains(float x, float y) const {
  // Turning the quad can swap which of the two stored corners lies further left or lower, so the
  // limits are sorted first. Before the first drawing they are all 0 and no point is inside.
  const float left = std::min(bounds[0], bounds[1]), right = std::max(bounds[0], bounds[1]);
  const float bottom = std::min(bounds[2], bounds[3]), top = std::max(bounds[2], bounds[3]);
  return left < x && x < right && bottom < y && y < top ? 1 : 0;
}

void cMinimapIcon::StartMove(const cVector& target, float delay, float duration) {
  // Starts from wherever the icon is now. The offset, end fraction, return mode and visibility
  // controls are kept, so they can be set before this call.
  move.source = position;
  move.target = target;
  move.start = float(cGameEngine::SimulatedTime);
  move.delay = delay;
  move.duration = duration;
  animState = 1;
}

void cMinimapIcon::StartFade(int from, int to, float delay, float duration) {
  fade = sFade{from, to, delay, duration, float(cGameEngine::SimulatedTime)};
  SetVisible(true);
  // One state serves both animations, 1 for a move and 4 for a fade, so starting one replaces the
  // other.
  animState = 4;
}

void cMinimapIcon::StepMove() {
  const float now = float(cGameEngine::SimulatedTime);
  // Milliseconds become seconds, capped at the duration. During the delay the value is negative
  // and nothing is touched yet.
  const float elapsed = std::min((now - move.start) * 0.001f - move.delay, move.duration);
  if (elapsed < 0) return;
  // Applied once, on the first step after the delay, and then reset to -1.
  if (move.showAtStart != -1) {
    SetVisible(move.showAtStart != 0);
    move.showAtStart = -1;
  }
  const float t = elapsed + move.startOffset;
  // With a duration of 2 s, 1 s after the delay gives 0.5, and a start offset of 0.5 s makes it
  // 0.75. A zero duration jumps straight to the end.
  const float f = move.duration > 0 ? t / move.duration : 1.0f;
  const float v = flashCurve ? flashCurve->Value(f) : f;
  // The curve's value is the weight between source and target; z stays that of the source.
  SetPosition((1 - v) * move.source.x + v * move.target.x, (1 - v) * move.source.y + v * move.target.y,
              move.source.z);
  if (f < move.endFraction) return;
  // Cleared before the return leg is considered, because StartMove below sets it again.
  animState = 0;
  if (move.hideWhenDone == 1) SetVisible(false);
  // The next leg runs its full length, whatever part of the curve this one used.
  move.startOffset = 0;
  move.endFraction = 1.0f;
  if (move.returnMode == 0) return;
  // Mode 1 goes home and leaves 2, mode 2 goes out and leaves 1, so the icon travels back and
  // forth until the mode is set to 0.
  const bool home = move.returnMode == 1;
  move.returnMode = home ? 2 : 1;
  // Makes the icon visible again for the next leg when hideWhenDone has just hidden it.
  move.showAtStart = 1;
  StartMove(home ? homePosition : outPosition, 0, move.duration);
}

void cMinimapIcon::StepFade() {
  const float now = float(cGameEngine::SimulatedTime);
  // Clamping holds the starting opacity during the delay. From 100 to 0 over 2 s after a delay of
  // 1 s, the opacity is 50 at 2 s.
  const float e = fade.duration > 0 ? std::clamp(((now - fade.start) * 0.001f - fade.delay) / fade.duration, 0.0f, 1.0f)
                                    : 1.0f;
  SetOpacity(int((1 - e) * float(fade.from) + e * float(fade.to)));
  if (e < 1.0f) return;
  animState = 0;
  if (fade.to == 0) SetVisible(false);
}

void cMinimapIcon::EmitQuad(const float m[6], float left, float top, float right, float bottom, u32 argb,
                            bool keepBounds) {
  auto* target = dynamic_cast<cLayer*>(layer);
  // A missing or zero texture size becomes 1, which keeps the divisions below defined.
  const float tw = target && target->GetTextureWidth() ? float(target->GetTextureWidth()) : 1.0f;
  const float th = target && target->GetTextureHeight() ? float(target->GetTextureHeight()) : 1.0f;
  const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  const float us[4] = {left / tw, right / tw, right / tw, left / tw};
  // The plane's y grows upwards and the texels grow downwards, so the two lower corners take the
  // bottom texel row.
  const float vs[4] = {bottom / th, bottom / th, top / th, top / th};
  float xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = corners[i][0] * m[0] + corners[i][1] * m[2] + m[4];
    ys[i] = corners[i][0] * m[1] + corners[i][1] * m[3] + m[5];
  }
  // Done before the layer is checked, so the box and centre are updated even when nothing can be
  // emitted. The ring passes false, so hit tests stay with the icon.
  if (keepBounds) {
    bounds[0] = xs[0];
    bounds[1] = xs[2];
    bounds[2] = ys[2];
    bounds[3] = ys[0];
    centre.Set((xs[0] + xs[1] + xs[2] + xs[3]) * 0.25f, (ys[0] + ys[1] + ys[2] + ys[3]) * 0.25f, position.z);
  }
  if (!target) return;
  target->BeforeIconDraw();
  // An index of -1 means there is no layer to add the vertices to.
  if (target->layerIndex == -1) return;
  for (int i = 0; i < 4; ++i) cLayerManager::AddVertex(xs[i], ys[i], position.z, argb, us[i], vs[i], target->layerIndex);
}

void cMinimapIcon::StepVideo(u32 milliseconds) const {
  const auto* target = dynamic_cast<const cLayer*>(layer);
  sTexture* texture = target ? target->GetTexture() : nullptr;
  auto* render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (texture && texture->video && render) render->GetTextureManager().GetAviFrame(texture, milliseconds);
}

void cMinimapIcon::Render() {
  const u32 now = cGameEngine::SimulatedTime;
  // The unsigned difference stays right when the millisecond clock wraps round.
  if (blinkTimed && now - blinkStart >= blinkDuration) {
    blinking = blinkTimed = 0;
    blinkStart = 0;
    colourOverride = -1;
  }
  if (!owner) return;
  const sMinimapObject& o = *owner;
  if (o.team != 2 && !IsBase(o.kind) && o.team != ChosenTeam) return;  // enemies stay off the map
  // On the whole map the player's own icon is left out.
  if (MinimapWholeMap && o.own == 1) return;
  if (o.shown == 0) return;
  // Both steps run before the visibility test because they can change it: a hidden icon whose move
  // shows it at the start would otherwise never appear.
  if (animState == 1) StepMove();
  if (animState == 4) StepFade();
  if (!IsShown() || o.shown != 1) return;
  StepVideo(now - created);

  if (o.kind == 0 && o.team >= 0 && o.team < 3)
    SetTextureLimits(cVector(BASE_PICTURES[o.team].left, BASE_PICTURES[o.team].top, 0),
                     cVector(BASE_PICTURES[o.team].right, BASE_PICTURES[o.team].bottom, 0));
  else if (o.kind == 15 && (o.team == 0 || o.team == 1))
    SetTextureLimits(cVector(MAIN_BASE_PICTURES[o.team].left, MAIN_BASE_PICTURES[o.team].top, 0),
                     cVector(MAIN_BASE_PICTURES[o.team].right, MAIN_BASE_PICTURES[o.team].bottom, 0));
  else if (o.kind >= 1 && o.kind < KINDS && o.kind != 15)
    SetTextureLimits(cVector(KIND_PICTURES[o.kind].left, KIND_PICTURES[o.kind].top, 0),
                     cVector(KIND_PICTURES[o.kind].right, KIND_PICTURES[o.kind].bottom, 0));
  // A team outside 0 to 2 keeps the colour set before.
  if (colourOverride == -1 && o.team >= 0 && o.team < 3) colour = TEAM_COLOURS[o.team];
  // Taken from the rectangle just chosen: kind 1 gives 432 - 368 = 64 by 111 - 93 = 18.
  width = std::trunc(texBottomRight.x - texTopLeft.x);
  height = std::trunc(texBottomRight.y - texTopLeft.y);

  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const bool own = o.own == 1;
  const cVector shift = MinimapWholeMap ? MinimapOffset : cVector(0, 0, 0);
  float dx = 0, dz = 0;
  float m[6];
  Identity(m);
  // The player's own icon sits at the map's centre with a fixed turn; the other icons are turned
  // around it by the player's heading.
  if (own) {
    ThenRotate(m, -90.0f);
    SetSizeFactor(width * scale.x * sx, height * scale.y * sy, scale.z * 0.5f);
    ThenScale(m, sizeFactor.x, sizeFactor.y);
    ThenMove(m, MinimapPosition.x, MinimapPosition.y);
    SetPosition(MinimapPosition.x, MinimapPosition.y, MinimapPosition.z);
  } else {
    float u = 0, v = 0;
    MinimapPictureUV(o.position, &u, &v);
    // The distance from the player in picture coordinates becomes menu-plane units: 0.1 on a map
    // 200 wide at zoom 2 and scale 1 gives 40. For v the difference is reversed because it grows
    // downwards.
    dx = (u - MinimapPlayerU) * MinimapWidth * sx * MinimapZoom;
    dz = (MinimapPlayerV - v) * MinimapHeight * sy * MinimapZoom;
    ThenRotate(m, HeadingAngle(o.kind, o.direction, false));
    // Makes these icons grow more slowly than the map. Zoom 1 gives s = 0.7 and a factor of 1.43,
    // zoom 2 gives 0.98 and 2.04. Bases skip it and keep their size at any zoom.
    const float s = ((MinimapZoom - 1.0f) * 0.4f + 1.0f) * 0.7f;
    if (IsBase(o.kind))
      SetSizeFactor(width * scale.x * sx * 2 * 0.3f, height * scale.y * sy * 2 * 0.3f, scale.z * 0.3f);
    else
      SetSizeFactor(width * scale.x * sx * MinimapZoom / s * 0.3f, height * scale.y * sy * MinimapZoom / s * 0.3f,
                    scale.z * 0.3f);
    ThenScale(m, sizeFactor.x, sizeFactor.y);
    // Up to here the player is the origin, so the heading turn that follows swings the icon around
    // the player. The move to the map's place must come last, or that would be turned too.
    ThenMove(m, dx * MinimapScaleX, dz * MinimapScaleY);
    ThenRotate(m, std::atan2(MinimapHeading.y, MinimapHeading.x) * DEG);
    ThenMove(m, MinimapPosition.x + shift.x, MinimapPosition.y + shift.y);
    SetPosition(MinimapPosition.x + dx * MinimapScaleX + shift.x, MinimapPosition.y + dz * MinimapScaleY + shift.y,
                MinimapPosition.z);
  }
  const float halfW = MinimapWidth * sx * 0.5f, halfH = MinimapHeight * sy * 0.5f;
  // Clipping is shared by the whole layer manager and stays on until the end of this method, so a
  // return added in between must switch it off.
  cLayerManager::ClipToRect(MinimapPosition.x - halfW, MinimapPosition.y + halfH, MinimapPosition.x + halfW,
                            MinimapPosition.y - halfH);
  SetOpacity(blinking ? BlinkOpacity(now) : 100);
  // The opacity goes into the top byte unscaled: 100 with colour 0xD60000 gives 0x64D60000.
  const u32 argb = (u32(opacity) & 0xFF) << 24 | colour;
  EmitQuad(m, texTopLeft.x, texTopLeft.y, texBottomRight.x, texBottomRight.y, argb, true);

  // The ring repeats the icon's transform with its own turn and size. It is opaque white, so
  // neither team colour nor blink affects it.
  if (o.clickMark == 1) {
    const float ring = own ? 1.0f : 0.5f / 0.3f;  // scaled like the icon, with 0.5 in place of 0.3
    float r[6];
    Identity(r);
    ThenRotate(r, HeadingAngle(o.kind, o.direction, true));
    ThenScale(r, sizeFactor.x * ring, sizeFactor.y * ring);
    if (own) {
      ThenMove(r, MinimapPosition.x, MinimapPosition.y);
    } else {
      ThenMove(r, dx * MinimapScaleX, dz * MinimapScaleY);
      ThenRotate(r, std::atan2(MinimapHeading.y, MinimapHeading.x) * DEG);
      ThenMove(r, MinimapPosition.x + shift.x, MinimapPosition.y + shift.y);
    }
    EmitQuad(r, SPAWN_RING.left, SPAWN_RING.top, SPAWN_RING.right, SPAWN_RING.bottom, 0xFFFFFFFF, false);
  }
  // Without this, quads drawn later by others would still be cut to the minimap.
  cLayerManager::clipEnabled = false;
}
