// The control messages on the model's state, the dialog's own scroll bar, fonts and brushes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "platform/dialog/DialogInternal.h"

// An HBRUSH is the address of one of these, held either in the stock table or in the set of
// created brushes.
struct sWin32Brush {
  COLORREF colour;
};

namespace platform::dialog {
namespace {

constexpr size_t MaxItems = 65535;
// LB_GETTEXT and CB_GETLBTEXT take a buffer without its size; the callers' buffers hold 1024 bytes, so an item's
// copy stops there rather than running past them.
constexpr size_t MaxItemCopy = 1023;

// Case folding of Latin-1 texts, the accented capitals included, whatever the C library's locale.
unsigned char Lower(char ch) {
  // Converted first because char may be signed, which would make the accented letters negative and
  // fail the range tests.
  const unsigned char c = (unsigned char)ch;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower-case form.
  // 0xC9 becomes 0xE9.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return (unsigned char)(c + 0x20);
  return c;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return Lower(a[i]) < Lower(b[i]) ? -1 : 1;
  // When one text is the start of the other, the shorter sorts first: "abc" before "ABCD".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const char* TextParam(LPARAM lParam) { return lParam ? reinterpret_cast<const char*>(lParam) : ""; }

// SendMessage runs the dialog procedure before it returns, and that code may change or destroy
// controls, so do this last and leave the control alone afterwards.
void Notify(const sControl& control, WORD code) {
  SendMessage(control.dialog, WM_COMMAND, MAKEWPARAM(control.id, code), LPARAM(control.window));
}

// The buffer needs limit + 1 bytes, as the terminator is written after at most `limit` characters.
// The result leaves out the terminator.
LRESULT CopyText(const std::string& text, size_t limit, LPARAM buffer) {
  if (!buffer) return -1;
  const size_t n = std::min(text.size(), limit);
  std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
  reinterpret_cast<char*>(buffer)[n] = 0;
  return LRESULT(n);
}

LRESULT InsertItem(sControl& c, int index, const char* text, bool sorted) {
  if (c.items.size() >= MaxItems) return -2;  // CB_ERRSPACE, LB_ERRSPACE
  size_t at = c.items.size();
  if (sorted) {
    // The upper bound places a text after its equals, so equal items keep the order they were
    // added in. The index is ignored for a sorted insert.
    at = size_t(std::upper_bound(c.items.begin(), c.items.end(), std::string_view(text),
                                 [](std::string_view t, const sItem& item) { return CompareNoCase(t, item.text) < 0; }) -
                c.items.begin());
  } else if (index >= 0) {
    // An index equal to the count is valid and appends; a negative one appends as well.
    if (size_t(index) > c.items.size()) return -1;
    at = size_t(index);
  }
  c.items.insert(c.items.begin() + long(at), sItem{text, 0});
  // Keeps the same item selected: with selection 2, an insert at 1 moves it to 3 and an insert at
  // 3 leaves it.
  if (c.selection >= int(at)) ++c.selection;
  return LRESULT(at);
}

LRESULT DeleteItem(sControl& c, WPARAM index) {
  // WPARAM is unsigned, so a -1 passed by a caller arrives as a huge value and is refused here.
  if (index >= c.items.size()) return -1;
  c.items.erase(c.items.begin() + long(index));
  // Deleting the selected item clears the selection; deleting one above it shifts it, so selection
  // 3 becomes 2 after item 1 goes.
  if (c.selection == int(index))
    c.selection = -1;
  else if (c.selection > int(index))
    --c.selection;
  return LRESULT(c.items.size());
}

LRESULT SetSelection(sControl& c, WPARAM wParam) {
  const int index = int(intptr_t(wParam));
  // Clearing the selection returns -1, the same value as a bad index, but a bad index leaves the
  // selection as it was.
  if (index == -1) {
    c.selection = -1;
    return -1;
  }
  if (index < 0 || size_t(index) >= c.items.size()) return -1;
  c.selection = index;
  return index;
}

LRESULT ItemText(const sControl& c, WPARAM index, LPARAM buffer) {
  if (index >= c.items.size()) return -1;
  return CopyText(c.items[index].text, MaxItemCopy, buffer);
}

// The inner max keeps the upper limit from falling below the lower one, which std::clamp does not
// allow.
void ClampPos(sControl& c) { c.pos = std::clamp(c.pos, c.rangeMin, std::max(c.rangeMin, c.rangeMax)); }

// Limits given in reverse are swapped, and the position is pulled into the new range at once.
void SetRange(sControl& c, int minPos, int maxPos) {
  c.rangeMin = std::min(minPos, maxPos);
  c.rangeMax = std::max(minPos, maxPos);
  ClampPos(c);
}

LRESULT SetText(sControl& c, const char* text) {
  switch (c.kind) {
    case eControlKind::ComboBox: {
      // A combo box has no text of its own: setting it selects the item with that whole text,
      // ignoring case. Without a match the selection stays and -1 is returned.
      const int found = FindItemPrefix(c.items, -1, text, true);
      if (found < 0) return -1;
      c.selection = found;
      return TRUE;
    }
    case eControlKind::ListBox:
      return TRUE;
    case eControlKind::Edit:
      c.text = text;
      Notify(c, EN_CHANGE);  // a text set by code notifies the parent at once, as the system's edit box does
      return TRUE;
    default:
      c.text = text;
      return TRUE;
  }
}

const std::string& WindowText(const sControl& c) {
  // The function returns a reference, so the empty text for a combo box without a selection has to
  // outlive the call.
  static const std::string none;
  if (c.kind == eControlKind::ComboBox) return c.selection >= 0 ? c.items[size_t(c.selection)].text : none;
  return c.text;
}

}  // namespace

// Searches from the item after `start`, wraps, and tries `start` itself last: with 4 items and
// start 2 the order is 3, 0, 1, 2. A start outside the list begins at the top, which is what -1
// asks for.
int FindItemPrefix(const std::vector<sItem>& items, int start, std::string_view prefix, bool exact) {
  const int count = int(items.size());
  if (count == 0) return -1;
  const int first = start < 0 || start >= count ? 0 : start + 1;
  for (int n = 0; n < count; ++n) {
    const int i = (first + n) % count;
    const std::string& t = items[size_t(i)].text;
    if (exact ? CompareNoCase(t, prefix) == 0
              : t.size() >= prefix.size() && CompareNoCase(std::string_view(t).substr(0, prefix.size()), prefix) == 0)
      return i;
  }
  return -1;
}

// Messages common to the controls come first, then one block per kind, so a list message sent to a
// combo box has no effect and returns 0. A window without a control behind it also gives 0.
LRESULT ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  sControl* control = ControlOf(window);
  if (!control) return 0;
  sControl& c = *control;
  const bool combo = c.kind == eControlKind::ComboBox, list = c.kind == eControlKind::ListBox;
  switch (message) {
    case WM_SETTEXT:
      return SetText(c, TextParam(lParam));
    case WM_GETTEXT:
      // wParam is the buffer size with the terminator, so 1024 allows 1023 characters; zero is
      // caught first because the subtraction would wrap.
      return wParam ? CopyText(WindowText(c), size_t(wParam) - 1, lParam) : 0;
    case WM_GETTEXTLENGTH:
      return LRESULT(WindowText(c).size());
    case WM_SETFONT:
      c.font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return LRESULT(c.font);
    case WM_PAINT:
      window->needsPaint = false;
      if (c.kind == eControlKind::OwnerDraw) {
        // Owner-drawn controls are not drawn here. They are marked, the dialog is invalidated, and
        // DrawOwnerItems later sends the WM_DRAWITEM.
        c.drawPending = true;
        InvalidateRect(c.dialog, nullptr, FALSE);
      }
      return 0;
    case BM_GETCHECK:
      return c.check;
    case BM_SETCHECK:
      // Two states only: a value other than BST_CHECKED unchecks the box, and other kinds ignore
      // the message.
      if (c.kind == eControlKind::CheckBox) c.check = UINT(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
      return 0;
    case BM_CLICK:
      Click(c.dialog, c.id);
      return 0;
    default:
      break;
  }
  if (combo) {
    switch (message) {
      case CB_ADDSTRING:
        // CBS_SORT governs this message alone; CB_INSERTSTRING places the item where it is told.
        return InsertItem(c, -1, TextParam(lParam), (c.style & CBS_SORT) != 0);
      case CB_INSERTSTRING:
        return InsertItem(c, int(intptr_t(wParam)), TextParam(lParam), false);
      case CB_DELETESTRING:
        return DeleteItem(c, wParam);
      case CB_RESETCONTENT:
        c.items.clear();
        // The selection has to go with the items, as WindowText would otherwise index into an
        // empty list.
        c.selection = -1;
        return CB_OKAY;
      case CB_GETCOUNT:
        return LRESULT(c.items.size());
      case CB_GETCURSEL:
        return c.selection;
      case CB_SETCURSEL:
        return SetSelection(c, wParam);
      case CB_GETLBTEXT:
        return ItemText(c, wParam, lParam);
      case CB_GETLBTEXTLEN:
        // This is the full length, which can exceed what CB_GETLBTEXT copies, since the copy stops
        // at MaxItemCopy.
        return wParam < c.items.size() ? LRESULT(c.items[wParam].text.size()) : CB_ERR;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return FindItemPrefix(c.items, int(intptr_t(wParam)), TextParam(lParam), message == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        const int found = FindItemPrefix(c.items, int(intptr_t(wParam)), TextParam(lParam), false);
        // Without a match the old selection stays. No notification is sent either way.
        if (found >= 0) c.selection = found;
        return found;
      }
      case CB_GETITEMDATA:
        return wParam < c.items.size() ? c.items[wParam].data : CB_ERR;
      case CB_SETITEMDATA:
        if (wParam >= c.items.size()) return CB_ERR;
        c.items[wParam].data = lParam;
        return CB_OKAY;
      default:
        return 0;
    }
  }
  if (list) {
    switch (message) {
      case LB_ADDSTRING:
        return InsertItem(c, -1, TextParam(lParam), (c.style & LBS_SORT) != 0);
      case LB_INSERTSTRING:
        return InsertItem(c, int(intptr_t(wParam)), TextParam(lParam), false);
      case LB_DELETESTRING:
        return DeleteItem(c, wParam);
      case LB_RESETCONTENT:
        c.items.clear();
        c.selection = -1;
        return 0;
      case LB_GETCOUNT:
        return LRESULT(c.items.size());
      case LB_GETCURSEL:
        return c.selection;
      case LB_SETCURSEL:
        return SetSelection(c, wParam);
      case LB_GETTEXT:
        return ItemText(c, wParam, lParam);
      case LB_GETTEXTLEN:
        return wParam < c.items.size() ? LRESULT(c.items[wParam].text.size()) : LB_ERR;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        return FindItemPrefix(c.items, int(intptr_t(wParam)), TextParam(lParam), message == LB_FINDSTRINGEXACT);
      case LB_SELECTSTRING: {
        const int found = FindItemPrefix(c.items, int(intptr_t(wParam)), TextParam(lParam), false);
        if (found >= 0) c.selection = found;
        return found;
      }
      case LB_GETITEMDATA:
        return wParam < c.items.size() ? c.items[wParam].data : LB_ERR;
      case LB_SETITEMDATA:
        if (wParam >= c.items.size()) return LB_ERR;
        c.items[wParam].data = lParam;
        return LB_OKAY;
      default:
        return 0;
    }
  }
  if (c.kind == eControlKind::TrackBar) {
    switch (message) {
      case TBM_GETPOS:
        return c.pos;
      case TBM_GETRANGEMIN:
        return c.rangeMin;
      case TBM_GETRANGEMAX:
        return c.rangeMax;
      case TBM_SETPOS:
        c.pos = int(lParam);
        ClampPos(c);
        return 0;
      case TBM_SETRANGE:  // the limits are 16-bit, as the system takes them
        // The casts restore the sign: a low word of 0xFFF6 becomes -10. TBM_SETRANGEMIN and
        // TBM_SETRANGEMAX take full ints instead.
        SetRange(c, int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam))));
        return 0;
      case TBM_SETRANGEMIN:
        SetRange(c, int(lParam), c.rangeMax);
        return 0;
      case TBM_SETRANGEMAX:
        SetRange(c, c.rangeMin, int(lParam));
        return 0;
      default:
        return 0;
    }
  }
  return 0;
}

