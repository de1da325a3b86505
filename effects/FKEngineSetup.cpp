/*
 * Ties the engine flames to the shared setup dialog: it lays out the controls, opens and closes
 * the dialog, and turns the values back into definition text. The rows point straight into the
 * effect's arrays, with one element for each flame set, and DefinitionText reads those same arrays
 * when the file's text is asked for.
 */
#include "effects/FKEngine.h"
#include "effects/FamilySetups.h"

namespace {

constexpr int SETUP_DIALOG = 144;
constexpr int HK_FIRST_SET = 2;

cSetupDialog Dialog;

// The rows and the text callback refer to f itself, so f must outlive the open dialog.
// cFKEngine::Done closes it for that reason.
sSetupLayout Layout(cFKEngine& f) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "FK Engine setup";
  l.entries = {1211, "FK engine type:", {"FK Side", "FK Rear", "HK Side", "HK Rear"}, {}, false};
  // A bar's position times its step is the value: 100 at 0.01 gives 1.00, and 500 at 0.001 gives
  // 0.500. The two size rows must stay first, because beforeShow finds them by index.
  l.rows = {
      {1200, 1201, 0, 100, 0.01f, "Particle size X: %.2f", f.particleSizeX},
      {1204, 1205, 0, 100, 0.01f, "Particle size Y: %.2f", f.particleSizeY},
      {1202, 1203, 0, 100, 0.01f, "Particle size var X: %.2f", f.particleSizeVariationX},
      {1206, 1207, 0, 100, 0.01f, "Particle size var Y: %.2f", f.particleSizeVariationY},
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", f.opacity},
      {1208, 1209, 0, 500, 0.001f, "Opacity variation: %.3f", f.opacityVariation},
      {1117, 1118, 0, 100, 0.01f, "Red: %.2f", f.red},
      {1119, 1120, 0, 100, 0.01f, "Green: %.2f", f.green},
      {1121, 1122, 0, 100, 0.01f, "Blue: %.2f", f.blue},
      {1187, 1188, 0, 500, 0.001f, "Red variation: %.3f", f.redVariation},
      {1189, 1190, 0, 500, 0.001f, "Green variation: %.3f", f.greenVariation},
      {1191, 1192, 0, 500, 0.001f, "Blue variation: %.3f", f.blueVariation},
      {1212, 1213, 0, 100, 0.01f, "Distance based scale X: %.2f", f.distanceScaleX},
      {1125, 1126, 0, 100, 0.01f, "Distance based scale Y: %.2f", f.distanceScaleY},
  };
  // The HK machines' flames are ten times larger: their sets' size bars reach 10.00, set before the positions.
  l.beforeShow = [](cSetupDialog& d) {
    const int range = d.Entry() >= HK_FIRST_SET ? 1000 : 100;
    d.Layout().rows[0].maxPos = d.Layout().rows[1].maxPos = range;
  };
  l.files = {{FKEngineDefinitionFile, [&f] { return DefinitionText(f); }}};
  return l;
}

}  // namespace

INT_PTR cFKEngine::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cFKEngine& f) { Dialog.Open("Effects.FKEngineSetup", &f, Layout(f), cFKEngine::SetupDialogProc); }
void CloseSetupDialog(const cFKEngine&) { Dialog.Close(); }

// Writes the sets in the order of FKEngineEntries, under the key names that
// cFKEngine::ReadDefinitions looks up, so a key renamed there must be renamed here. The decimals
// follow the dialog's steps, two for 0.01 and three for 0.001; a finer value is rounded when
// written.
std::string DefinitionText(const cFKEngine& f) {
  std::string text;
  for (int s = 0; s < FKENGINE_SETS; ++s) {
    AppendFormat(text, "%s\n{\n", FKEngineEntries[s]);
    AppendFormat(text, "\tParticleSizeX\t\t%.2f\n", f.particleSizeX[s]);
    AppendFormat(text, "\tParticleSizeY\t\t%.2f\n", f.particleSizeY[s]);
    AppendFormat(text, "\tParticleSizeVariationX\t%.2f\n", f.particleSizeVariationX[s]);
    AppendFormat(text, "\tParticleSizeVariationY\t%.2f\n", f.particleSizeVariationY[s]);
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", f.opacity[s]);
    AppendFormat(text, "\tOpacityVariation\t%.3f\n", f.opacityVariation[s]);
    AppendFormat(text, "\tRed\t\t\t%.2f\n", f.red[s]);
    AppendFormat(text, "\tRedVariation\t\t%.3f\n", f.redVariation[s]);
    AppendFormat(text, "\tGreen\t\t\t%.2f\n", f.green[s]);
    AppendFormat(text, "\tGreenVariation\t\t%.3f\n", f.greenVariation[s]);
    AppendFormat(text, "\tBlue\t\t\t%.2f\n", f.blue[s]);
    AppendFormat(text, "\tBlueVariation\t\t%.3f\n", f.blueVariation[s]);
    AppendFormat(text, "\tDistanceScaleX\t\t%.2f\n", f.distanceScaleX[s]);
    AppendFormat(text, "\tDistanceScaleY\t\t%.2f\n}\n\n", f.distanceScaleY[s]);
  }
  return text;
}
