/*
 * Connects the smoke's definition values to a setup dialog and turns them back into the text of
 * the definition file. The dialog's rows point straight at the members of the family, a change
 * redraws the puffs, and DefinitionText formats whatever the members hold when it is called.
 */
#include "effects/MissileSmoke.h"
#include "effects/FamilySetups.h"

namespace {

constexpr int SETUP_DIALOG = 135;

cSetupDialog Dialog;

sSetupLayout Layout(cMissileSmoke& m) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "Missile smoke setup";
  // The whole-number range times the factor gives the value: Lifespan runs from 0.01 to 10.
  // Lifespan and particle number start at 1 because Draw divides by both, and 180 is the number of
  // slots in a trail's ring.
  l.rows = {
      {1107, 1108, 0, 1000, 0.01f, "Particle size: %.2f", &m.particleSize},
      {1109, 1110, 1, 1000, 0.01f, "Lifespan: %.2f", &m.lifespan},
      {1111, 1112, 1, 180, 0.0f, "Particle number: %d", &m.particleNumber},
      {1113, 1114, 0, 1000, 0.01f, "Rotation: %.2f", &m.rotation},
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", &m.opacity},
      {1117, 1118, 0, 100, 0.01f, "Red: %.2f", &m.red},
      {1119, 1120, 0, 100, 0.01f, "Green: %.2f", &m.green},
      {1121, 1122, 0, 100, 0.01f, "Blue: %.2f", &m.blue},
      {1187, 1188, 0, 500, 0.001f, "Red variation: %.3f", &m.redVariation},
      {1189, 1190, 0, 500, 0.001f, "Green variation: %.3f", &m.greenVariation},
      {1191, 1192, 0, 500, 0.001f, "Blue variation: %.3f", &m.blueVariation},
  };
  // Both callbacks hold the family by reference, so it must outlive the dialog.
  l.moved = [&m](cSetupDialog&, int) { m.RedrawPuffs(); };
  l.files = {{MissileSmokeDefinitionFile, [&m] { return DefinitionText(m); }}};
  return l;
}

}  // namespace

INT_PTR cMissileSmoke::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cMissileSmoke& m) { Dialog.Open("Effects.MissileSmokeSetup", &m, Layout(m), cMissileSmoke::SetupDialogProc); }
void CloseSetupDialog(const cMissileSmoke&) { Dialog.Close(); }

// The names must match the keys that ReadDefinitions looks up. The decimals follow the rows'
// steps: the variations need three, or 0.123 would come back as 0.12.
std::string DefinitionText(const cMissileSmoke& m) {
  std::string text = "MissileSmoke\n{\n";
  AppendFormat(text, "\tParticleSize\t%.2f\n\tLifespan\t%.2f\n\tParticleNumber\t%d\n", m.particleSize, m.lifespan,
               m.particleNumber);
  AppendFormat(text, "\tRotation\t%.2f\n\tOpacity\t\t%.2f\n", m.rotation, m.opacity);
  AppendFormat(text, "\tRed\t\t%.2f\n\tGreen\t\t%.2f\n\tBlue\t\t%.2f\n", m.red, m.green, m.blue);
  AppendFormat(text, "\tRedVariation\t%.3f\n\tGreenVariation\t%.3f\n\tBlueVariation\t%.3f\n}\n", m.redVariation,
               m.greenVariation, m.blueVariation);
  return text;
}