void DrawOwnerItems(sDialog& dialog) {
  // Handles are gathered first because a WM_DRAWITEM handler may add or destroy controls while the
  // items are being drawn.
  std::vector<HWND> pending;
  for (const auto& c : dialog.controls)
    if (c->kind == eControlKind::OwnerDraw && c->drawPending && c->window->visible) pending.push_back(c->window);
  const HWND window = dialog.window;
  for (HWND item : pending) {
    // Looked up again, since an earlier handler may have destroyed this control.
    sControl* c = ControlOf(item);
    if (!c) continue;
    // Cleared before the message, so a repaint requested while drawing is kept for the next pass.
    c->drawPending = false;
    // The device context is simply the control's window handle, which FillRect turns back into the
    // control. The rectangle starts at 0, 0, relative to the control.
    DRAWITEMSTRUCT dis{ODT_BUTTON, UINT(c->id), 0, ODA_DRAWENTIRE, 0, item, HDC(item),
                       {0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top}, 0};
    SendMessage(window, WM_DRAWITEM, WPARAM(c->id), LPARAM(&dis));
    // The handler may have destroyed the dialog, leaving `dialog` dangling; the handle copied
    // earlier tells.
    if (!DialogOf(window)) return;
  }
}

namespace {
sScrollBar* VerticalBar(HWND window, int bar) {
  sDialog* dialog = DialogOf(window);
  // Only the vertical bar is modelled; for another bar, or a window that is no dialog, the scroll
  // functions get null and report failure or zero.
  return dialog && bar == SB_VERT ? &dialog->vscroll : nullptr;
}

void ClampScroll(sScrollBar& s) {
  // The last position shows the final page: with a maximum of 99 and a page of 10 it is 90. A page
  // larger than a newly shrunk range makes this fall below the minimum, which the max below
  // catches.
  const int top = s.page > 0 ? s.max - int(s.page) + 1 : s.max;
  s.pos = std::clamp(s.pos, s.min, std::max(s.min, top));
}
}  // namespace

}  // namespace platform::dialog

