// The menu editor's property panel: every editable property of the selected element as a scrolling column of
// rows, each change written back into the element at once; with the text entry dialog for multi-line values and
// the colour and file choosers. Without the panel window every operation returns at once.
#pragma once
#include <string>

#include "platform/dialog/Dialog.h"

class cEditorField;
class cMenuObject;

extern HWND PropertiesWindow;
extern unsigned char PropertiesWindowOpen;
extern cMenuObject* EditorSelectedElement;
// The x and y fields of the "Position" row; the front-end menu's editor dragging writes into them.
extern cEditorField* EditorPositionFieldX;
extern cEditorField* EditorPositionFieldY;
// The text and hint handed to the text entry dialog; any length.
extern std::string EditorTextBuffer;
extern std::string EditorTextHint;

// Records the working folder as the editor's start folder and opens the panel; false when it cannot be made.
bool CreatePropertiesWindow(HWND owner, HINSTANCE module);
bool DestroyPropertiesWindow();
// Rebuilds the panel for the element; null empties it.
void ShowElementProperties(cMenuObject* element);
// One row: its label, its row kind (1..13), the key of the property and the texts of its value controls.
void AddPropertyRow(const char* label, int kind, const char* key, const char* v0 = "", const char* v1 = "",
                    const char* v2 = "", const char* v3 = "");
INT_PTR PropertiesDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR TextEntryDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The colour dialog: on OK "0x00RRGGBB" written into `field` (which applies it) and true; on cancel "0x00000000".
bool ChooseColorText(std::string& text, cEditorField* field);
// The open and save dialogs: `filter` holds the pairs with their zeros; true with the chosen path.
bool ChooseOpenFile(HWND owner, std::string& result, const char* filter, const char* defaultExtension,
                    const char* initialFolder);
bool ChooseSaveFile(HWND owner, std::string& result, const char* filter, const char* defaultExtension,
                    const char* initialFolder);
// A chosen path below the editor's start folder, relative to it; "" (after a message box) for one outside.
std::string PathBelowStartFolder(const std::string& path);
// The rows laid out and the scroll position, for tools and tests.
int GetPropertyRowCount();
int GetPropertiesScrollPos();
// The field of a key and component, or null.
cEditorField* FindPropertyField(const char* key, int component);
