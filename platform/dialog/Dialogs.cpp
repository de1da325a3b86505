// Dialog life and the window operations on dialog and control handles: the model is the window host of both.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/dialog/DialogBackend.h"
#include "platform/dialog/DialogInternal.h"
#include "platform/win/Path.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Text.h"

namespace platform::dialog {
namespace {

// The dialogs own their controls; the handle map holds plain pointers to the same objects. A
// control must therefore leave both together, which Destroyed sees to.
struct sModel final : cWindowHost {
  std::vector<std::unique_ptr<sDialog>> dialogs;
  std::map<HWND, sControl*> controls;
  // Counts the DialogBoxParam calls now in progress, as one modal dialog can open another.
  int modalDepth = 0;
  // Numbers the modal dialogs in order of creation and is not lowered when one ends, unlike
  // modalDepth.
  unsigned modalRuns = 0;

  HWND CreateChild(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                   HWND parent, LONG_PTR id, HINSTANCE instance, void* param) override;
  BOOL Show(HWND window, int command) override;
  BOOL Place(HWND window, int x, int y, int width, int height, UINT flags) override;
  BOOL SetText(HWND window, LPCSTR text) override;
  BOOL GetRect(HWND window, RECT* rect) override;
  void Destroyed(HWND window) override;
};

sModel& Model() {
  static sModel model;
  return model;
}

// WS_VISIBLE is left out of the stored style at first. AddControl sets a control's visible flag
// itself, and Show later keeps flag and style bit in step.
HWND NewWindow(WNDPROC proc, DWORD style, DWORD exStyle, HINSTANCE instance, HWND parent, LONG_PTR id) {
  HWND window = new sWin32Window;
  window->host = &Model();
  window->proc = proc;
  window->style = style & ~WS_VISIBLE;
  window->exStyle = exStyle;
  window->instance = instance;
  window->parent = parent;
  window->id = id;
  AdoptWindow(window);
  return window;
}

// A class name and its styles to a control kind; null for a class the layer does not know.
bool KindOfClass(LPCSTR className, DWORD style, eControlKind* kind) {
  // A value below 0x10000 is a class atom and not an address, so comparing it as text would read
  // invalid memory.
  if (!className || uintptr_t(className) < 0x10000) return false;
  if (EqualNoCase(className, WC_STATIC)) {
    const DWORD type = style & SS_TYPEMASK;
    *kind = type == SS_BITMAP || type == SS_ICON ? eControlKind::Picture : eControlKind::Static;
  } else if (EqualNoCase(className, WC_BUTTON)) {
    // The button type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole. BS_GROUPBOX (7) contains the bits of BS_AUTOCHECKBOX (3), and a bit test
    // would confuse them.
    const DWORD type = style & BS_TYPEMASK;
    *kind = type == BS_GROUPBOX                               ? eControlKind::GroupBox
            : type == BS_AUTOCHECKBOX || type == BS_CHECKBOX ? eControlKind::CheckBox
            : type == BS_OWNERDRAW                            ? eControlKind::OwnerDraw
                                                              : eControlKind::Button;
  } else if (EqualNoCase(className, WC_EDIT)) {
    *kind = eControlKind::Edit;
  } else if (EqualNoCase(className, WC_COMBOBOX)) {
    *kind = eControlKind::ComboBox;
  } else if (EqualNoCase(className, WC_LISTBOX)) {
    *kind = eControlKind::ListBox;
  } else if (EqualNoCase(className, TRACKBAR_CLASS)) {
    *kind = eControlKind::TrackBar;
  } else {
    // *kind stays unwritten here, so a caller must look at the result before using it.
    return false;
  }
  return true;
}

// Makes the control and its window handle and enters them in both the handle map and the dialog's
// list. The rectangle is in pixels from the dialog's client corner. List order is also drawing
// order and the order in which an id is searched.
sControl* AddControl(sDialog& dialog, eControlKind kind, int id, std::string text, DWORD style, DWORD exStyle,
                     RECT rect) {
  auto control = std::make_unique<sControl>();
  control->window = NewWindow(ControlWindowProc, style, exStyle, dialog.module, dialog.window, id);
  control->dialog = dialog.window;
  control->id = id;
  control->kind = kind;
  control->text = std::move(text);
  control->style = style;
  control->exStyle = exStyle;
  control->rect = rect;
  control->enabled = !(style & WS_DISABLED);
  control->module = dialog.module;
  control->font = dialog.font;
  control->window->visible = (style & WS_VISIBLE) != 0;
  // Taken before the move below, which leaves the unique_ptr empty; the object itself stays at the
  // same address.
  sControl* raw = control.get();
  Model().controls[raw->window] = raw;
  dialog.controls.push_back(std::move(control));
  return raw;
}

// The module argument is ignored: a child takes its module and font from the parent dialog. A
// parent that is no dialog, or an unknown class, gives null before anything is created.
HWND sModel::CreateChild(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                         int height, HWND parent, LONG_PTR id, HINSTANCE, void*) {
  sDialog* dialog = DialogOf(parent);
  eControlKind kind;
  if (!dialog || !KindOfClass(className, style, &kind)) return nullptr;
  // A negative size becomes 0, so the rectangle is not turned inside out.
  width = std::clamp(width, 0, 16384);
  height = std::clamp(height, 0, 16384);
  sControl* control = AddControl(*dialog, kind, int(id), title ? title : "", style, exStyle, {x, y, x + width, y + height});
  if (kind == eControlKind::Picture && title && uintptr_t(title) < 0x10000) {
    control->text.clear();
    control->image = int(uintptr_t(title));
  }
  return control->window;
}

// Every command but SW_HIDE shows the window. The result is the visibility before the call, as
// with ShowWindow, and not success.
BOOL sModel::Show(HWND window, int command) {
  const BOOL was = window->visible ? TRUE : FALSE;
  const bool show = command != SW_HIDE;
  window->visible = show;
  window->style = show ? (window->style | WS_VISIBLE) : (window->style & ~WS_VISIBLE);
  if (sControl* control = ControlOf(window)) {
    // An owner-drawn control coming into view needs its procedure to draw it again. Controls are
    // painted as part of their dialog, so it is the dialog that gets invalidated.
    if (show && control->kind == eControlKind::OwnerDraw) control->drawPending = true;
    InvalidateRect(control->dialog, nullptr, TRUE);
  } else if (show) {
    window->needsPaint = true;
  }
  return was;
}

// Works on dialogs and controls alike by changing the rectangle in the model; a handle that is
// neither gives FALSE.
BOOL sModel::Place(HWND window, int x, int y, int width, int height, UINT flags) {
  RECT* rect = nullptr;
  if (sControl* control = ControlOf(window))
    rect = &control->rect;
  else if (sDialog* dialog = DialogOf(window))
    rect = &dialog->rect;
  if (!rect) return FALSE;
  // Measured before the move, so that a move alone keeps the size: {10, 10, 60, 30} moved to 100,
  // 50 becomes {100, 50, 150, 70}.
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (!(flags & SWP_NOMOVE)) *rect = {x, y, x + w, y + h};
  // Runs after the move because the new right and bottom are counted from the new left and top.
  if (!(flags & SWP_NOSIZE)) {
    rect->right = rect->left + std::clamp(width, 0, 16384);
    rect->bottom = rect->top + std::clamp(height, 0, 16384);
  }
  if (flags & SWP_SHOWWINDOW) Show(window, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) Show(window, SW_HIDE);
  if (!(flags & SWP_NOSIZE) && DialogOf(window))
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect->right - rect->left, rect->bottom - rect->top));
  return TRUE;
}