using namespace platform::dialog;

// The order matters: the range comes first because it limits the page, and the position is clamped
// last against both. Returns the position after clamping.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL) {
  sScrollBar* s = VerticalBar(window, bar);
  if (!s || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    s->min = info->nMin;
    s->max = std::max(info->nMin, info->nMax);
  }
  // A page covers at most the whole range: 0 to 99 allows 100.
  if (info->fMask & SIF_PAGE) s->page = std::min<UINT>(info->nPage, UINT(s->max - s->min + 1));
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  ClampScroll(*s);
  return s->pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  sScrollBar* s = VerticalBar(window, bar);
  if (!s || !info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->trackPos;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  sScrollBar* s = VerticalBar(window, bar);
  if (!s) return 0;
  // Read before SetScrollInfo changes it, as the old position is the result.
  const int previous = s->pos;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  sScrollBar* s = VerticalBar(window, bar);
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  // Tested here because SetScrollInfo returns 0 both for a missing bar and for a position of zero.
  if (!VerticalBar(window, bar)) return FALSE;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  // SB_BOTH is taken as the vertical bar, the one that exists.
  sScrollBar* s = VerticalBar(window, bar == SB_BOTH ? SB_VERT : bar);
  if (!s) return FALSE;
  s->shown = show != FALSE;
  return TRUE;
}

