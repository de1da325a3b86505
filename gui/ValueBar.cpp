/*
 * Keys change the value, and Process redraws from it each time: it rebuilds the corners, picks the
 * texture row for the current state, pulses the colour under focus and draws the bar, then the
 * knob. Nothing in the corners carries over from one Process to the next.
 */
#include "gui/ValueBar.h"

#include "kernel/Matrix.h"
#include "platform/input/DirectInput.h"

namespace {
// The bar, ten units wide, then the knob a little in front: x, y, z, u, v.
constexpr float TEMPLATE[8][5] = {{-5, -0.5f, 0, 0, 1},        {5, -0.5f, 0, 1, 1},        {5, 0.5f, 0, 1, 0},
                                  {-5, 0.5f, 0, 0, 0},         {-0.5f, -0.5f, -0.01f, 0, 1}, {0.5f, -0.5f, -0.01f, 1, 1},
                                  {0.5f, 0.5f, -0.01f, 1, 0}, {-0.5f, 0.5f, -0.01f, 0, 0}};
constexpr float BAR_UNITS = 10;
constexpr u32 WHITE = 0xFFFFFFFF;

void ResetCorners(sMenuVertex (&corners)[2][4]) {
  // The eight template rows split into two quads: row 6 is corner 2 of the knob.
  for (int i = 0; i < 8; ++i)
    cMenuObject::MakeMenuVertex(&corners[i / 4][i % 4], TEMPLATE[i][0], TEMPLATE[i][1], TEMPLATE[i][2], WHITE,
                                TEMPLATE[i][3], TEMPLATE[i][4]);
}
}  // namespace

void cValueBar::Init(const char* elementName, const char* texture1, const char* texture2, float x, float y,
                     float z, float w, float h) {
  Release();
  SetPosition(x, y, z);
  SetWidth(w);
  SetHeight(h);
  SetEnabled(true);
  SetTabStop(true);
  SetVisible(true);
  SetScale(1, 1, 1);
  value = 0;
  ResetCorners(corners);
  quads[0].Init(texture1, "shaders\\halvo_pr.shd ");
  quads[1].Init(texture2, "shaders\\halvo_pr.shd ");
  SetName(elementName);
}

void cValueBar::Release() {
  for (cMenuQuad& q : quads) q.Release();
}

void cValueBar::ReloadTextures() {
  for (cMenuQuad& q : quads) q.ReloadTexture();
}

void cValueBar::OnKey(int key, int action, int) {
  if (!HasFocus() || (action != 1 && action != 3)) return;
  const int before = value;
  if (key == DIK_RIGHT && value < 100) ++value;
  if (key == DIK_LEFT && value > 0) --value;
  // Pressing right at 100 or left at 0 changes nothing and so raises no event.
  if (value != before) event = MENU_EVENT_CHANGED;
}

void cValueBar::SetVertices(int, int row) {
  // Row 1 spans v from 1/3 at the top to 2/3 at the bottom.
  const float below = static_cast<float>(row + 1) / 3, above = static_cast<float>(row) / 3;
  for (sMenuVertex(&quad)[4] : corners) {
    quad[0].v = quad[1].v = below;
    quad[2].v = quad[3].v = above;
  }
}

void cValueBar::Pulse() {
  const u32 alpha = static_cast<u32>(MenuPulseByte()) << 24;
  for (sMenuVertex(&quad)[4] : corners)
    for (sMenuVertex& c : quad) c.colour = 0x00FFFFFFu + alpha;
}

void cValueBar::Process() {
  if (!IsShown()) return;
  // Must come first: it restores white and the full texture height, so a pulse alpha does not
  // linger after the focus is lost.
  ResetCorners(corners);
  SetVertices(0, !IsEnabled() ? 2 : (HasFocus() ? 1 : 0));
  if (HasFocus()) Pulse();
  const cVector p = parent ? position + parent->GetPosition() : position;
  const float sx = width / BAR_UNITS, sy = height;
  // The knob's centre runs from the bar's left end (0) to its right end (100).
  const float knobX = (static_cast<float>(value) / 100.0f - 0.5f) * BAR_UNITS;
  for (int q = 0; q < 2; ++q) {
    cMatrix m;
    m.Ident();
    m.Scale(cVector(sx, sy, 1));
    // The knob offset is in template units and is scaled to menu units: value 75 gives 2.5, which
    // on a bar 4 wide (sx 0.4) is 1 unit right of centre.
    m.Translate(cVector(p.x + pageOffset.x + (q == 1 ? knobX * sx : 0), p.y + pageOffset.y, p.z + pageOffset.z));
    m.Scale(scale);
    quads[q].Draw(corners[q], m);
  }
}