// A dialog's caption is stored directly, without a message to its procedure. A control gets
// WM_SETTEXT, so its own window procedure decides what the text means.
BOOL sModel::SetText(HWND window, LPCSTR text) {
  if (sDialog* dialog = DialogOf(window)) {
    dialog->caption = text ? text : "";
    return TRUE;
  }
  return SendMessage(window, WM_SETTEXT, 0, LPARAM(text)) ? TRUE : FALSE;
}

// Gives screen coordinates. A dialog's rectangle already is in them; a control's is relative, so
// one at 10, 20 in a dialog at 100, 50 is reported at 110, 70.
BOOL sModel::GetRect(HWND window, RECT* rect) {
  if (sDialog* dialog = DialogOf(window)) {
    *rect = dialog->rect;
    return TRUE;
  }
  sControl* control = ControlOf(window);
  sDialog* dialog = control ? DialogOf(control->dialog) : nullptr;
  if (!dialog) return FALSE;
  *rect = {dialog->rect.left + control->rect.left, dialog->rect.top + control->rect.top,
           dialog->rect.left + control->rect.right, dialog->rect.top + control->rect.bottom};
  return TRUE;
}

// Removes the model's side of a destroyed window. A control just leaves the list and the map; a
// dialog first takes its children and the dialogs it owns with it, and is freed last.
void sModel::Destroyed(HWND window) {
  auto control = controls.find(window);
  if (control != controls.end()) {
    if (sDialog* dialog = DialogOf(control->second->dialog)) {
      auto& list = dialog->controls;
      // This frees the control, so the map's pointer is dead from here until the entry is erased
      // below. Nothing may look the handle up in between.
      list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c->window == window; }),
                 list.end());
    }
    controls.erase(control);
    return;
  }
  auto it = std::find_if(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d->window == window; });
  if (it == dialogs.end()) return;
  // The children go after the dialog's own WM_DESTROY, as the system does it; then dialogs it owns.
  std::vector<HWND> children;
  for (const auto& c : (*it)->controls) children.push_back(c->window);
  // Works from a copy of the handles, because destroying a child can come back into this method
  // and shrink the dialog's list.
  for (HWND child : children) DestroyWindow(child);
  std::vector<HWND> owned;
  for (const auto& d : dialogs)
    if (d->owner == window) owned.push_back(d->window);
  for (HWND o : owned) DestroyWindow(o);
  // Destroying owned dialogs can erase elements of this vector, which makes the earlier iterator
  // invalid, so the dialog is searched for again.
  it = std::find_if(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d->window == window; });
  if (it == dialogs.end()) return;
  // The backend is told while the dialog can still be read; the erase below frees it.
  if (cDialogBackend* backend = Backend()) backend->Destroyed(**it);
  dialogs.erase(it);
}