namespace {
// GetStockObject indexes this table with the object number, so the order has to stay that of
// WHITE_BRUSH to NULL_BRUSH.
sWin32Brush StockBrushes[] = {{RGB(255, 255, 255)}, {RGB(192, 192, 192)}, {RGB(128, 128, 128)},
                              {RGB(64, 64, 64)},    {RGB(0, 0, 0)},       {0}};
sWin32Font StockFonts[] = {{-11, FW_NORMAL, "Monospace"}, {-11, FW_NORMAL, "Sans"}, {-13, FW_BOLD, "Sans"}};
struct sGdi {
  // These sets own the created objects; the handles given out are plain pointers into them. Stock
  // objects stay outside, so DeleteObject does not find them and returns FALSE.
  std::set<std::unique_ptr<sWin32Font>> fonts;
  std::set<std::unique_ptr<sWin32Brush>> brushes;
};
sGdi& Gdi() {
  static sGdi gdi;
  return gdi;
}
template <class T>
bool Erase(std::set<std::unique_ptr<T>>& set, void* object) {
  // A linear search comparing addresses: the set is keyed by unique_ptr, and an unknown or already
  // deleted handle must not be dereferenced.
  for (auto it = set.begin(); it != set.end(); ++it)
    if (it->get() == object) {
      set.erase(it);
      return true;
    }
  return false;
}
}  // namespace

