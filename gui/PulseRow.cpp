/*
 * Draws a row of quads one by one and gives each its own alpha from a looping curve. Init loads
 * the texture, shader and curve; before it has run, Render returns at once. Render takes each quad
 * through UpdatePulse, which writes the colour into the one Template shared by all rows, then
 * copies the Template into the row's arrays and draws before the next quad overwrites it.
 */
#include "gui/PulseRow.h"

#include <cmath>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/TextureManager.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Matrix.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"

namespace {
// Shared by every pulse row: a unit quad centred on the origin.
sMenuVertex Template[4] = {{-1, -1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                           {1, -1, 0, 0, 0, -1, 0xFFFFFFFF, 1, 1},
                           {1, 1, 0, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                           {-1, 1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
const u16 QuadIndices[6] = {0, 1, 2, 0, 2, 3};
}  // namespace

cPulseRow::cPulseRow() = default;
cPulseRow::~cPulseRow() { Release(); }

u32 cPulseRow::GetTemplateColour() { return Template[0].colour; }

void cPulseRow::Init(const char* name, const char* textureFile, float x, float y, float z, float w, float h, int n,
                     float space, float periodSeconds, float delaySeconds) {
  SetPosition(x, y, z);
  SetWidth(w);
  SetHeight(h);
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(true);
  renderer = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  arrays.Create(renderer, 256, QuadIndices, 6);
  if (renderer) {
    texture = renderer->LoadTexture(textureFile, TEXTURE_KEEPSIZE);
    shader = renderer->LoadShader("shaders\\halvo_pr.shd ");
  }
  CopyTextField(rowName, name ? name : "");
  SetName(rowName);
  pulseCurve = std::make_unique<cFunction>();
  pulseCurve->Load("menu\\menu_sinus.fv");
  // A period that is not above zero would never end the catch-up loop of the pulse.
  period = periodSeconds > 0 && std::isfinite(periodSeconds) ? periodSeconds : 1.0f;
  delay = delaySeconds;
  spacing = space;
  // The phase arrays hold PULSE_ROW_QUADS entries, so a count of 12 becomes 10 and a negative one
  // 0, which draws nothing.
  count = n < 0 ? 0 : n > PULSE_ROW_QUADS ? PULSE_ROW_QUADS : n;
  now = static_cast<float>(cGameEngine::SimulatedTime);
  for (float& t : lastUpdate) t = now;
}

void cPulseRow::Release() {
  arrays.Release();
  pulseCurve.reset();
}

void cPulseRow::TouchQuad(int i) {
  if (i < 0 || i >= PULSE_ROW_QUADS) return;
  now = lastUpdate[i] = static_cast<float>(cGameEngine::SimulatedTime);
}

void cPulseRow::ResetPhases() {
  // Restarts from `now` as Init or TouchQuad last stored it, not from the clock.
  for (float& t : phaseStart) t = now;
}

void cPulseRow::UpdatePulse(float phaseOffset, int i) {
  if (i < 0 || i >= PULSE_ROW_QUADS) return;
  TouchQuad(i);
  // Milliseconds become seconds here. With period 2, delay 0.5, offset 0, phaseStart 1000 and now
  // 4000, s is 2.5; the loop moves phaseStart to 3000 and s to 0.5, a quarter of the curve.
  float s = (now - phaseStart[i]) * 0.001f - delay + phaseOffset;
  while (s > period) {
    phaseStart[i] += period * 1000;
    s = (now - phaseStart[i]) * 0.001f - delay + phaseOffset;
  }
  if (s < 0) s = 0;
  float v = pulseCurve ? pulseCurve->Value(s / period) : 1.0f;
  // Written as a negation so that NaN also becomes 0; converting NaN or a negative product to u32
  // below would be undefined.
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  const u32 alpha = static_cast<u32>(v * 255);
  for (sMenuVertex& t : Template) t.colour = alpha << 24 | 0xFFFFFF;
}

void cPulseRow::Update() { arrays.Fill(Template, 4); }

void cPulseRow::Render() {
  if (!IsShown() || !renderer || !arrays.Ready()) return;
  renderer->BindTexture(0, texture);
  const int passes = renderer->StartShader(shader);
  for (int i = 0; i < count; ++i) {
    // The offsets spread over less than half a period: with period 1 and four quads they are 0,
    // 0.1, 0.2 and 0.3 seconds.
    UpdatePulse(period * 0.5f / static_cast<float>(count + 1) * static_cast<float>(i), i);
    arrays.Fill(Template, 4);
    cMatrix m;
    m.Ident();
    m.SetScale(cVector(width, height, 1));
    m.Translate(cVector(position.x + pageOffset.x + static_cast<float>(i) * spacing, position.y + pageOffset.y,
                        position.z + pageOffset.z));
    renderer->BindMatrix(0, m);
    arrays.Bind();
    for (int p = 0; p < passes; ++p) {
      renderer->BindPass(p);
      arrays.DrawQuad(0, 0);
    }
  }
  renderer->EndShader();
}