// Keyboard navigation is Enter and Escape; the rest of the keys stay with the controls (drawn by the backend).
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  sDialog* dialog = DialogOf(window);
  if (!dialog) return 0;
  // The dialog's own procedure sees every message first. For text, font and icon messages the
  // default work below is done whatever it returned; painting and closing depend on its answer.
  const INT_PTR handled = dialog->proc ? dialog->proc(window, message, wParam, lParam) : FALSE;
  dialog = DialogOf(window);  // the procedure may have destroyed it
  if (!dialog) return handled;
  switch (message) {
    case WM_SETTEXT:
      dialog->caption = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    case WM_GETTEXT: {
      if (!wParam || !lParam) return 0;
      // wParam counts the terminator too: the caption "Options" with a size of 4 copies "Opt" and
      // returns 3.
      const size_t n = std::min(dialog->caption.size(), size_t(wParam) - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), dialog->caption.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(dialog->caption.size());
    case WM_SETFONT:
      dialog->font = reinterpret_cast<HFONT>(wParam);
      return handled;
    case WM_GETFONT:
      return LRESULT(dialog->font);
    case WM_SETICON: {
      // Any wParam other than ICON_SMALL addresses the big icon. The icon replaced is returned, so
      // the caller can still free it.
      HICON& slot = wParam == ICON_SMALL ? dialog->smallIcon : dialog->bigIcon;
      const HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return LRESULT(previous);
    }
    case WM_PAINT:
      window->needsPaint = false;
      // A procedure that returns nonzero has done the painting, and the owner-drawn controls are
      // then not asked to draw.
      if (!handled) DrawOwnerItems(*dialog);
      return 0;
    case WM_CLOSE:
      if (handled) return handled;
      // Closing arrives at the procedure as the Cancel command, so one handler serves both. The
      // control handle passed is null when the dialog has no IDCANCEL control.
      SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(window, IDCANCEL)));
      // A modal dialog whose procedure ignores the close request ends with IDCANCEL: a Linux window manager gives
      // every window a close button, and the player expects it to close the window.
      if ((dialog = DialogOf(window)) && dialog->modal && !dialog->ended) EndDialog(window, IDCANCEL);
      return 0;
    // The low word carries the id of the default button, or IDOK when no control is marked as
    // default.
    case DM_GETDEFID: {
      const sControl* def = dialog->DefaultButton();
      return def ? MAKELPARAM(def->id, 0x534B) : MAKELPARAM(IDOK, 0x534B);
    }
    default:
      return handled;
  }
}