HFONT CreateFont(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                 LPCSTR face) {
  auto font = std::make_unique<sWin32Font>();
  font->height = std::clamp(height, -512, 512);
  // A weight of zero means the default weight.
  font->weight = weight ? weight : FW_NORMAL;
  font->face = face ? face : "";
  // Taken before the move, which leaves `font` empty.
  HFONT raw = font.get();
  Gdi().fonts.insert(std::move(font));
  return raw;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto brush = std::make_unique<sWin32Brush>(sWin32Brush{colour & 0xFFFFFF});
  HBRUSH raw = brush.get();
  Gdi().brushes.insert(std::move(brush));
  return raw;
}

HGDIOBJ GetStockObject(int object) {
  if (object >= WHITE_BRUSH && object <= NULL_BRUSH) return &StockBrushes[object];
  if (object == ANSI_FIXED_FONT) return &StockFonts[0];
  if (object == ANSI_VAR_FONT || object == DEFAULT_GUI_FONT) return &StockFonts[1];
  if (object == SYSTEM_FONT) return &StockFonts[2];
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  return object && (Erase(Gdi().fonts, object) || Erase(Gdi().brushes, object)) ? TRUE : FALSE;
}

// Paints no pixels: it records the brush colour as the control's fill. The rectangle only has to
// be present; its size is not used, so the last fill covers the whole control.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  sControl* control = ControlOf(static_cast<HWND>(dc));
  if (!control || !rect || !brush) return 0;
  bool known = false;
  for (const sWin32Brush& b : StockBrushes) known = known || &b == brush;
  // The brush has to be found among the stock or created ones before its colour is read, so a
  // deleted handle returns 0.
  for (const auto& b : Gdi().brushes) known = known || b.get() == brush;
  // NULL_BRUSH counts as success but leaves the fill unchanged.
  if (!known || brush == &StockBrushes[NULL_BRUSH]) return known ? 1 : 0;
  control->filled = true;
  control->fill = static_cast<sWin32Brush*>(brush)->colour;
  return 1;
}
