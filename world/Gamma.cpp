/*
 * Turns a profile of twelve settings into a 256-step ramp for red, green and blue and hands it to
 * the renderer. SetGammaMode records the mode and, while GammaEnabled is set, goes through
 * BuildMode to Apply, which computes the ramp and sends it if there is a renderer. ApplyGammaMode
 * takes the same path without a change of mode.
 */
#include "world/Gamma.h"

#include <cmath>
#include <string>

#include "Graphics_Engine/Render.h"
#include "kernel/Variables.h"
#include "world/WorldRender.h"

int GammaMode = GAMMA_MODE_NORMAL;
int GammaEnabled = 1;

namespace {
// The factor is 1 / 255.5, so entry 255 has x = 1. A brightness of -0.5 cancels the added 0.5:
// with g, k and o at 1, entry 255 then gives about 65280 and entry 0 gives 127.
u16 RampEntry(int i, double g, double b, double k, double o) {
  const double x = (i + 0.5) * 0.003913894324853229;
  const double r = (std::pow(k * x, g) + b + 0.5) * o * 65280.0;
  // A negative contrast with a fractional gamma has no real power: such an
  // entry is 0.
  if (std::isnan(r) || r < 0.0) return 0;
  if (r > 65535.0) return 65535;
  return u16(r);
}

void Apply(const char* prefix) {
  // Without its values every entry would be 0: a profile the settings lack leaves the ramp alone rather than
  // turning the screen black.
  if (!cVariables::FindAVar("Graphics.Gamma") || !cVariables::FindAVar((std::string(prefix) + ".Gamma_R").c_str()))
    return;
  sGammaRamp ramp;
  ComputeGammaRamp(prefix, &ramp);
  if (cRender* render = WorldRender()) render->SetGamma(&ramp);
}

void BuildMode(int mode) {
  const bool colour = cVariables::GetInt("Graphics.ColorGamma") != 0;
  switch (mode) {
    case GAMMA_MODE_NORMAL:
      BuildGammaRamp();
      break;
    case GAMMA_MODE_SYNTHAR:
      // Without colour gamma this mode falls back to the normal profile; the human mode does not
      // look at that setting.
      colour ? BuildSyntharGammaRamp() : BuildGammaRamp();
      break;
    case GAMMA_MODE_HUMAN:
      BuildHumanGammaRamp();
      break;
    case GAMMA_MODE_GORRAN:
      colour ? BuildGorranGammaRamp() : BuildGammaRamp();
      break;
    default:
      break;
  }
}
}  // namespace

void SetGammaRenderForTests(cRender* render) { SetWorldRenderForTests(render); }

void ComputeGammaRamp(const char* prefix, sGammaRamp* ramp) {
  static const char* const Channels[3] = {"R", "G", "B"};
  const double gammaFactor = cVariables::GetFloat("Graphics.Gamma");
  const double brightnessFactor = cVariables::GetFloat("Graphics.Brightness");
  const double contrastFactor = cVariables::GetFloat("Graphics.Contrast");
  double g[3], b[3], k[3], o[3];
  const std::string base(prefix);
  for (int c = 0; c < 3; ++c) {
    auto value = [&](const char* what) {
      return double(cVariables::GetFloat((base + "." + what + "_" + Channels[c]).c_str()));
    };
    g[c] = gammaFactor * value("Gamma");
    b[c] = brightnessFactor * value("Brightness");
    k[c] = contrastFactor * value("Contrast");
    o[c] = value("Overbright");
  }
  u16* out[3] = {ramp->red, ramp->green, ramp->blue};
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) out[c][i] = RampEntry(i, g[c], b[c], k[c], o[c]);
}

void BuildGammaRamp() { Apply("Gamma"); }
void BuildSyntharGammaRamp() { Apply("Synthar_Gamma"); }
void BuildHumanGammaRamp() { Apply("Human_Gamma"); }
void BuildGorranGammaRamp() { Apply("Gorran_Gamma"); }

void SetGammaMode(unsigned mode) {
  // Setting the current mode again does nothing, so changed settings need ApplyGammaMode or a
  // direct build to show.
  if (int(mode) == GammaMode) return;
  GammaMode = int(mode);
  if (GammaEnabled) BuildMode(GammaMode);
}

void ApplyGammaMode() {
  if (GammaEnabled) BuildMode(GammaMode);
}
