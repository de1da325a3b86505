/*
 * Turns a table layout into a running dialog and saves what it edits. Open builds the template,
 * and WM_INITDIALOG, reaching Proc, fetches the control handles and shows item 0. After that
 * Scrolled and Command store a moved bar or a changed value combo through its value pointer for
 * the current entry, call the family's hook and rewrite the files. The handle lists run parallel
 * to the layout's rows and combos, so those tables must keep their length and order while a dialog
 * is open.
 */
#include "effects/SetupDialog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "platform/win/MessageBox.h"

using platform::dialog::eControlKind;
using platform::dialog::sControlTemplate;
using platform::dialog::sDialogTemplate;

namespace {

// Template layout in dialog units: a margin, a combo line, and a row of label over track bar.
constexpr int MARGIN = 7;
constexpr int COMBO_LINE = 16;
constexpr int COMBO_CAPTION = 70;
constexpr int ROW_HEIGHT = 22;
constexpr int COLUMN_WIDTH = 170;
constexpr int SECTION_CAPTION = 10;
constexpr int SECTION_GAP = 4;

// The multiplier that turns a value into its position: 1 / scale, taken as the whole number it is meant to be
// (100, 1000, 10), since the single-precision reciprocal of 0.001 lies just below 1000.
float PositionMultiplier(float scale) {
  const double m = 1.0 / double(scale);
  const double whole = std::nearbyint(m);
  // 1 / 0.001f comes to about 999.99995 and is taken as 1000. For 0.3 the nearest whole number, 3,
  // is too far from 3.33, so the quotient itself is kept.
  return std::fabs(m - whole) < 1e-3 * whole ? float(whole) : float(m);
}

// A control the template lacks has a null handle; its message is dropped and the answer is 0.
LRESULT Send(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

sControlTemplate Control(int id, eControlKind kind, const char* text, int x, int y, int cx, int cy,
                         DWORD style = 0) {
  return {id, kind, text ? text : "", {x, y, cx, cy}, style};
}

}  // namespace

s32 SetupWhole(float value) {
  if (!(value == value)) return 0;
  // 2147483520 is the largest float below 2 to the 31st; clamping here keeps the cast at the end
  // defined.
  if (value >= 2147483520.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return s32(value);
}

float sSetupValue::Get(int entry) const {
  if (real) return real[entry];
  if (integer) return float(integer[entry]);
  return 0.0f;
}

void sSetupValue::Set(int entry, float value) const {
  if (real) real[entry] = value;
  if (integer) integer[entry] = SetupWhole(value);
}

sSetupCombo OpacityTypeCombo(sSetupValue value) {
  return {SETUP_OPACITY_TYPE_COMBO, "Opacity type:", {"Linear", "Quadratic"}, value};
}

int SetupPosition(float value, float scale, int minPos, int maxPos) {
  const float shown = scale > 0.0f ? value * PositionMultiplier(scale) : value;
  if (!(shown >= float(minPos))) return minPos;  // NaN too
  if (shown >= float(maxPos)) return maxPos;
  return int(shown);
}

float SetupValue(int position, float scale) { return scale > 0.0f ? float(position) * scale : float(position); }

std::string SetupLabel(const sSetupRow& row, int entry) {
  std::string text;
  if (row.scale > 0.0f) {
    AppendFormat(text, row.caption, double(row.value.Get(entry)));
  } else {
    // An integer is read directly, since a float holds whole numbers exactly only up to 16777216:
    // 16777217 would show as 16777216 through Get.
    const s32 count = row.value.integer ? row.value.integer[entry] : SetupWhole(row.value.Get(entry));
    AppendFormat(text, row.caption, int(count));
  }
  return text;
}

// Works in two passes: the first only places the rows, because the number of columns and the
// lowest row decide the dialog's size; the second emits the controls at those places. One combo
// and two plain rows, with no group and no given size, put the rows at 23 and 45 in a dialog of
// 184 by 78.
sDialogTemplate SetupTemplate(const sSetupLayout& layout) {
  sDialogTemplate t;
  t.caption = layout.caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  const int inner = layout.group ? 8 : 0;  // room for the whole's group box
  const int combos = int(layout.combos.size()) + (layout.entries.combo ? 1 : 0);
  const int top = MARGIN + inner + combos * COMBO_LINE;
  const int bottom = layout.cy > 0 ? layout.cy - MARGIN - inner / 2 : 0;  // 0: one column, as long as needed

  // Rows go down a column, a section's box taking a caption line more; a row that does not fit opens the next
  // column (a section's caption goes with its first row).
  struct sPlace {
    int column, y;
    bool opensBox;
  };
  std::vector<sPlace> places;
  int column = 0, y = top;
  const char* open = nullptr;
  for (const sSetupRow& row : layout.rows) {
    const bool opens = row.section != nullptr;
    const int need = ROW_HEIGHT + (opens ? SECTION_CAPTION : 0) + (open || opens ? SECTION_GAP : 0);
    // With cy 100 and no group or combos, rows go at 7, 29 and 51; a fourth at 73 would end at 95,
    // past the bottom at 93, and opens the next column. Testing y > top keeps a row too tall for
    // any column from leaving an empty one behind.
    if (bottom > 0 && y + need > bottom && y > top) {
      ++column;
      y = top;
    }
    if (opens) y += SECTION_CAPTION;
    places.push_back({column, y, opens});
    y += ROW_HEIGHT;
    if (opens) open = row.section;
  }
  const int columns = column + 1;
  t.cx = layout.cx > 0 ? layout.cx : 2 * MARGIN + 2 * inner + columns * COLUMN_WIDTH;
  int lowest = top;
  for (const sPlace& p : places) lowest = std::max(lowest, p.y + ROW_HEIGHT);
  t.cy = layout.cy > 0 ? layout.cy : lowest + SECTION_GAP + MARGIN + inner / 2;
  const int width = t.cx - 2 * MARGIN - 2 * inner;
  const int x = MARGIN + inner;
  if (layout.group)
    t.controls.push_back(Control(IDC_STATIC, eControlKind::GroupBox, layout.group, MARGIN / 2, 2, t.cx - MARGIN,
                                 t.cy - 4));
  int comboY = MARGIN + inner;
  auto combo = [&](int id, const char* caption) {
    t.controls.push_back(Control(IDC_STATIC, eControlKind::Static, caption, x, comboY + 2, COMBO_CAPTION, 8));
    t.controls.push_back(Control(id, eControlKind::ComboBox, "", x + COMBO_CAPTION, comboY, width - COMBO_CAPTION,
                                 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    comboY += COMBO_LINE;
  };
  if (layout.entries.combo) combo(layout.entries.combo, layout.entries.caption);
  for (const sSetupCombo& c : layout.combos) combo(c.id, c.caption);

  const int columnWidth = width / columns;
  // An index and not a pointer, since later push_back calls may move the controls.
  size_t box = 0;  // the open box's control, when one is open
  bool boxOpen = false;
  for (size_t r = 0; r < layout.rows.size(); ++r) {
    const sSetupRow& row = layout.rows[r];
    const sPlace& p = places[r];
    const int cx = x + p.column * columnWidth;
    const bool newColumn = r > 0 && places[r - 1].column != p.column;
    // A section that runs on into the next column has no box there, and its rows lose the inset.
    if (p.opensBox || (boxOpen && newColumn)) boxOpen = false;
    if (p.opensBox) {
      box = t.controls.size();
      boxOpen = true;
      t.controls.push_back(Control(row.sectionId, eControlKind::GroupBox, row.section, cx, p.y - SECTION_CAPTION,
                                   columnWidth - 2, SECTION_CAPTION));
    }
    const int inset = boxOpen ? 4 : 0;
    t.controls.push_back(Control(row.label, eControlKind::Static, "", cx + inset, p.y, columnWidth - 6 - 2 * inset, 8));
    t.controls.push_back(Control(row.bar, eControlKind::TrackBar, "", cx + inset, p.y + 9,
                                 columnWidth - 6 - 2 * inset, 12, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP));
    if (boxOpen) {
      // The box grows with each row it takes: its top lies 10 above the first row, so its height
      // is 34 after one row and 56 after two.
      RECT& rect = t.controls[box].rect;  // x, y, cx, cy
      rect.bottom = p.y + ROW_HEIGHT + 2 - rect.top;
    }
  }
  for (const sControlTemplate& c : layout.extra) t.controls.push_back(c);
  return t;
}

cSetupDialog::~cSetupDialog() = default;  // the dialog layer may be gone at exit: the family's Done closes it

bool cSetupDialog::Open(const char* variable, void* owner, sSetupLayout description, DLGPROC proc) {
  Close();
  if (!cVariables::FindAVar(variable)) cVariables::CreateAVar(variable, 0);
  if (cVariables::GetInt(variable) != 1) return false;
  // Layout and entry must be in place before the dialog is created, because WM_INITDIALOG makes
  // Proc fetch and show the controls from them.
  family = owner;
  layout = std::move(description);
  entry = item = 0;
  auto* module = static_cast<HINSTANCE>(cVariables::GetPtr("Global_WIN32_hInstance"));
  platform::dialog::RegisterDialogTemplate(module, layout.templateId, SetupTemplate(layout));
  // WM_INITDIALOG arrives inside the call and keeps the handle already.
  HWND created = CreateDialogParamA(module, MAKEINTRESOURCE(layout.templateId), nullptr, proc, 0);
  if (!created) {
    logWrite("***\t%s: the dialog %d could not be created.", variable, layout.templateId);
    window = nullptr;
    return false;
  }
  window = created;
  ShowWindow(window, SW_SHOW);
  return true;
}

void cSetupDialog::Close() {
  HWND closing = window;
  // Cleared before DestroyWindow, which sends WM_DESTROY at once: Proc then no longer takes the
  // dialog for its own and does not enter Close again.
  window = nullptr;
  labels.clear();
  bars.clear();
  combos.clear();
  entryCombo = nullptr;
  if (closing) DestroyWindow(closing);
}

HWND cSetupDialog::Control(int id) const { return window ? GetDlgItem(window, id) : nullptr; }

// A missing control is pushed as null, so index r still means the same row in labels, bars and
// layout.rows.
void cSetupDialog::Fetch() {
  labels.clear();
  bars.clear();
  combos.clear();
  for (const sSetupRow& row : layout.rows) {
    labels.push_back(GetDlgItem(window, row.label));
    bars.push_back(GetDlgItem(window, row.bar));
  }
  for (const sSetupCombo& c : layout.combos) combos.push_back(GetDlgItem(window, c.id));
  entryCombo = layout.entries.combo ? GetDlgItem(window, layout.entries.combo) : nullptr;
}

INT_PTR cSetupDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Fetch looks the controls up in this window, and the combos need their items before Show
      // can select one.
      window = dialog;
      Fetch();
      for (size_t c = 0; c < combos.size(); ++c)
        for (const char* text : layout.combos[c].items) Send(combos[c], CB_ADDSTRING, 0, LPARAM(text));
      for (const char* name : layout.entries.names) Send(entryCombo, CB_ADDSTRING, 0, LPARAM(name));
      Send(entryCombo, CB_SETCURSEL, 0);
      Show(0);
      return TRUE;
    case WM_COMMAND:
      if (window == dialog) Command(LOWORD(wParam), HIWORD(wParam));
      return FALSE;
    case WM_HSCROLL:
      if (window == dialog) Scrolled(reinterpret_cast<HWND>(lParam));
      return FALSE;
    case WM_DESTROY:
      // Destroyed by other hands (the layer shutting down): its handle may name another window later.
      if (window == dialog) {
        // With the handle cleared first, Close does not destroy a window already on its way out.
        window = nullptr;
        Close();  // forgets the control handles
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void cSetupDialog::Show(int chosen) {
  const int items = int(layout.entries.names.size());
  item = chosen >= 0 && chosen < items ? chosen : 0;
  // With entryOf {2, 5}, item 1 edits entry 5; an item past the end of entryOf stands for itself.
  entry = item < int(layout.entries.entryOf.size()) ? layout.entries.entryOf[size_t(item)] : item;
  if (layout.beforeShow) layout.beforeShow(*this);
  for (int r = 0; r < int(layout.rows.size()); ++r) ShowRow(r);
  for (size_t c = 0; c < combos.size(); ++c) {
    const sSetupCombo& combo = layout.combos[c];
    const int last = int(combo.items.size()) - 1;
    // Scale 0 makes the value itself the index, held within the list: 7 in a combo of two items
    // selects item 1. Only the selection is clamped; the stored value stays 7.
    Send(combos[c], CB_SETCURSEL, WPARAM(SetupPosition(combo.value.Get(entry), 0.0f, 0, last < 0 ? 0 : last)));
  }
  if (layout.afterShow) layout.afterShow(*this);
}

void cSetupDialog::ShowRow(int r) {
  SetLabel(r);
  SetPosition(r);
}

void cSetupDialog::SetLabel(int r) {
  if (r < 0 || r >= int(labels.size())) return;
  SetWindowText(labels[size_t(r)], SetupLabel(layout.rows[size_t(r)], entry).c_str());
}

void cSetupDialog::SetPosition(int r) {
  if (r < 0 || r >= int(bars.size())) return;
  const sSetupRow& row = layout.rows[size_t(r)];
  // The range goes first because the bar limits a position to the range it has; redrawing waits
  // for TBM_SETPOS. MAKELPARAM packs each end into 16 bits, so both must fit there.
  Send(bars[size_t(r)], TBM_SETRANGE, FALSE, MAKELPARAM(row.minPos, row.maxPos));
  const int pos = SetupPosition(row.value.Get(entry), row.scale, row.minPos, row.maxPos);
  Send(bars[size_t(r)], TBM_SETPOS, TRUE, LPARAM(pos));
}

// Takes the position from the bar and not from the message, so all scroll notifications are
// handled alike and a drag saves at each step. Rows sharing one bar are all updated before the
// files are written once. At scale 0.01, position 37 stores 0.37.
void cSetupDialog::Scrolled(HWND bar) {
  bool moved = false;
  for (size_t r = 0; r < bars.size(); ++r) {
    if (!bar || bars[r] != bar) continue;
    const sSetupRow& row = layout.rows[r];
    row.value.Set(entry, SetupValue(int(Send(bar, TBM_GETPOS)), row.scale));
    SetLabel(int(r));
    if (layout.moved) layout.moved(*this, int(r));
    moved = true;
  }
  if (moved) WriteFiles();
}

void cSetupDialog::Command(WORD id, WORD notification) {
  if (entryCombo && id == layout.entries.combo) {
    if (notification != CBN_SELCHANGE && !layout.entries.anyNotification) return;
    const LRESULT chosen = Send(entryCombo, CB_GETCURSEL);
    // No selection (CB_ERR, -1) is passed over. Switching the entry only shows other values and
    // writes no file.
    if (chosen >= 0 && chosen < LRESULT(layout.entries.names.size())) Show(int(chosen));
    return;
  }
  if (notification != CBN_SELCHANGE) return;
  for (size_t c = 0; c < combos.size(); ++c) {
    if (layout.combos[c].id != id) continue;
    const LRESULT chosen = Send(combos[c], CB_GETCURSEL);
    if (chosen < 0 || chosen >= LRESULT(layout.combos[c].items.size())) return;
    layout.combos[c].value.Set(entry, float(chosen));
    if (layout.changed) layout.changed(*this, int(c));
    WriteFiles();
    return;
  }
}

bool cSetupDialog::WriteFiles() {
  std::string failed;
  // A failure does not stop the loop: the other files are still tried, and the failed names go
  // into one message.
  for (const sSetupFile& file : layout.files)
    if (file.text && !WriteSetupFile(file.name, file.text())) failed += std::string(failed.empty() ? "" : ", ") + file.name;
  if (failed.empty()) return true;
  // The old files stay as they were; whoever moves the bars must know the change is not saved.
  const std::string text = "Not saved (the old file is kept): " + failed;
  MessageBox(window, text.c_str(), "Error", MB_OK | MB_ICONWARNING);
  return false;
}

void AppendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const size_t at = out.size();
    // vsnprintf also writes a terminating zero: 125 under %d gives n = 3 and room for 4, and the
    // last resize drops the zero. Arguments must not point into `out`, since growing it may move
    // its text.
    out.resize(at + size_t(n) + 1);
    std::vsnprintf(&out[at], size_t(n) + 1, format, again);
    out.resize(at + size_t(n));
  }
  va_end(again);
}

std::string SetupTextureName(const char* name) {
  if (!name) return {};
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    // Read as signed, bytes from 128 up are negative and pass the test for blanks, so a name with
    // an accented Latin-1 letter is quoted like one with a space.
    if (static_cast<signed char>(c) <= 32 || c == ',' || c == ';' || c == '{' || c == '}')
      return std::string("\"") + name + "\"";
  }
  return name;
}

bool WriteSetupFile(const char* name, const std::string& text) {
  errno = 0;
  cFile* file = cFileManager::Open(name, FILE_MODE_WRITE);
  if (!file || !file->open) {
    const int reason = errno;
    logWrite("***\tThe file '%s' cannot be written: %s.", name, reason ? std::strerror(reason) : "not opened");
    cFileManager::Close(file);
    return false;
  }
  const int size = int(text.size());
  errno = 0;
  const int written = file->Write(text.data(), size);
  // Closing comes before the check, so a short write closes the file too, and a failed close
  // counts as a failed write. errno is kept before logging can change it.
  const bool finished = cFileManager::CloseWritten(file);
  const int reason = errno;
  if (written != size || !finished) {
    logWrite("***\tThe file '%s' was not written whole: %s.", name, reason ? std::strerror(reason) : "short write");
    return false;
  }
  return true;
}
