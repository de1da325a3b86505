/*
 * Builds the setup dialog for the muzzle fire's values per weapon and the definition text saved
 * from it. The combo lists the weapons in an order of its own, and each item carries the slot that
 * indexes the value arrays. Layout joins that list with the rows, one for each array, while
 * DefinitionText ignores the combo and goes through the slots in order. The rows point into the
 * family object, which must outlive the open dialog.
 */
#include "effects/MuzzleFire.h"
#include "effects/FamilySetups.h"

namespace {

// The weapon combo's items in their order, with the slot each edits: a weapon's secondary fire follows it.
constexpr struct {
  const char* name;
  // Index into the per-weapon arrays, not the item's place in the combo.
  int slot;
} WEAPON_ITEMS[WEAPON_SLOTS] = {
    {"RSB80", 0},        {"Wm20", 1},           {"Wm20 secondary", 20}, {"M4", 2},           {"M4 secondary", 21},
    {"M82a1", 3},        {"G3", 4},             {"M249", 5},            {"M134", 6},         {"M47", 7},
    {"SMAW", 8},         {"M60", 9},            {"XM29", 10},           {"XM29 secondary", 22}, {"Wm25", 11},
    {"W25D3", 12},       {"M2", 13},            {"DesertEagle", 14},    {"VornCannon", 15},  {"FK Plasma", 16},
    {"FK Minirocket", 17}, {"HK Tank Plasma", 18}, {"FK Flyer Plasma", 19}};

constexpr int SETUP_DIALOG = 137;

cSetupDialog Dialog;

sSetupLayout Layout(cMuzzleFire& m) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "Muzzle fire setup";
  l.entries = WeaponSetupEntries();
  l.rows = {
      {1109, 1110, 0, 100, 0.01f, "Particle front size: %.2f", m.particleFrontSize},
      {1134, 1135, 0, 100, 0.01f, "Particle front size var: %.2f", m.particleFrontSizeVar},
      {1136, 1137, 0, 100, 0.01f, "Particle side size: %.2f", m.particleSideSize},
      {1132, 1133, 0, 100, 0.01f, "Particle side size var: %.2f", m.particleSideSizeVar},
      {1113, 1114, 0, 1000, 0.01f, "Rotation: %.2f", m.rotation},
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", m.opacity},
      {1117, 1118, 0, 100, 0.01f, "Red: %.2f", m.red},
      {1119, 1120, 0, 100, 0.01f, "Green: %.2f", m.green},
      {1121, 1122, 0, 100, 0.01f, "Blue: %.2f", m.blue},
      {1124, 1125, 0, 1000, 0.01f, "Dynamic light size: %.2f", m.lightSize},
      {1126, 1127, 0, 100, 0.01f, "Dynamic light red: %.2f", m.lightRed},
      {1128, 1129, 0, 100, 0.01f, "Dynamic light green: %.2f", m.lightGreen},
      {1130, 1131, 0, 100, 0.01f, "Dynamic light blue: %.2f", m.lightBlue},
  };
  l.files = {{MuzzleFireDefinitionFile, [&m] { return DefinitionText(m); }}};
  return l;
}

}  // namespace

sSetupEntries WeaponSetupEntries() {
  sSetupEntries entries;
  entries.combo = 1123;
  entries.caption = "Weapon type:";
  // names and entryOf grow in step, so the same position in both describes one item: position 2 is
  // "Wm20 secondary" with slot 20.
  for (const auto& item : WEAPON_ITEMS) {
    entries.names.push_back(item.name);
    entries.entryOf.push_back(item.slot);
  }
  return entries;
}

INT_PTR cMuzzleFire::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cMuzzleFire& m) { Dialog.Open("Effects.MuzzleFireSetup", &m, Layout(m), cMuzzleFire::SetupDialogProc); }
void CloseSetupDialog(const cMuzzleFire&) { Dialog.Close(); }

std::string DefinitionText(const cMuzzleFire& m) {
  std::string text;
  // Entries are written in slot order under the names of WeaponSlotEntries, the same table the
  // light's ReadDefinitions matches against.
  for (int w = 0; w < WEAPON_SLOTS; ++w) {
    AppendFormat(text, "%s\n{\n", WeaponSlotEntries[w]);
    // The temporary string lives until the end of the full call, so its c_str() stays valid while
    // the line is formatted.
    AppendFormat(text, "\tFrontTexture\t\t%s\n", SetupTextureName(m.frontTexture[w]).c_str());
    AppendFormat(text, "\tSideTexture\t\t%s\n", SetupTextureName(m.sideTexture[w]).c_str());
    AppendFormat(text, "\tParticleFrontSize\t%.2f\n\tParticleFrontSizeVar\t%.2f\n", m.particleFrontSize[w],
                 m.particleFrontSizeVar[w]);
    AppendFormat(text, "\tParticleSideSize\t%.2f\n\tParticleSideSizeVar\t%.2f\n", m.particleSideSize[w],
                 m.particleSideSizeVar[w]);
    AppendFormat(text, "\tRotation\t\t%.2f\n\tOpacity\t\t\t%.2f\n", m.rotation[w], m.opacity[w]);
    AppendFormat(text, "\tRed\t\t\t%.2f\n\tGreen\t\t\t%.2f\n\tBlue\t\t\t%.2f\n", m.red[w], m.green[w], m.blue[w]);
    // cMuzzleFireLight looks up LightRed, LightGreen and LightBlue by these names as well, so
    // renaming one here means renaming it there. Two decimals are written: 0.126 is saved as 0.13.
    AppendFormat(text, "\tLightSize\t\t%.2f\n\tLightRed\t\t%.2f\n\tLightGreen\t\t%.2f\n\tLightBlue\t\t%.2f\n}\n\n",
                 m.lightSize[w], m.lightRed[w], m.lightGreen[w], m.lightBlue[w]);
  }
  return text;
}
