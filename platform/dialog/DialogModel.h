// The dialog model the backends share: dialogs and controls with their state, looked up by handle, and the user
// actions a backend performs. A user action changes the control's state at once and posts the notifications the
// real action gives, so that the procedure runs from the message loop, never from inside a drawn frame.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/DialogTemplate.h"
#include "platform/win/SdlWindow.h"

struct sWin32Font {
  int height = 0;  // pixels; negative heights are character heights, as CreateFont takes them
  int weight = FW_NORMAL;
  std::string face;
};

namespace platform::dialog {

struct sItem {
  std::string text;
  LPARAM data = 0;
};

struct sControl {
  HWND window = nullptr;
  HWND dialog = nullptr;
  int id = 0;
  eControlKind kind = eControlKind::Static;
  std::string text;
  DWORD style = 0, exStyle = 0;
  RECT rect{};  // pixels in the dialog's client area
  bool enabled = true;
  UINT check = BST_UNCHECKED;
  std::vector<sItem> items;
  int selection = -1;
  int rangeMin = 0, rangeMax = 100, pos = 0;
  HFONT font = nullptr;
  bool filled = false;  // an owner-drawn button's fill, from WM_DRAWITEM
  COLORREF fill = 0;
  bool drawPending = true;
  int image = 0;  // a picture's bitmap resource number
  HINSTANCE module = nullptr;

  bool IsDefault() const { return kind == eControlKind::Button && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }
};

struct sScrollBar {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, trackPos = 0;
  bool shown = false;
};

struct sDialog {
  HWND window = nullptr;
  HWND owner = nullptr;
  DLGPROC proc = nullptr;
  HINSTANCE module = nullptr;
  int templateId = 0;
  std::string caption;
  RECT rect{};  // screen pixels (the game window's client pixels for overlay dialogs)
  DWORD style = 0;
  sBaseUnits base;
  std::string fontFace;
  int fontPixels = 13;
  std::vector<sMenuItem> menu;
  std::vector<std::unique_ptr<sControl>> controls;  // template order, then those made at run time
  sScrollBar vscroll;
  bool enabled = true;
  bool modal = false;
  unsigned modalRun = 0;  // numbers the modal runs from 1, never reused (a handle can be); 0 for a modeless dialog
  bool ended = false;
  INT_PTR result = 0;
  HFONT font = nullptr;
  HICON smallIcon = nullptr, bigIcon = nullptr;

  sControl* Control(int id) const;
  sControl* DefaultButton() const;
};

// Lookups; null for a handle that is not (or no longer) a dialog or control.
sDialog* DialogOf(HWND window);
sControl* ControlOf(HWND window);
sControl* ControlOf(HWND dialog, int id);
// The live dialogs in creation order.
std::vector<sDialog*> Dialogs();
bool IsModalRunning();

// User actions by control id; false when the control is missing, of another kind, disabled or hidden.
bool Click(HWND dialog, int id);                          // push, check and owner-drawn buttons: BN_CLICKED
bool ChooseItem(HWND dialog, int id, int index);          // combo: CBN_SELCHANGE, CBN_SELENDOK; list: LBN_SELCHANGE
bool DoubleClickItem(HWND dialog, int id, int index);     // list: LBN_SELCHANGE, LBN_DBLCLK
bool MoveTrackBar(HWND dialog, int id, int pos, WORD code = TB_THUMBTRACK);  // WM_HSCROLL, clamped
bool TypeText(HWND dialog, int id, std::string_view text);  // the edit's whole new text (Latin-1): EN_CHANGE
bool Scroll(HWND dialog, WORD code, int trackPos = 0);        // the dialog's own WM_VSCROLL
bool MenuCommand(HWND dialog, int command);
bool PressEnter(HWND dialog);   // the default button, else IDOK
bool PressEscape(HWND dialog);  // IDCANCEL
bool RequestClose(HWND dialog);  // WM_CLOSE, as the window system's close button

// Delivers the queued messages as the program's message loop does (a posted quit stays queued).
void DeliverMessages();

// Pixels of a template rectangle in the dialog's font.
RECT TemplateRectToPixels(const sDialog& dialog, const RECT& unitsAsXYWH);

}  // namespace platform::dialog
