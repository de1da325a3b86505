// The menu editor's dialog templates in the game's module: the editor 103 with its menu 108, the property panel
// 127 and the text entry dialog 130, with the ids their procedures use.
#pragma once
#include "platform/dialog/Dialog.h"

constexpr int IDD_MENU_EDITOR = 103;
constexpr int IDD_PROPERTIES = 127;
constexpr int IDD_TEXT_ENTRY = 130;

constexpr int IDC_EDITOR_REFRESH = 1001;
constexpr int IDC_EDITOR_GENERATE = 1006;
constexpr int IDC_EDITOR_LAYER = 1012;
constexpr int IDC_EDITOR_OBJECTS = 1047;
constexpr int IDC_EDITOR_LIST_LAYERS = 1059;
constexpr int IDC_EDITOR_LIST_OTHERS = 1060;
constexpr int IDC_EDITOR_PARENT = 1062;
constexpr int IDC_EDITOR_MODE = 1063;
constexpr int IDC_EDITOR_UP = 1065;
constexpr int IDC_EDITOR_DOWN = 1066;
constexpr int IDC_EDITOR_DELETE = 1067;
constexpr int IDC_EDITOR_DUPLICATE = 1068;
constexpr int IDC_EDITOR_TEXTURE_MODE = 1070;
constexpr int IDC_EDITOR_MONITOR = 1104;
constexpr int IDC_EDITOR_MONITOR_GROUP = 1105;
constexpr int IDC_EDITOR_GRLAYER_GROUP = 1106;
constexpr int IDC_EDITOR_GRLAYER = 1107;

constexpr int IDM_FILE = 65535;
constexpr int IDM_INSERT_IMAGE = 40019;
constexpr int IDM_INSERT_LAYER = 40020;
constexpr int IDM_INSERT_LABEL = 40021;
constexpr int IDM_INSERT_BUTTON = 40022;
constexpr int IDM_INSERT_LISTBOX = 40023;
constexpr int IDM_INSERT_IMAGEGRID = 40024;
constexpr int IDM_INSERT_BOX = 40025;
constexpr int IDM_INSERT_VSCROLLBAR = 40026;
constexpr int IDM_INSERT_HSCROLLBAR = 40027;

constexpr int IDC_TEXT_EDIT = 1022;
constexpr int IDC_TEXT_HINT = 1106;

// Registers the three templates for the module (again: the same ones).
void RegisterMenuEditorTemplates(HINSTANCE module);
