/*
 * Describes the car smoke setup dialog and turns the family's values into definition text. Opening
 * the dialog hands it a layout whose rows refer to the family's own arrays, one element per smoke
 * type, and whose file entry calls DefinitionText for what is to be written. The window procedure
 * and the open and close functions share one Dialog object, so the family must stay alive until
 * the dialog is closed.
 */
#include "effects/CarSmoke.h"
#include "effects/FamilySetups.h"

namespace {

constexpr int SETUP_DIALOG = 147;

cSetupDialog Dialog;

sSetupLayout Layout(cCarSmoke& s) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "Car smoke setup";
  l.cx = 171;
  l.cy = 434;
  l.group = "Car smoke";
  // The names stand in type order, size base plus damage step: "Medium car 2" is 3 + 1 = type 4.
  // In another order a name would stand for another type's values.
  l.entries = {1232, "Car smoke type:", {"Small car 1", "Small car 2", "Small car 3", "Medium car 1", "Medium car 2",
                              "Medium car 3", "Big car 1", "Big car 2", "Big car 3"}, {}, false};
  l.combos = {OpacityTypeCombo(s.opacityType)};
  // particleNumber is the one s32 array here, hence its %d among the %.2f and %.3f of the float
  // rows.
  l.rows = {
      {1107, 1108, 0, 100, 0.01f, "Particle size: %.2f", s.particleSize},
      {1139, 1142, 0, 100, 0.01f, "Particle size var: %.2f", s.particleSizeVariation},
      {1156, 1157, 0, 100, 0.01f, "Particle size scale: %.2f", s.particleSizeScale},
      {1109, 1110, 1, 1000, 0.01f, "Lifespan: %.2f", s.lifespan},
      {1151, 1152, 0, 1000, 0.01f, "Velocity: %.2f", s.velocity},
      {1128, 1129, 0, 1000, 0.01f, "Dispersion: %.2f", s.dispersion},
      {1111, 1112, 1, 100, 0.0f, "Particle number: %d", s.particleNumber},
      {1113, 1114, 0, 1000, 0.01f, "Rotation: %.2f", s.rotation},
      {1158, 1159, 0, 1000, 0.01f, "Rotation scale: %.2f", s.rotationScale},
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", s.opacity},
      {1153, 1154, 0, 99, 0.01f, "Opacity time: %.2f", s.opacityTime},
      {1117, 1118, 0, 100, 0.01f, "Red: %.2f", s.colour[0]},
      {1119, 1120, 0, 100, 0.01f, "Green: %.2f", s.colour[1]},
      {1121, 1122, 0, 100, 0.01f, "Blue: %.2f", s.colour[2]},
      {1187, 1188, 0, 500, 0.001f, "Red variation: %.3f", s.colourVariation[0]},
      {1189, 1190, 0, 500, 0.001f, "Green variation: %.3f", s.colourVariation[1]},
      {1191, 1192, 0, 500, 0.001f, "Blue variation: %.3f", s.colourVariation[2]},
  };
  // The family is captured by reference, so the text comes from the values at the time of the
  // call, not from those at opening.
  l.files = {{CarSmokeDefinitionFile, [&s] { return DefinitionText(s); }}};
  return l;
}

}  // namespace

INT_PTR cCarSmoke::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cCarSmoke& s) { Dialog.Open("Effects.CarSmokeSetup", &s, Layout(s), cCarSmoke::SetupDialogProc); }
void CloseSetupDialog(const cCarSmoke&) { Dialog.Close(); }

// Makes one block per type: the entry name, the values between braces and an empty line. Values
// are rounded to the printed places, so a size of 0.126 is written as 0.13.
std::string DefinitionText(const cCarSmoke& s) {
  std::string text;
  for (int t = 0; t < CARSMOKE_TYPES; ++t) {
    AppendFormat(text, "%s\n{\n", CarSmokeEntries[t]);
    AppendFormat(text, "\tParticleSize\t\t%.2f\n", s.particleSize[t]);
    AppendFormat(text, "\tParticleSizeVariation\t%.2f\n", s.particleSizeVariation[t]);
    AppendFormat(text, "\tParticleSizeScale\t%.2f\n", s.particleSizeScale[t]);
    AppendFormat(text, "\tLifespan\t\t%.2f\n", s.lifespan[t]);
    AppendFormat(text, "\tVelocity\t\t%.2f\n", s.velocity[t]);
    AppendFormat(text, "\tDispersion\t\t%.2f\n", s.dispersion[t]);
    AppendFormat(text, "\tParticleNumber\t\t%d\n", s.particleNumber[t]);
    AppendFormat(text, "\tRotation\t\t%.2f\n", s.rotation[t]);
    AppendFormat(text, "\tRotationScale\t\t%.2f\n", s.rotationScale[t]);
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", s.opacity[t]);
    AppendFormat(text, "\tOpacityTime\t\t%.2f\n", s.opacityTime[t]);
    // opacityType is a float array here while %d takes an integer, so the value goes through
    // WrittenWhole first.
    AppendFormat(text, "\tOpacityType\t\t%d\n", WrittenWhole(s.opacityType[t]));
    AppendFormat(text, "\tRed\t\t\t%.2f\n", s.colour[0][t]);
    AppendFormat(text, "\tGreen\t\t\t%.2f\n", s.colour[1][t]);
    AppendFormat(text, "\tBlue\t\t\t%.2f\n", s.colour[2][t]);
    AppendFormat(text, "\tRedVariation\t\t%.3f\n", s.colourVariation[0][t]);
    AppendFormat(text, "\tGreenVariation\t\t%.3f\n", s.colourVariation[1][t]);
    AppendFormat(text, "\tBlueVariation\t\t%.3f\n}\n\n", s.colourVariation[2][t]);
  }
  return text;
}
