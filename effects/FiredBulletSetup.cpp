/*
 * Describes the tracer family's values to one static dialog as a table, and writes them back as
 * text. OpenSetupDialog hands over the layout, the window procedure forwards its messages to that
 * dialog, and the layout's file entry calls DefinitionText for the whole file.
 */
#include "effects/FiredBullet.h"
#include "effects/FamilySetups.h"
#include "effects/WeaponSlots.h"

namespace {

constexpr int SETUP_DIALOG = 148;

cSetupDialog Dialog;

// The rows and the file callback refer straight into f, so f has to outlive the open dialog;
// cFiredBullet::Done closes it.
sSetupLayout Layout(cFiredBullet& f) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "Fired bullet setup";
  l.entries = WeaponSetupEntries();
  l.rows = {
      {1237, 1238, 0, 1000, 0.01f, "Particle side size X: %.2f", f.particleSideSizeX},
      {1239, 1240, 0, 1000, 0.01f, "Particle side size Y: %.2f", f.particleSideSizeY},
      {1109, 1110, 0, 1000, 0.01f, "Particle front size: %.2f", f.particleFrontSize},
      {1206, 1207, 0, 100, 0.01f, "Particle front position: %.2f", f.particleFrontPosition},
      {1233, 1234, 0, 1000, 0.1f, "Opacity min distance: %.1f", f.opacityMinDistance},
      {1235, 1236, 0, 1000, 0.1f, "Opacity max distance: %.1f", f.opacityMaxDistance},
  };
  l.files = {{FiredBulletDefinitionFile, [&f] { return DefinitionText(f); }}};
  return l;
}

}  // namespace

INT_PTR cFiredBullet::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cFiredBullet& f) { Dialog.Open("Effects.FiredBulletSetup", &f, Layout(f), cFiredBullet::SetupDialogProc); }
void CloseSetupDialog(const cFiredBullet&) { Dialog.Close(); }

// The key names have to match those in cFiredBullet::ReadDefinitions. Values are rounded to the
// printed digits: a size of 0.126 is written as 0.13 and a distance of 12.34 as 12.3.
std::string DefinitionText(const cFiredBullet& f) {
  std::string text;
  for (int w = 0; w < WEAPON_SLOTS; ++w) {
    AppendFormat(text, "%s\n{\n", WeaponSlotEntries[w]);
    AppendFormat(text, "\tTextureSide\t\t%s\n", SetupTextureName(f.sideTexture[w]).c_str());
    AppendFormat(text, "\tTextureFront\t\t%s\n", SetupTextureName(f.frontTexture[w]).c_str());
    AppendFormat(text, "\tParticleSideSizeX\t%.2f\n\tParticleSideSizeY\t%.2f\n", f.particleSideSizeX[w],
                 f.particleSideSizeY[w]);
    AppendFormat(text, "\tParticleFrontSize\t%.2f\n\tParticleFrontPosition\t%.2f\n", f.particleFrontSize[w],
                 f.particleFrontPosition[w]);
    AppendFormat(text, "\tOpacityMinDistance\t%.1f\n\tOpacityMaxDistance\t%.1f\n}\n\n", f.opacityMinDistance[w],
                 f.opacityMaxDistance[w]);
  }
  return text;
}
