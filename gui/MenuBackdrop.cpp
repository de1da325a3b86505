/*
 * Draws a background made of six quads whose positions, texture coordinates and indices sit in one
 * template built at program start. Init loads the textures and creates the arrays from the
 * template's indices; Render copies the template's vertices into them and draws quad by quad.
 * Pulse writes into that shared template, so its colour reaches each backdrop at its next fill.
 */
#include "gui/MenuBackdrop.h"

#include <cmath>
#include <cstdio>

#include "Graphics_Engine/Render.h"
#include "kernel/Matrix.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"

namespace {
constexpr float X0 = -18.5f, X1 = -3.46f, X2 = 11.58f, X3 = 19.1f;
constexpr float Y0 = -14.4f, Y1 = -0.85f, Y2 = 14.6f;

struct sQuadSpan {
  float x0, x1, y0, y1, u0, u1, vBottom;
};
// The right column is half as wide as the others (7.52 against 15.04), so its two quads share one
// texture, the upper taking the left half and the lower the right half.
constexpr sQuadSpan SPANS[BACKDROP_QUADS] = {{X0, X1, Y1, Y2, 0, 1, 1},      {X1, X2, Y1, Y2, 0, 1, 1},
                                             {X0, X1, Y0, Y1, 0, 1, 0.875f}, {X1, X2, Y0, Y1, 0, 1, 0.875f},
                                             {X2, X3, Y1, Y2, 0, 0.5f, 1},   {X2, X3, Y0, Y1, 0.5f, 1, 0.875f}};

struct sBackdropTemplate {
  sMenuVertex v[BACKDROP_QUADS * 4];
  u16 indices[BACKDROP_QUADS * 6];
  sBackdropTemplate() {
    for (int k = 0; k < BACKDROP_QUADS; ++k) {
      const sQuadSpan& s = SPANS[k];
      cMenuObject::MakeMenuVertex(&v[4 * k], s.x0, s.y0, 0, 0xFFFFFFFF, s.u0, s.vBottom);
      cMenuObject::MakeMenuVertex(&v[4 * k + 1], s.x1, s.y0, 0, 0xFFFFFFFF, s.u1, s.vBottom);
      cMenuObject::MakeMenuVertex(&v[4 * k + 2], s.x1, s.y1, 0, 0xFFFFFFFF, s.u1, 0);
      cMenuObject::MakeMenuVertex(&v[4 * k + 3], s.x0, s.y1, 0, 0xFFFFFFFF, s.u0, 0);
      cMenuObject::MakeQuadIndices(&indices[6 * k], static_cast<u16>(4 * k));
    }
  }
};
sBackdropTemplate Template;
}  // namespace

// The sine is scaled to 1..255, so the pulse never becomes fully transparent. It starts at 128 for
// time 0 and repeats about every 942 ms.
u32 MenuPulseAlpha(u32 timeMs) {
  return static_cast<u32>(static_cast<int>(std::sin(static_cast<float>(timeMs) * 0.006666667f) * 127 + 128)) & 0xFF;
}

const sMenuVertex* cMenuBackdrop::GetTemplate() { return Template.v; }

void cMenuBackdrop::Init(const char* name, const char* folder) {
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(true);
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  arrays.Create(render, 256, Template.indices, BACKDROP_QUADS * 6);
  if (render) {
    // Slots and file names are paired by position, so both arrays must keep the same order.
    sTexture** slots[5] = {&topLeft, &topMiddle, &bottomLeft, &bottomMiddle, &rightColumn};
    const char* files[5] = {"f1.tga", "f2.tga", "a1.tga", "a2.tga", "afmix.tga"};
    for (int i = 0; i < 5; ++i) {
      char path[512];
      std::snprintf(path, sizeof path, "%s%s", folder ? folder : "", files[i]);
      *slots[i] = render->LoadTexture(path, 8192);
    }
    shader = render->LoadShader("shaders\\halvo_bck.shd ");
  }
  SetName(name);
}

void cMenuBackdrop::Release() { arrays.Release(); }

sTexture* cMenuBackdrop::GetQuadTexture(int quad) const {
  sTexture* const byQuad[BACKDROP_QUADS] = {topLeft, topMiddle, bottomLeft, bottomMiddle, rightColumn, rightColumn};
  return quad >= 0 && quad < BACKDROP_QUADS ? byQuad[quad] : nullptr;
}

void cMenuBackdrop::FillVertices() { arrays.Fill(Template.v, BACKDROP_QUADS * 4); }

void cMenuBackdrop::Pulse() {
  // The alpha goes into the top byte; the colour itself stays white.
  const u32 colour = 0x00FFFFFF | MenuPulseAlpha(cTimer::LastTime) << 24;
  for (sMenuVertex& v : Template.v) v.colour = colour;
}

void cMenuBackdrop::Render() {
  if (!IsShown() || !render || !arrays.Ready()) return;
  FillVertices();
  cMatrix m;
  m.Ident();
  m.Translate(pageOffset);
  render->BindMatrix(0, m);
  arrays.Bind();
  // The texture changes from quad to quad, so each gets its own shader run. Quad k starts at index
  // 6k and vertex 4k, as laid out in the template.
  for (int k = 0; k < BACKDROP_QUADS; ++k) {
    const int passes = render->StartShader(shader);
    render->BindTexture(0, GetQuadTexture(k));
    for (int p = 0; p < passes; ++p) {
      render->BindPass(p);
      arrays.DrawQuad(6 * k, 4 * k);
    }
    render->EndShader();
  }
}
