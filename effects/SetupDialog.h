// The developer setup dialogs of the effect families: a modeless dialog shows one entry of a family's definition
// file with a track bar per value, writes every change straight into the running family and rewrites the whole
// file after it. Each family describes its dialog as tables (the entry combo, the value combos, the track-bar rows,
// the files it writes) plus a few hooks for its own departures; this one piece of code runs every dialog.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "kernel/Types.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/DialogTemplate.h"

// The opacity type combo most families show: "Linear" = 0, "Quadratic" = 1.
constexpr int SETUP_OPACITY_TYPE_COMBO = 1141;

// The value a control edits: one element per entry, held as a float or as an integer.
struct sSetupValue {
  sSetupValue() = default;
  sSetupValue(float* values) : real(values) {}
  sSetupValue(s32* values) : integer(values) {}
  float Get(int entry) const;
  void Set(int entry, float value) const;  // an integer takes the value truncated (it is whole when it comes here)
  bool IsSet() const { return real || integer; }

  float* real = nullptr;
  s32* integer = nullptr;
};

// One track bar with its label.
struct sSetupRow {
  int label = 0;
  int bar = 0;
  int minPos = 0, maxPos = 100;
  float scale = 0.01f;        // value = position x scale; 0: a count, the position itself
  const char* caption = "";   // the label's format: a real conversion, or %d for a count
  sSetupValue value;          // in the entry being edited
  int tag = 0;                // free for the family's own departures
  // A group box caption that opens a section of the template at this row (id: the box's control id).
  const char* section = nullptr;
  int sectionId = IDC_STATIC;
};

// The combo that chooses the entry being edited.
struct sSetupEntries {
  int combo = 0;                   // 0: no combo, the dialog edits entry 0
  const char* caption = nullptr;   // the text beside it
  std::vector<const char*> names;  // in combo order
  std::vector<int> entryOf;        // the entry of each item; empty: the item's own index
  bool anyNotification = false;    // every notification of the combo shows its selection, not only CBN_SELCHANGE
};

// A combo whose selection index is the value of a key of the entry being edited.
struct sSetupCombo {
  int id = 0;
  const char* caption = nullptr;
  std::vector<const char*> items;
  sSetupValue value;
};
sSetupCombo OpacityTypeCombo(sSetupValue value);

// A definition file the dialog rewrites after every change, its whole text built by `text`.
struct sSetupFile {
  const char* name = "";
  std::function<std::string()> text;
};

class cSetupDialog;

struct sSetupLayout {
  // The template: its id, caption and size in dialog units (0: as the controls need), a group box around the
  // whole when `group` is given, then the combos, columns of labels and track bars under them (a row's section
  // opens a group box around it and the rows after it), and `extra`.
  int templateId = 0;
  const char* caption = "";
  int cx = 0, cy = 0;
  const char* group = nullptr;
  std::vector<platform::dialog::sControlTemplate> extra;

  sSetupEntries entries;
  std::vector<sSetupCombo> combos;
  std::vector<sSetupRow> rows;
  std::vector<sSetupFile> files;

  // Departures, each optional. beforeShow runs when an entry is shown, before the bars get their ranges and
  // positions (ranges and scales that depend on the entry); afterShow after them (controls enabled by entry).
  // moved runs after a bar's value was stored and its label set, before the files are written; changed after a
  // value combo's index was stored.
  std::function<void(cSetupDialog&)> beforeShow;
  std::function<void(cSetupDialog&)> afterShow;
  std::function<void(cSetupDialog&, int row)> moved;
  std::function<void(cSetupDialog&, int combo)> changed;
};

// One family's dialog: its layout, the entry being edited, the window and the control handles.
class cSetupDialog {
 public:
  cSetupDialog() = default;
  cSetupDialog(const cSetupDialog&) = delete;
  cSetupDialog& operator=(const cSetupDialog&) = delete;
  ~cSetupDialog();

  // In the family's Init: creates `variable` with 0 when it does not exist (a configured value stays) and, when
  // it is 1, registers the template in the module of "Global_WIN32_hInstance" and creates and shows the modeless
  // dialog with `proc`. A dialog still open is closed first, so one family never has two. False when none opened.
  bool Open(const char* variable, void* family, sSetupLayout layout, DLGPROC proc);
  // In the family's Done: destroys the dialog whenever one is open, whatever the switch says now.
  void Close();
  // The procedure's body: TRUE for WM_INITDIALOG, FALSE for every other message.
  INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Shows combo item `item` (its entry becomes the one edited): the ranges, positions, labels and selections.
  void Show(int item);
  // One bar's range without redraw, then its position; its label.
  void ShowRow(int row);
  void SetLabel(int row);
  void SetPosition(int row);
  // Every file of the layout rewritten; false when one could not be written whole (logged).
  bool WriteFiles();

  HWND Window() const { return window; }
  bool IsOpen() const { return window != nullptr; }
  void* Family() const { return family; }
  int Entry() const { return entry; }
  int Item() const { return item; }
  HWND Control(int id) const;
  sSetupLayout& Layout() { return layout; }
  const sSetupLayout& Layout() const { return layout; }

 private:
  void Fetch();
  void Scrolled(HWND bar);
  void Command(WORD id, WORD notification);

  sSetupLayout layout;
  void* family = nullptr;
  HWND window = nullptr;
  int entry = 0;
  int item = 0;
  std::vector<HWND> labels, bars, combos;  // by row, by value combo
  HWND entryCombo = nullptr;
};

// The bar position that shows `value`: value / scale (a count: the value) truncated, computed in single precision
// and clamped into [minPos, maxPos] before it becomes an integer, so a value beyond the range shows the bar at its
// nearest end and no value meets an undefined conversion.
int SetupPosition(float value, float scale, int minPos, int maxPos);
// The value of a bar position: position x scale in single precision (a count: the position).
float SetupValue(int position, float scale);
// The label text of a row for the value of `entry` (a count formatted from its integer).
std::string SetupLabel(const sSetupRow& row, int entry);
// The template a layout describes.
platform::dialog::sDialogTemplate SetupTemplate(const sSetupLayout& layout);

// ---- file text
// printf into the end of `out`, numbers in the "C" locale.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A texture name as a definition file holds it: between double quotes when it holds a character that would end a
// bare token (a blank, a comma, a semicolon, a brace), else bare; an empty name stays empty.
std::string SetupTextureName(const char* name);
// Writes `text` as the file `name` through the file manager (the kept copy of a read file goes with it). A file
// that cannot be opened or written whole is logged with its name and the system's reason; false then.
bool WriteSetupFile(const char* name, const std::string& text);
