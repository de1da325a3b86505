// The options library "setmora.so": one export that shows the graphics options dialog (template 104, kept in the
// launcher's module) and stores the player's adapter, display mode and renderer switches as display settings.
#pragma once
#include "platform/d3d8/D3D8.h"
#include "platform/dialog/Dialog.h"

class cLocal;

constexpr int IDD_OPTIONS = 104;
constexpr int IDC_MODES = 1005;
constexpr int IDC_ADAPTERS = 1006;
constexpr int IDC_TRILINEAR = 1007;
constexpr int IDC_DYNAMIC_VB = 1008;
constexpr int IDC_VSYNC = 1009;
constexpr int IDC_RENDERER_GROUP = 1010;
constexpr int IDC_ADAPTERS_LABEL = 1011;
constexpr int IDC_MODES_LABEL = 1012;

// The export, looked up by name. 1 after OK, 2 when the window system closed the dialog, -1 without its template,
// 0 for null texts (nothing shown).
extern "C" [[gnu::visibility("default")]] int displaySetmoraDialog(HMODULE launcher, HWND parent, cLocal* texts);
typedef int (*tDisplaySetmoraDialog)(HMODULE launcher, HWND parent, cLocal* texts);
constexpr const char* DisplaySetmoraDialogName = "displaySetmoraDialog";

INT_PTR OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 4 for most cards of vendor 0x10DE, 1 to 3 for older ones of two vendors, 0 for the rest.
int DetectCardClass(DWORD vendorId, DWORD deviceId);
int FormatBitDepth(D3DFORMAT format);  // 32, 16, or 0 for a format that is neither
// Bit depth, then width, then height, as qsort compares.
int CompareModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);