// Builds the dialog in the model, sends WM_INITDIALOG, then tells the backend and shows it. Only
// numbered templates are known: a name given as a string has an address above 0xFFFF and yields
// null, as does an unregistered number.
HWND CreateFromTemplate(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param,
                        bool modal) {
  const uintptr_t id = uintptr_t(templateName);
  const sDialogTemplate* t = id < 0x10000 ? FindDialogTemplate(instance, int(id)) : nullptr;
  if (!t) return nullptr;
  sModel& model = Model();
  auto created = std::make_unique<sDialog>();
  // Stays valid after the unique_ptr is moved into the model, since the object does not move. It
  // must not be used once WM_INITDIALOG has been sent, as the procedure may destroy the dialog.
  sDialog& d = *created;
  // The desktop or a dead handle counts as no owner, so DialogBoxParam never disables the desktop.
  d.owner = IsWindow(owner) && owner != GetDesktopWindow() ? owner : nullptr;
  d.proc = proc;
  d.module = instance;
  d.templateId = int(id);
  d.caption = t->caption;
  d.style = t->style;
  d.base = BaseUnitsOf(t->font, t->pointSize);
  d.fontFace = t->font;
  // The vertical base unit, 13 at 8 points, is the text height that the painter scales control
  // fonts against.
  d.fontPixels = d.base.y;
  d.menu = t->menu;
  d.modal = modal;
  if (modal) d.modalRun = ++model.modalRuns;
  const RECT r = DialogUnitsToPixels({t->x, t->y, t->cx, t->cy}, d.base);
  d.rect = r;
  d.window = NewWindow(DialogWindowProc, t->style, 0, instance, d.owner, 0);
  // Stored before the controls are added and before WM_INITDIALOG, so that DialogOf and GetDlgItem
  // already find the dialog from inside its procedure.
  model.dialogs.push_back(std::move(created));
  for (const sControlTemplate& c : t->controls) {
    // Template controls all start as visible children, whatever their styles say; a procedure that
    // wants one hidden calls ShowWindow in WM_INITDIALOG.
    sControl* control = AddControl(d, c.kind, c.id, c.text, c.style | WS_CHILD | WS_VISIBLE, c.exStyle,
                                   DialogUnitsToPixels(c.rect, d.base));
    control->image = c.image;
  }
  // Replaces the template's position but keeps its size: a dialog 300 wide on a 1280 desktop gets
  // left 490 and right 790. The desktop is taken to start at 0, 0.
  if (t->style & DS_CENTER) {
    RECT desk{};
    if (GetWindowRect(GetDesktopWindow(), &desk)) {
      const int w = r.right - r.left, h = r.bottom - r.top;
      d.rect = {(desk.right - w) / 2, (desk.bottom - h) / 2, (desk.right - w) / 2 + w, (desk.bottom - h) / 2 + h};
    }
  }
  // Copied out because the handle is needed after the message, when d may be gone.
  HWND window = d.window;
  SendMessage(window, WM_INITDIALOG, 0, param);
  sDialog* alive = DialogOf(window);
  if (!alive) return nullptr;
  // The backend hears of the dialog only after WM_INITDIALOG, so it sees the contents and position
  // the procedure chose.
  if (cDialogBackend* backend = Backend()) backend->Created(*alive);
  // A modal dialog is shown even without WS_VISIBLE, since its caller waits until the user ends
  // it.
  if ((t->style & WS_VISIBLE) || modal) ShowWindow(window, SW_SHOW);
  return window;
}

}  // namespace

// The first match in list order wins, which matters for labels that share IDC_STATIC.
sControl* sDialog::Control(int id) const {
  for (const auto& c : controls)
    if (c->id == id) return c.get();
  return nullptr;
}

sControl* sDialog::DefaultButton() const {
  for (const auto& c : controls)
    if (c->IsDefault()) return c.get();
  return nullptr;
}

// Also serves as the test whether a dialog still lives: the handle is only compared, not followed,
// so a destroyed one gives null. Code that sends a message must ask again afterwards before using
// the pointer.
sDialog* DialogOf(HWND window) {
  if (!window) return nullptr;
  for (const auto& d : Model().dialogs)
    if (d->window == window) return d.get();
  return nullptr;
}

sControl* ControlOf(HWND window) {
  auto& map = Model().controls;
  const auto it = map.find(window);
  return it == map.end() ? nullptr : it->second;
}

