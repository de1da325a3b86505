/*
 * Gives the glow kinds' values to one static dialog, as slider rows plus a combo for the opacity
 * type, and turns them back into the definition file's text. The window procedure passes messages
 * on to that dialog. The layout refers into the open family, so cGlow::Done closes the dialog.
 */
#include "effects/Glow.h"
#include "effects/FamilySetups.h"

namespace {

constexpr int SETUP_DIALOG = 143;

cSetupDialog Dialog;

sSetupLayout Layout(cGlow& g) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "Glow setup";
  l.cx = 169;
  l.cy = 203;
  l.group = "Glow";
  // Follows the order of GlowEntries, from the missile at 0 to EMP at 8, so that an item and its
  // kind's array element agree.
  l.entries = {1193, "Glow type:", {"Missile explosion", "Grenade explosion", "Car explosion", "HK explosion",
                         "HK final explosion", "HK bullet explosion", "FK explosion", "Gorran explosion",
                         "EMP explosion"}, {}, false};
  l.combos = {OpacityTypeCombo(g.opacityType)};
  // Lifespan starts at 1 and Opacity time ends at 99, which keeps the lifespan and 1 - opacityTime
  // above zero: cGlow::Draw divides by both.
  l.rows = {
      {1107, 1108, 0, 1000, 0.01f, "Particle size: %.2f", g.particleSize},
      {1156, 1157, 0, 1000, 0.01f, "Particle size scale: %.2f", g.particleSizeScale},
      {1109, 1110, 1, 100, 0.01f, "Lifespan: %.2f", g.lifespan},
      {1155, 1158, 0, 1000, 0.01f, "Distance: %.2f", g.distance},
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", g.opacity},
      {1153, 1154, 0, 99, 0.01f, "Opacity time: %.2f", g.opacityTime},
  };
  l.files = {{GlowDefinitionFile, [&g] { return DefinitionText(g); }}};
  return l;
}

}  // namespace

INT_PTR cGlow::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cGlow& g) { Dialog.Open("Effects.GlowSetup", &g, Layout(g), cGlow::SetupDialogProc); }
void CloseSetupDialog(const cGlow&) { Dialog.Close(); }

std::string DefinitionText(const cGlow& g) {
  std::string text;
  for (int k = 0; k < GLOW_KINDS; ++k) {
    AppendFormat(text, "%s\n{\n", GlowEntries[k]);
    AppendFormat(text, "\tParticleSize\t\t%.2f\n", g.particleSize[k]);
    AppendFormat(text, "\tParticleSizeScale\t%.2f\n", g.particleSizeScale[k]);
    AppendFormat(text, "\tLifespan\t\t%.2f\n", g.lifespan[k]);
    AppendFormat(text, "\tDistance\t\t%.2f\n", g.distance[k]);
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", g.opacity[k]);
    AppendFormat(text, "\tOpacityTime\t\t%.2f\n", g.opacityTime[k]);
    // Held as a float for the shader register but written as an integer, the form
    // cGlow::ReadDefinitions asks for.
    AppendFormat(text, "\tOpacityType\t\t%d\n}\n\n", WrittenWhole(g.opacityType[k]));
  }
  return text;
}
