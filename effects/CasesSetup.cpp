/*
 * Describes the cases setup dialog and writes the weapon values back as definition text. The
 * layout refers to the arrays of the family it was opened with, and its file entry calls
 * DefinitionText on that same family, which therefore must outlive the open dialog.
 */
#include "effects/Cases.h"
#include "effects/FamilySetups.h"

namespace {

constexpr int SETUP_DIALOG = 136;

cSetupDialog Dialog;

sSetupLayout Layout(cCases& c) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "Cases setup";
  l.cx = 183;
  l.cy = 180;
  l.group = "Cases";
  // The second list gives the weapon code for each name: "M60" is sixth and stands for code 9. The
  // codes must be those with a name in CasesEntries.
  l.entries = {1123, "Weapon type:", {"M4", "M82a1", "G3", "M249", "M134", "M60", "M2", "DesertEagle"},
               {2, 3, 4, 5, 6, 9, 13, 14}, true};
  // The texture and the atlas rows and columns have no row here, yet DefinitionText writes them
  // too, so saving keeps them in the file.
  l.rows = {
      {1107, 1108, 0, 100, 0.01f, "Particle size: %.2f", c.particleSize},
      {1126, 1127, 0, 1000, 0.1f, "Initial velocity: %.2f", c.initialVelocity},
      {1128, 1129, 0, 100, 0.01f, "Dispersion: %.2f", c.dispersion},
      {1109, 1110, 1, 1000, 0.01f, "Lifespan: %.2f", c.lifespan},
      {1130, 1131, 1, 1000, 0.01f, "Animation time: %.2f", c.animationTime},
  };
  l.files = {{CasesDefinitionFile, [&c] { return DefinitionText(c); }}};
  return l;
}

}  // namespace

INT_PTR cCases::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cCases& c) { Dialog.Open("Effects.CasesSetup", &c, Layout(c), cCases::SetupDialogProc); }
void CloseSetupDialog(const cCases&) { Dialog.Close(); }

std::string DefinitionText(const cCases& c) {
  std::string text;
  for (int w = 0; w < CASES_WEAPONS; ++w) {
    // Codes without cases have a null name, which %s must not get.
    if (!CasesEntries[w]) continue;
    AppendFormat(text, "%s\n", CasesEntries[w]);
    AppendFormat(text, "{\n\tTexture\t\t\t%s\n", SetupTextureName(c.texture[w]).c_str());
    AppendFormat(text, "\tParticleSize\t\t%.2f\n\tInitialVelocity\t\t%.2f\n\tDispersion\t\t%.2f\n", c.particleSize[w],
                 c.initialVelocity[w], c.dispersion[w]);
    AppendFormat(text, "\tLifespan\t\t%.2f\n\tAnimationTime\t\t%.2f\n", c.lifespan[w], c.animationTime[w]);
    AppendFormat(text, "\tAnimationRowNumber\t%d\n\tAnimationColumnNumber\t%d\n}\n", c.animationRows[w],
                 c.animationColumns[w]);
  }
  return text;
}