sControl* ControlOf(HWND dialog, int id) {
  sDialog* d = DialogOf(dialog);
  return d ? d->Control(id) : nullptr;
}

// A snapshot of plain pointers; one goes bad when its dialog is destroyed, so the list should not
// be kept across messages.
std::vector<sDialog*> Dialogs() {
  std::vector<sDialog*> list;
  for (const auto& d : Model().dialogs) list.push_back(d.get());
  return list;
}

bool IsModalRunning() { return Model().modalDepth > 0; }

RECT TemplateRectToPixels(const sDialog& dialog, const RECT& units) { return DialogUnitsToPixels(units, dialog.base); }

// Empties the message queue, giving the dialogs first choice of keys before the normal dispatch.
// DialogBoxParam calls it once per pass of its loop.
void DeliverMessages() {
  MSG msg;
  // The bound lets the caller go on even when handlers post a new message for each one they
  // receive.
  for (int guard = 0; guard < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); ++guard) {
    // The message is only peeked at so far, so a quit stays queued for the loops outside.
    if (msg.message == WM_QUIT) return;
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    bool taken = false;
    // After a dialog takes the key, no further pointer in the list is read: Enter or Escape may
    // just have destroyed some of those dialogs.
    for (sDialog* d : Dialogs())
      if (!taken && IsDialogMessage(d->window, &msg)) taken = true;
    if (taken) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace platform::dialog

using namespace platform::dialog;

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateFromTemplate(instance, templateName, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, owner, proc, 0);
}

// Runs a nested loop until the dialog is marked as ended or disappears, then returns its result.
// Handlers run inside this call, so they may open further modal dialogs.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  sModel& model = Model();
  // Raised before creation so that IsModalRunning is already true during WM_INITDIALOG. Both ways
  // out lower it again.
  ++model.modalDepth;
  const HWND window = CreateFromTemplate(instance, templateName, owner, proc, param, true);
  // Either there was no such template or the procedure destroyed the dialog while it was being set
  // up.
  if (!window) {
    --model.modalDepth;
    return -1;
  }
  sDialog* dialog = DialogOf(window);
  const HWND ownerWindow = dialog->owner;
  // Remembered so that an owner the program had disabled before the call is not enabled
  // afterwards.
  const bool ownerWasEnabled = ownerWindow && IsWindowEnabled(ownerWindow);
  if (ownerWasEnabled) EnableWindow(ownerWindow, FALSE);
  // The pointer is fetched anew each time because messages may have destroyed the dialog. If
  // WM_INITDIALOG already called EndDialog, the body never runs.
  while ((dialog = DialogOf(window)) && !dialog->ended) {
    DeliverMessages();
    if (!(dialog = DialogOf(window)) || dialog->ended) break;
    MSG msg;
    if (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
      EndDialog(window, IDCANCEL);  // a quit ends the run and stays queued for the program's loop
      break;
    }
    // A backend runs one frame per pass. Without one no user can answer, so the dialog is asked to
    // close and the loop does not wait for ever.
    cDialogBackend* backend = Backend();
    if (backend)
      backend->ModalFrame(*dialog);
    else
      RequestClose(window);
  }
  dialog = DialogOf(window);
  // A dialog destroyed without EndDialog has no result left to read and counts as cancelled.
  const INT_PTR result = dialog ? dialog->result : IDCANCEL;
  // Done before the dialog is destroyed, so that handlers running during the destruction find the
  // owner usable again.
  if (ownerWasEnabled && IsWindow(ownerWindow)) EnableWindow(ownerWindow, TRUE);
  DestroyWindow(window);
  --model.modalDepth;
  return result;
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}

