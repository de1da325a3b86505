/*
 * Builds the setup dialog for the light's four shared values and the text saved from it. The rows
 * hold pointers into the family object and the file callback a reference to it, so the object must
 * outlive the open dialog.
 */
#include "effects/MuzzleFireLight.h"
#include "effects/FamilySetups.h"

namespace {

constexpr int SETUP_DIALOG = 146;

cSetupDialog Dialog;

sSetupLayout Layout(cMuzzleFireLight& m) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "Muzzle fire light setup";
  l.rows = {
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", &m.opacity},
      {1155, 1158, 1, 1000, 0.1f, "Distance: %.1f", &m.distance},
      {1124, 1125, 1, 1000, 0.01f, "Light size: %.2f", &m.lightSize},
      {1109, 1110, 0, 100, 0.01f, "Lifespan: %.2f", &m.lifespan},
  };
  l.files = {{MuzzleFireLightDefinitionFile, [&m] { return DefinitionText(m); }}};
  return l;
}

}  // namespace

INT_PTR cMuzzleFireLight::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cMuzzleFireLight& m) { Dialog.Open("Effects.MuzzleFireLightSetup", &m, Layout(m), cMuzzleFireLight::SetupDialogProc); }
void CloseSetupDialog(const cMuzzleFireLight&) { Dialog.Close(); }

// The family's ReadDefinitions looks for this entry name and these key names, so a change on one
// side needs the other.
std::string DefinitionText(const cMuzzleFireLight& m) {
  std::string text = "MuzzleFireLight\n{\n";
  AppendFormat(text, "\tOpacity\t\t%.2f\n\tDistance\t%.1f\n\tLightSize\t%.2f\n\tLifespan\t%.2f\n}\n\n", m.opacity,
               m.distance, m.lightSize, m.lifespan);
  return text;
}
