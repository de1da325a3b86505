/*
 * Draws a digit from a texture strip and rolls it upwards one character at a time until it reaches
 * its target. SetDigit stores the target and starts the first step; Render advances a running roll
 * through StepRoll and draws the arriving and the leaving character, while a digit at rest is
 * drawn once. Times are simulated milliseconds, turned into seconds where they are compared with
 * durations.
 */
#include "gui/CounterDigits.h"

#include <cmath>

#include "kernel/Function.h"
#include "kernel/GameEngine.h"

namespace {
// The digit quad, its top-left corner on the position: x, y, u, v.
constexpr float TEMPLATE[4][4] = {{0, -1, 0.005f, 0.995f}, {1, -1, 0.995f, 0.995f}, {1, 0, 0.995f, 0.005f},
                                  {0, 0, 0.005f, 0.005f}};
char Next(char c) { return c == '9' ? '0' : static_cast<char>(c + 1); }
float Now() { return static_cast<float>(cGameEngine::SimulatedTime); }
}  // namespace

cCounterDigits::cCounterDigits() = default;
cCounterDigits::~cCounterDigits() { Release(); }

void cCounterDigits::Init(const char* fontFile, float x, float y, float z, float w, float h) {
  SetEvent(MENU_EVENT_NONE);
  SetPosition(x, y, z);
  width = w * 0.06f;
  height = h * 0.06f;
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(true);
  animating = 0;
  quad.Init(fontFile, "shaders\\halvo_pr.shd ");
  for (int i = 0; i < 4; ++i)
    MakeMenuVertex(&corners[i], TEMPLATE[i][0], TEMPLATE[i][1], 0, 0xFFFFFFFF, TEMPLATE[i][2], TEMPLATE[i][3]);
  curve = std::make_unique<cFunction>();
  curve->Load("menu\\menu_sinus.fv");
  curve->Load("menu\\slide.fv");
  pulsePeriod = 1.0f;
  pulseDelay = 0;
  SetScale(1, 1, 1);
  clockPrev = clockNow = clockDelta = 0;
  target = from = to = '0';
  stepTime = 0.15f;
}

void cCounterDigits::Release() {
  quad.Release();
  curve.reset();
}

void cCounterDigits::UpdateClock() {
  clockNow = Now();
  clockDelta = clockNow - clockPrev;
  clockPrev = clockNow;
}

// The roll goes upwards and wraps from 9 to 0: from 8 to 1 it brings in 9, 0 and 1, three steps or
// about 0.45 s.
void cCounterDigits::SetDigit(int digit) {
  if (digit < 0 || digit > 9 || '0' + digit == target) return;
  from = target;
  to = Next(target);
  target = static_cast<char>('0' + digit);
  animating = 1;
  t = 0;
  stepStart = Now();
  // StepRoll reads clockNow before it refreshes it, so the clock has to catch up with stepStart
  // here; an old reading would make t negative on the first step.
  UpdateClock();
}

void cCounterDigits::StepRoll() {
  const float a = (clockNow - stepStart) * 0.001f - pulseDelay;
  t = a / stepTime;
  UpdateClock();
  if (t < 1) return;
  if (to == target) {
    t = 1;
    animating = 0;
  } else {
    from = to;
    to = Next(to);
    t = 0;
    stepStart = Now();
  }
}

void cCounterDigits::Pulse() {
  float s = (Now() - pulseStart) * 0.001f - pulseDelay;
  if (s > pulsePeriod && pulsePeriod > 0) {
    // Skips whole periods and keeps the phase: with a period of 1 s and s at 2.3, the start moves
    // on by 2000 ms and s becomes 0.3.
    pulseStart += std::floor(s / pulsePeriod) * pulsePeriod * 1000.0f;
    s = (Now() - pulseStart) * 0.001f - pulseDelay;
  }
  float v = curve && pulsePeriod > 0 ? curve->Value(s / pulsePeriod) : 1.0f;
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  const u32 alpha = static_cast<u32>(v * 255.0f) << 24;
  for (sMenuVertex& c : corners) c.colour = (c.colour & 0xFFFFFF) | alpha;
}

void cCounterDigits::SetGlyph(char c) {
  if (c < '0' || c > '9') return;
  const float u = static_cast<float>(c - '0') * 0.1f;
  corners[0].u = corners[3].u = u;
  corners[1].u = corners[2].u = u + 0.1f;
}

void cCounterDigits::DrawDigit(char c, float raise, float heightShare) {
  SetGlyph(c);
  cMatrix m;
  m.Ident();
  m.Scale(cVector(width, height, 1));
  m.Translate(cVector(scale.x * position.x + pageOffset.x, scale.y * position.y + pageOffset.y + raise,
                      scale.z * position.z + pageOffset.z));
  m.Scale(cVector(scale.x, scale.y * heightShare, scale.z));
  quad.Draw(corners, m);
}

void cCounterDigits::Render() {
  if (!IsShown()) return;
  if (!animating) {
    DrawDigit(to, 0, 1);
    return;
  }
  StepRoll();
  // At t = 0.25 the new digit has raise 0.75 and height share 0.475, the old one raise -0.25 and
  // share 0.825. At t = 1 the new digit is drawn just as it is at rest.
  DrawDigit(to, 1 - t, 0.3f + 0.7f * t);
  DrawDigit(from, -t, 0.3f + 0.7f * (1 - t));
}
