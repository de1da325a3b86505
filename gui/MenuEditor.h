// The menu editor: a developer window over the running front-end menu that lists the elements of the page being
// edited, selects, inserts, duplicates, deletes and reorders them, assigns layer, parent, tooltip monitor and a
// list box's selection-bar layer, switches the editor and texture modes, and saves the page through the
// description writer. Its second window is the property panel.
#pragma once
#include "gui/MenuFlags.h"  // MenuEditorMode
#include "platform/dialog/Dialog.h"

class cMenuPage;

extern HWND EditorDialogWindow;
extern int EditorTextureMode;
extern float EditorTextureZoom;
// The page the front-end menu shows, set by the front-end menu. Its page "Editor" (MenuEditorPage) holds the
// "Cursor", "Box", "Texture" and "LayerTexture" the editor drives.

// Opens the editor and its property panel in the module of "Global_WIN32_hInstance".
void CreateMenuEditor();
INT_PTR EditorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Refills the lists from the page the front-end menu shows; without the editor window it only takes that page.
void FillEditorElementLists();
// The first name "<prefix><n>" the edited page does not hold, n counting from 0.
void FindFreeElementName(const char* prefix, char* out, size_t size);
