/*
 * Builds the launcher's and the options library's dialogs as template objects and registers them,
 * with the two image files, under one module handle. Registration has to come before LauncherMain,
 * whose dialogs are opened by the same handle and numbers. The captions given here are replaced
 * from the texts when a dialog initialises, except that of the OK button.
 */
#include "launcher/LauncherTemplates.h"

#include "launcher/Launcher.h"
#include "launcher/setmora/OptionsDialog.h"
#include "platform/win/Module.h"

using platform::dialog::eControlKind;
using platform::dialog::sDialogTemplate;

namespace {

sDialogTemplate LauncherTemplate() {
  sDialogTemplate t;
  t.caption = "Ravonix 3 - Duskreach launcher";
  t.cx = 350;
  t.cy = 290;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  // Each rectangle is x, y, width, height. The picture ends at 7 + 336 = 343, leaving 7 of the 350
  // as right margin. The buttons follow each other in steps of 24, and the last ends at 258 + 14 =
  // 272, inside the group box that ends at 280.
  t.controls = {
      {IDC_SETTINGS, eControlKind::Button, "Settings", {113, 210, 121, 14}, BS_PUSHBUTTON | WS_TABSTOP},
      // Return plays, as a player at the launcher expects; it used to quit.
      {IDC_PLAY, eControlKind::Button, "Play", {113, 234, 121, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {IDC_EXIT, eControlKind::Button, "Exit", {114, 258, 121, 14}, BS_PUSHBUTTON | WS_TABSTOP},
      {IDC_STATIC, eControlKind::Picture, "", {7, 7, 336, 187}, SS_BITMAP | SS_SUNKEN | WS_BORDER, 0, IDB_LAUNCHER},
      {IDC_STATIC, eControlKind::GroupBox, "", {7, 200, 336, 80}, BS_GROUPBOX},
  };
  return t;
}

sDialogTemplate OptionsTemplate() {
  sDialogTemplate t;
  t.caption = "Game options";
  t.cx = 162;
  t.cy = 241;
  // In the middle of the screen, over the launcher (which centres itself), not in the screen's corner.
  t.style = WS_POPUP | WS_CAPTION | DS_CENTER;
  // LBS_NOTIFY is what makes the list box report a new selection; without it OptionsDialogProc
  // would not learn which mode was picked.
  t.controls = {
      {IDOK, eControlKind::Button, "OK", {55, 215, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {IDC_RENDERER_GROUP, eControlKind::GroupBox, "Renderer settings", {5, 145, 148, 61}, BS_GROUPBOX},
      // Not LBS_SORT: the lines come in size order, which text order would break (1280x720 before 640x480).
      {IDC_MODES, eControlKind::ListBox, "", {5, 50, 148, 89},
       LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | WS_TABSTOP},
      {IDC_ADAPTERS, eControlKind::ComboBox, "", {5, 20, 148, 39}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
      {IDC_TRILINEAR, eControlKind::CheckBox, "Trilinear filtering", {7, 156, 143, 10}, BS_AUTOCHECKBOX | WS_TABSTOP},
      {IDC_DYNAMIC_VB, eControlKind::CheckBox, "Use dynamic vertex buffers", {7, 172, 143, 10},
       BS_AUTOCHECKBOX | WS_TABSTOP},
      {IDC_VSYNC, eControlKind::CheckBox, "Enable vsync", {7, 188, 143, 10}, BS_AUTOCHECKBOX | WS_TABSTOP},
      {IDC_MODES_LABEL, eControlKind::Static, "Display modes", {5, 40, 150, 10}, SS_LEFT},
      {IDC_ADAPTERS_LABEL, eControlKind::Static, "Display adapters", {5, 10, 150, 10}, SS_LEFT},
  };
  return t;
}

}  // namespace

void RegisterLauncherResources(HINSTANCE module, const std::string& folder) {
  // The file names are relative, so a folder "data" gives "data/Launcher/bitmap102.bmp".
  const std::string base = (folder.empty() ? platform::ProgramFolder() : folder) + "/";
  platform::dialog::RegisterDialogTemplate(module, IDD_LAUNCHER, LauncherTemplate());
  platform::dialog::RegisterDialogTemplate(module, IDD_OPTIONS, OptionsTemplate());
  platform::dialog::RegisterResourceImage(module, IDB_LAUNCHER, base + LauncherPictureFile);
  platform::dialog::RegisterResourceImage(module, IDI_LAUNCHER, base + LauncherIconFile);
}
