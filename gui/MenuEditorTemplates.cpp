/*
 * Describes the editor's three dialogs as data built in code and registers them for a module under
 * their ids. Small helpers fill in the size and style shared by controls of one kind, the three
 * builders assemble whole templates from them, and RegisterMenuEditorTemplates hands these over.
 * It has to run before a dialog is created from one of the ids.
 */
#include "gui/MenuEditorTemplates.h"

#include "platform/dialog/DialogTemplate.h"

using platform::dialog::eControlKind;
using platform::dialog::sControlTemplate;
using platform::dialog::sDialogTemplate;

namespace {

sControlTemplate Group(int id, const char* text, LONG x, LONG y, LONG cx, LONG cy) {
  return {id, eControlKind::GroupBox, text, {x, y, cx, cy}};
}
// The height of 100 is for the opened list, not the closed box. CBS_DROPDOWNLIST allows no typing,
// so a chosen text is one of the entries, and without CBS_SORT the entries keep the order in which
// they were added.
sControlTemplate Combo(int id, LONG x, LONG y, LONG cx) {
  return {id, eControlKind::ComboBox, "", {x, y, cx, 100}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
}
sControlTemplate Check(int id, const char* text, LONG x, LONG y) {
  return {id, eControlKind::CheckBox, text, {x, y, 60, 10}, BS_AUTOCHECKBOX | WS_TABSTOP};
}
sControlTemplate Push(int id, const char* text, LONG x, LONG y) {
  return {id, eControlKind::Button, text, {x, y, 50, 14}, WS_TABSTOP};
}

sDialogTemplate Editor() {
  sDialogTemplate t;
  t.caption = "Menu Editor v1.0";
  t.cx = 472;
  t.cy = 119;
  // WS_VISIBLE is left out: CreateMenuEditor moves the window first and shows it afterwards.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.menu = {{"File", IDM_FILE, {}},
            {"Insert",
             0,
             {{"Image", IDM_INSERT_IMAGE, {}},
              {"Layer", IDM_INSERT_LAYER, {}},
              {"Label", IDM_INSERT_LABEL, {}},
              {"Button", IDM_INSERT_BUTTON, {}},
              {"List Box", IDM_INSERT_LISTBOX, {}},
              {"Image Grid", IDM_INSERT_IMAGEGRID, {}},
              {"Box", IDM_INSERT_BOX, {}},
              {"VScrollBar", IDM_INSERT_VSCROLLBAR, {}},
              {"HScrollBar", IDM_INSERT_HSCROLLBAR, {}}}}};
  // The monitor and graphics layer groups have ids of their own because OnObjectChosen hides and
  // shows them with their combos; the other groups are not addressed and share IDC_STATIC.
  t.controls = {
      Group(IDC_STATIC, "Objects", 5, 5, 150, 30),
      Combo(IDC_EDITOR_OBJECTS, 10, 16, 140),
      Group(IDC_STATIC, "Parent", 160, 5, 100, 30),
      Combo(IDC_EDITOR_PARENT, 165, 16, 90),
      Group(IDC_STATIC, "Layer", 265, 5, 100, 30),
      Combo(IDC_EDITOR_LAYER, 270, 16, 90),
      Group(IDC_EDITOR_MONITOR_GROUP, "Tool Tip Monitor", 370, 5, 97, 30),
      Combo(IDC_EDITOR_MONITOR, 375, 16, 87),
      Check(IDC_EDITOR_LIST_LAYERS, "List Layers", 5, 42),
      Check(IDC_EDITOR_LIST_OTHERS, "List Others", 70, 42),
      Check(IDC_EDITOR_MODE, "Editor Mode", 135, 42),
      Check(IDC_EDITOR_TEXTURE_MODE, "Texture Mode", 200, 42),
      Group(IDC_EDITOR_GRLAYER_GROUP, "Graphics Layer", 370, 40, 97, 30),
      Combo(IDC_EDITOR_GRLAYER, 375, 51, 87),
      Push(IDC_EDITOR_GENERATE, "Generate", 5, 95),
      Push(IDC_EDITOR_REFRESH, "Refresh", 60, 95),
      Push(IDC_EDITOR_UP, "Up", 115, 95),
      Push(IDC_EDITOR_DOWN, "Down", 170, 95),
      Push(IDC_EDITOR_DELETE, "Delete", 225, 95),
      Push(IDC_EDITOR_DUPLICATE, "Duplicate", 280, 95),
  };
  return t;
}

sDialogTemplate Properties() {
  sDialogTemplate t;
  t.caption = "Properties";
  t.cx = 302;
  t.cy = 159;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL;
  return t;
}

// In this multi-line field plain Enter presses the default OK button, as ES_WANTRETURN is not set;
// Ctrl+Enter starts a new line. IDC_TEXT_HINT has the same number as an editor control, which
// works because ids need to be unique just within one dialog.
sDialogTemplate TextEntry() {
  sDialogTemplate t;
  t.caption = "Dialog";
  t.cx = 222;
  t.cy = 319;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.controls = {
      {IDC_TEXT_EDIT, eControlKind::Edit, "", {5, 5, 212, 268}, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP},
      {IDC_TEXT_HINT, eControlKind::Static, "", {5, 278, 212, 10}, SS_LEFT},
      {IDOK, eControlKind::Button, "OK", {110, 298, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {IDCANCEL, eControlKind::Button, "Cancel", {165, 298, 50, 14}, WS_TABSTOP},
  };
  return t;
}

}  // namespace

void RegisterMenuEditorTemplates(HINSTANCE module) {
  platform::dialog::RegisterDialogTemplate(module, IDD_MENU_EDITOR, Editor());
  platform::dialog::RegisterDialogTemplate(module, IDD_PROPERTIES, Properties());
  platform::dialog::RegisterDialogTemplate(module, IDD_TEXT_ENTRY, TextEntry());
}
