// Dialog templates and resource images, registered in code in place of resource scripts. Resource numbers are per
// module: the same number in two modules names two things.
#pragma once
#include <string>
#include <vector>

#include "platform/dialog/Dialog.h"

namespace platform::dialog {

enum class eControlKind { Static, Picture, GroupBox, Button, CheckBox, OwnerDraw, Edit, ComboBox, ListBox, TrackBar };

struct sControlTemplate {
  int id = IDC_STATIC;
  eControlKind kind = eControlKind::Static;
  std::string text;  // Latin-1
  RECT rect{};       // dialog units: left, top, width, height are left/top/right/bottom as x, y, cx, cy
  DWORD style = 0;   // the class's own styles (BS_, SS_, ES_, CBS_, LBS_, TBS_) and WS_ ones
  DWORD exStyle = 0;
  int image = 0;  // a picture's bitmap resource number
};

struct sMenuItem {
  std::string text;
  int command = 0;               // 0 for a pop-up
  std::vector<sMenuItem> items;  // a pop-up's items
};

struct sDialogTemplate {
  std::string caption;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string font = "MS Sans Serif";
  int pointSize = 8;
  DWORD style = WS_POPUP | WS_CAPTION;  // WS_SYSMENU gives the close box; DS_MODALFRAME, DS_CENTER
  std::vector<sMenuItem> menu;          // the menu bar, empty for none
  std::vector<sControlTemplate> controls;
};

// Replaces an earlier template of the same module and number.
void RegisterDialogTemplate(HINSTANCE module, int id, sDialogTemplate dialogTemplate);
const sDialogTemplate* FindDialogTemplate(HINSTANCE module, int id);
// A bitmap or icon resource as an image file of the run folder.
void RegisterResourceImage(HINSTANCE module, int id, std::string file);
std::string ResourceImageFile(HINSTANCE module, int id);  // empty when unknown
// Forgets every template and image (tests).
void ClearDialogTemplates();

// Dialog units to pixels through the base units of a template font: "MS Sans Serif" 8 has 6 x 13, other sizes in
// proportion. Horizontal units x base / 4, vertical units x base / 8, rounded as MulDiv does.
struct sBaseUnits {
  int x = 6, y = 13;
};
sBaseUnits BaseUnitsOf(const std::string& font, int pointSize);
RECT DialogUnitsToPixels(const RECT& unitsAsXYWH, sBaseUnits base);  // x, y, cx, cy -> a pixel rectangle

}  // namespace platform::dialog
