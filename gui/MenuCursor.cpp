/*
 * Draws the mouse pointer as a textured quad moved by a matrix. SetPointer only stores the
 * normalised position; Render turns it into menu coordinates, builds the matrix and draws, so
 * GetScreenPosition and GetLastMatrix report the state of the latest Render. The vertices come
 * from a template shared by all cursors, which Pulse recolours.
 */
#include "gui/MenuCursor.h"

#include <cstring>

#include "Graphics_Engine/Render.h"
#include "gui/MenuBackdrop.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"

namespace {
constexpr char CURSOR_TEXTURE[] = "graphics\\menutextures\\cursor_normal.tga";
// The sprite's constant turn; the bits of the float are what count.
constexpr float CURSOR_TURN = 2534.6177f;

// Holds two quads: the first has its top-left corner at the origin, the second is centred on it.
// Render draws only the first.
struct sCursorTemplate {
  sMenuVertex v[8];
  u16 indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  sCursorTemplate() {
    const float quads[2][4] = {{0, -1.42f, 1.42f, 0}, {-0.5f, -0.5f, 0.5f, 0.5f}};  // x0, y0, x1, y1
    for (int q = 0; q < 2; ++q) {
      const float* r = quads[q];
      cMenuObject::MakeMenuVertex(&v[4 * q], r[0], r[1], 0, 0xFFFFFFFF, 0, 1);
      cMenuObject::MakeMenuVertex(&v[4 * q + 1], r[2], r[1], 0, 0xFFFFFFFF, 1, 1);
      cMenuObject::MakeMenuVertex(&v[4 * q + 2], r[2], r[3], 0, 0xFFFFFFFF, 1, 0);
      cMenuObject::MakeMenuVertex(&v[4 * q + 3], r[0], r[3], 0, 0xFFFFFFFF, 0, 0);
    }
  }
};
sCursorTemplate Template;
}  // namespace

cMenuCursor::~cMenuCursor() { Release(); }

void cMenuCursor::Init(const char* name) {
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(true);
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  arrays.Create(render, 16, Template.indices, 12);
  // Frees the name from an earlier Init, so calling Init again does not leak it.
  delete[] textureName;
  textureName = new char[sizeof CURSOR_TEXTURE];
  std::memcpy(textureName, CURSOR_TEXTURE, sizeof CURSOR_TEXTURE);
  if (render) {
    texture = render->LoadTexture(textureName, 8192);
    shader = render->LoadShader("shaders\\menushaders\\halvo_cursor.shd ");
  }
  SetName(name);
  angle = 0;
}

void cMenuCursor::Release() {
  arrays.Release();
  delete[] textureName;
  // A null name turns ReloadTexture into a no-op and lets the destructor call Release again
  // without a double delete.
  textureName = nullptr;
}

void cMenuCursor::ReloadTexture() {
  if (render && textureName) texture = render->LoadTexture(textureName, 8192);
}

void cMenuCursor::SetPointer(float x, float y, float z) {
  pointerX = x;
  pointerY = y;
  pointerZ = z;
}

void cMenuCursor::GetScreenPosition(float* x, float* y) const {
  if (x) *x = screenX;
  if (y) *y = screenY;
}

void cMenuCursor::FillVertices() { arrays.Fill(Template.v, 8); }

void cMenuCursor::Pulse() {
  const u32 colour = 0x00FFFFFF | MenuPulseAlpha(cTimer::LastTime) << 24;
  for (sMenuVertex& v : Template.v) v.colour = colour;
}

void cMenuCursor::Render() {
  // Maps 0..1 to the menu plane with y turned upwards: the pointer (0.5, 0.5) becomes about
  // (-0.05, 0.05), and (0, 0) becomes (-19.3, 14.45).
  screenX = pointerX * 38.5f - 19.3f;
  screenY = 14.45f - pointerY * 28.8f;
  if (IsShown()) FillVertices();
  unusedAngle = 45;
  cMatrix a;
  a.Zrotate(CURSOR_TURN);
  // Read before the screen translation is applied, so the pivot depends on the constant turn
  // alone.
  const cVector pivot = a.Row(3) - a.Row(0) + a.Row(1);
  a.Translate(cVector(screenX, screenY, 0));
  cMatrix b;
  b.Zrotate(angle);
  b.Concat(a);
  b.Translate(cVector(-pivot.x, -pivot.y, -pivot.z));
  lastMatrix = b;
  if (render && arrays.Ready()) {
    render->BindMatrix(0, b);
    arrays.Bind();
    const int passes = render->StartShader(shader);
    if (!texture) logWrite("texture1bajvan");
    render->BindTexture(0, texture);
    for (int p = 0; p < passes; ++p) {
      render->BindPass(p);
      arrays.DrawQuad(0, 0);
    }
    render->EndShader();
  }
  prevX = screenX;
  prevY = screenY;
}
