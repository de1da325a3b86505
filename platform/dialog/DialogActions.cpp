// User actions: the control's state changes at once, the notifications are posted for the message loop.
#include <algorithm>

#include "platform/dialog/DialogModel.h"

namespace platform::dialog {
namespace {

// The control a user can act on: present, shown and enabled, in a shown and enabled dialog.
sControl* Usable(HWND dialog, int id) {
  sDialog* d = DialogOf(dialog);
  sControl* c = d ? d->Control(id) : nullptr;
  // A missing dialog leaves c null too, so testing c first also guards the reads through d.
  if (!c || !d->enabled || !c->enabled || !c->window->visible || !dialog->visible) return nullptr;
  return c;
}

bool PostCommand(const sControl& c, WORD code) {
  // The id goes in the low word and the code in the high word: id 5 with CBN_SELENDOK (9) gives
  // 0x00090005. Ids are cut to 16 bits, so -1 arrives as 0xFFFF.
  return PostMessage(c.dialog, WM_COMMAND, MAKEWPARAM(c.id, code), LPARAM(c.window)) != FALSE;
}

}  // namespace

bool Click(HWND dialog, int id) {
  sControl* c = Usable(dialog, id);
  if (!c) return false;
  switch (c->kind) {
    case eControlKind::CheckBox:
      // Only the auto style flips here; a plain BS_CHECKBOX keeps its state and just reports the
      // click.
      if ((c->style & BS_TYPEMASK) == BS_AUTOCHECKBOX) c->check = c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      return PostCommand(*c, BN_CLICKED);
    case eControlKind::Button:
    case eControlKind::OwnerDraw:
      return PostCommand(*c, BN_CLICKED);
    default:
      return false;
  }
}

bool ChooseItem(HWND dialog, int id, int index) {
  sControl* c = Usable(dialog, id);
  if (!c || index < 0 || size_t(index) >= c->items.size()) return false;
  if (c->kind == eControlKind::ComboBox) {
    c->selection = index;
    return PostCommand(*c, CBN_SELCHANGE) && PostCommand(*c, CBN_SELENDOK);
  }
  if (c->kind != eControlKind::ListBox) return false;
  c->selection = index;
  // Without LBS_NOTIFY the selection still changes and the action counts as done, but nothing is
  // posted.
  return !(c->style & LBS_NOTIFY) || PostCommand(*c, LBN_SELCHANGE);
}

bool DoubleClickItem(HWND dialog, int id, int index) {
  sControl* c = Usable(dialog, id);
  // The kind is tested before ChooseItem, which would also change a combo box. ChooseItem posts
  // LBN_SELCHANGE, so that is queued ahead of LBN_DBLCLK.
  if (!c || c->kind != eControlKind::ListBox || !ChooseItem(dialog, id, index)) return false;
  return !(c->style & LBS_NOTIFY) || PostCommand(*c, LBN_DBLCLK);
}

bool MoveTrackBar(HWND dialog, int id, int pos, WORD code) {
  sControl* c = Usable(dialog, id);
  if (!c || c->kind != eControlKind::TrackBar) return false;
  c->pos = std::clamp(pos, c->rangeMin, c->rangeMax);
  // Only the thumb codes carry a position: 150 in a range of 0 to 100 with TB_THUMBTRACK (5) is
  // sent as 0x00640005.
  const WORD shown = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? WORD(c->pos) : 0;
  return PostMessage(dialog, WM_HSCROLL, MAKEWPARAM(code, shown), LPARAM(c->window)) != FALSE;
}

bool TypeText(HWND dialog, int id, std::string_view text) {
  sControl* c = Usable(dialog, id);
  if (!c || c->kind != eControlKind::Edit || (c->style & ES_READONLY)) return false;
  // Unchanged text succeeds without an EN_CHANGE.
  if (c->text == text) return true;
  c->text = std::string(text);
  return PostCommand(*c, EN_CHANGE);
}

bool Scroll(HWND dialog, WORD code, int trackPos) {
  sDialog* d = DialogOf(dialog);
  if (!d || !d->enabled || !d->vscroll.shown) return false;
  const sScrollBar& s = d->vscroll;
  // The last position that still shows a full page: max 100 and page 10 give 91.
  const int top = s.page > 0 ? s.max - int(s.page) + 1 : s.max;
  // A page larger than the range puts top below min; std::max keeps the bounds in order, as
  // std::clamp requires. Only trackPos changes here, not pos.
  d->vscroll.trackPos = std::clamp(trackPos, s.min, std::max(s.min, top));
  const WORD shown = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? WORD(d->vscroll.trackPos) : 0;
  return PostMessage(dialog, WM_VSCROLL, MAKEWPARAM(code, shown), 0) != FALSE;
}

bool MenuCommand(HWND dialog, int command) {
  sDialog* d = DialogOf(dialog);
  if (!d || !d->enabled) return false;
  // BN_CLICKED is also 0, so the null lParam is what tells a menu command from a button click.
  return PostMessage(dialog, WM_COMMAND, MAKEWPARAM(command, 0), 0) != FALSE;
}

bool PressEnter(HWND dialog) {
  sDialog* d = DialogOf(dialog);
  if (!d || !d->enabled) return false;
  const sControl* def = d->DefaultButton();
  // A disabled or hidden default button makes this false, with no fallback to IDOK.
  if (def) return Click(dialog, def->id);
  return PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0) != FALSE;
}

bool PressEscape(HWND dialog) {
  sDialog* d = DialogOf(dialog);
  if (!d || !d->enabled) return false;
  const sControl* cancel = d->Control(IDCANCEL);
  // IDCANCEL is posted even when the dialog has no such control; lParam is then null.
  return PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel ? cancel->window : nullptr)) !=
         FALSE;
}

bool RequestClose(HWND dialog) { return DialogOf(dialog) && PostMessage(dialog, WM_CLOSE, 0, 0) != FALSE; }

}  // namespace platform::dialog