// Only marks the dialog and stores the result. A modal one is destroyed later by the loop in
// DialogBoxParam, so the calling handler can go on using its window. A second call replaces the
// result.
BOOL EndDialog(HWND window, INT_PTR result) {
  sDialog* dialog = DialogOf(window);
  if (!dialog) return FALSE;
  dialog->ended = true;
  dialog->result = result;
  // A modeless dialog is only hidden, as the system does it; its owner destroys it.
  if (!dialog->modal) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL IsDialogMessage(HWND window, MSG* msg) {
  sDialog* dialog = DialogOf(window);
  if (!dialog || !msg || msg->message != WM_KEYDOWN) return FALSE;
  const sControl* control = ControlOf(msg->hwnd);
  // Keys for other windows are left alone: the target must be the dialog itself or one of its
  // controls.
  if (msg->hwnd != window && (!control || control->dialog != window)) return FALSE;
  if (msg->wParam == VK_RETURN) {
    // Such an edit needs Enter for a new line, so the key goes on to the normal dispatch.
    if (control && control->kind == eControlKind::Edit && (control->style & ES_WANTRETURN)) return FALSE;
    PressEnter(window);
    return TRUE;
  }
  if (msg->wParam == VK_ESCAPE) {
    PressEscape(window);
    return TRUE;
  }
  return FALSE;
}

// Converts edges to position and size for DialogUnitsToPixels, which gives edges back. With base 6
// x 13, {4, 8, 54, 22} becomes {6, 13, 81, 36}: the width 50 gives 75 and the height 14 gives 23.
BOOL MapDialogRect(HWND window, RECT* rect) {
  sDialog* dialog = DialogOf(window);
  if (!dialog || !rect) return FALSE;
  const sBaseUnits b = dialog->base;
  const RECT r = DialogUnitsToPixels({rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top}, b);
  *rect = r;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  sControl* control = ControlOf(dialog, id);
  return control ? control->window : nullptr;
}

int GetDlgCtrlID(HWND window) {
  sControl* control = ControlOf(window);
  return control ? control->id : 0;
}

// For a dialog this is its owner, which CreateFromTemplate stores as the window's parent.
HWND GetParent(HWND window) { return IsWindow(window) ? window->parent : nullptr; }

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) {
    // Leaves a terminated empty string, which GetDlgItemInt relies on when the control does not
    // exist.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return UINT(GetWindowText(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest result, "-2147483648", takes 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, isSigned ? "%d" : "%u", isSigned ? int(value) : value);
  return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[32];
  GetDlgItemText(dialog, id, text, sizeof text);
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  // The whole text must be a number: "12a" and an empty string fail. "-5" passes only when signed
  // and comes back as 4294967291, which the caller casts to int. Input too long for 64 bits is cut
  // to the limit by strtoll and then fails the range test.
  const bool ok = end != text && *end == 0 && (isSigned || v >= 0) && v >= INT32_MIN && v <= UINT32_MAX;
  if (translated) *translated = ok ? TRUE : FALSE;
  return ok ? UINT(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessage(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? UINT(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

int GetWindowText(HWND window, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Set first, so that a window without text or a dead handle leaves an empty string.
  buffer[0] = 0;
  if (!IsWindow(window)) return 0;
  std::string text;
  if (sDialog* dialog = DialogOf(window))
    text = dialog->caption;
  else if (ControlOf(window))
    return int(SendMessage(window, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
  else if (SDL_Window* sdl = platform::SdlWindowOf(window))
    text = platform::Utf8ToLatin1(SDL_GetWindowTitle(sdl));
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return int(n);
}

int GetWindowTextLength(HWND window) {
  if (sDialog* dialog = DialogOf(window)) return int(dialog->caption.size());
  if (ControlOf(window)) return int(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
  // Counted after conversion, to match what GetWindowText copies: an accented letter is two bytes
  // in UTF-8 but one in Latin-1.
  if (SDL_Window* sdl = IsWindow(window) ? platform::SdlWindowOf(window) : nullptr)
    return int(platform::Utf8ToLatin1(SDL_GetWindowTitle(sdl)).size());
  return 0;
}

// Returns whether the window was disabled before, not whether the call worked. Windows that are
// neither dialogs nor controls keep no such flag here and are left unchanged.
BOOL EnableWindow(HWND window, BOOL enable) {
  bool* flag = nullptr;
  if (sDialog* dialog = DialogOf(window))
    flag = &dialog->enabled;
  else if (sControl* control = ControlOf(window))
    flag = &control->enabled;
  if (!flag) return FALSE;
  const BOOL wasDisabled = *flag ? FALSE : TRUE;
  *flag = enable != FALSE;
  window->style = enable ? (window->style & ~WS_DISABLED) : (window->style | WS_DISABLED);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  if (sDialog* dialog = DialogOf(window)) return dialog->enabled ? TRUE : FALSE;
  if (sControl* control = ControlOf(window)) return control->enabled ? TRUE : FALSE;
  // Any other window counts as enabled as long as it exists.
  return IsWindow(window);
}
