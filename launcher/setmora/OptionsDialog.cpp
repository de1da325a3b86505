/*
 * Runs the options dialog: it offers the display adapters and their 32-bit modes as Direct3D 8
 * reports them, and stores the choice in the registry. Initialising creates Direct3D, fills the
 * adapter list, then the mode list, and last applies the stored settings; each step needs the
 * results of those before it. The state is shared through Options. Lines of the mode list carry
 * indices into its mode array, so list and array are always rebuilt together. OK saves before it
 * releases, because saving reads that array.
 */
#include "launcher/setmora/OptionsDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "launcher/Local.h"
#include "launcher/setmora/DisplaySettings.h"

namespace {

constexpr int NoMode = -1;
constexpr UINT MinWidth = 640, MinHeight = 480;
constexpr size_t LineSize = 1024;
constexpr const char* ModeFormat = "%dx%dx%dbit";
constexpr const char* FatalCaption = "FATAL ERROR";

// Module-wide: one dialog at a time.
struct sOptions {
  cLocal* texts = nullptr;
  IDirect3D8* d3d = nullptr;
  int adapter = 0;
  int mode = NoMode;  // index into `modes`
  // Owned here: FillModeList replaces the array and ReleaseDirect3D frees it. `modeCount` is the
  // number of usable entries, which can be less than the number allocated.
  D3DDISPLAYMODE* modes = nullptr;
  int modeCount = 0;
  sDisplaySettings stored;  // as read when the dialog opened
};
sOptions Options;

// The library's one key, closed when the library unloads.
tRegistryKey RegistryKey;

// Both ends of the device range are included.
struct sCardClass {
  DWORD vendor, deviceLow, deviceHigh;
  int cardClass;
};
// The first row that matches decides.
constexpr sCardClass CardClasses[] = {
    {0x12D2, 0x18, 0x19, 1}, {0x12D2, 0, 0xFFFFFFFF, 0}, {0x10DE, 0x20, 0x20, 2},
    {0x10DE, 0x28, 0x2E, 3}, {0x10DE, 0, 0xFFFFFFFF, 4},
};

struct sControlText {
  int id;
  tString cLocal::*text;
};
constexpr sControlText ControlTexts[] = {
    {IDC_RENDERER_GROUP, &cLocal::renderesettings}, {IDC_TRILINEAR, &cLocal::trilinear},
    {IDC_DYNAMIC_VB, &cLocal::dynamicva},           {IDC_VSYNC, &cLocal::vsync},
    {IDC_MODES_LABEL, &cLocal::resolution},         {IDC_ADAPTERS_LABEL, &cLocal::adapters},
};

const char* TextOf(const tString& s) { return s.GetText() ? s.GetText() : ""; }

[[noreturn]] void Fatal(const char* text) {
  MessageBox(nullptr, text, FatalCaption, MB_ICONWARNING);
  std::exit(-1);  // 255: the launcher ends on a failure, never reporting success
}

// The one place that forms a mode's text, such as "800x600x32bit". LoadSettings finds a stored
// mode by comparing this text with the lines, so both sides must use it. Three ints of at most 11
// characters and the 5 fixed ones fit in 64.
void ModeText(DWORD width, DWORD height, DWORD bits, char (&out)[64]) {
  std::snprintf(out, sizeof out, ModeFormat, int(width), int(height), int(bits));
}

void InitDirect3D() {
  delete[] Options.modes;
  Options.modes = nullptr;
  Options.modeCount = 0;
  Options.d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!Options.d3d) Fatal("Unable to start up DirectX8");
  if (Options.d3d->GetAdapterCount() == 0) Fatal("Graphics hardware not found.");
  Options.adapter = 0;
}

void FillAdapterList(HWND dialog) {
  const UINT count = Options.d3d->GetAdapterCount();
  for (UINT a = 0; a < count; ++a) {
    D3DADAPTER_IDENTIFIER8 id{};
    Options.d3d->GetAdapterIdentifier(a, 0, &id);
    id.Description[sizeof id.Description - 1] = '\0';
    // Each adapter gets a line, even one without a description, so that the line number is the
    // adapter number. The selection handler and CB_SETCURSEL depend on that.
    SendDlgItemMessage(dialog, IDC_ADAPTERS, CB_ADDSTRING, 0, LPARAM(id.Description));
  }
  SendDlgItemMessage(dialog, IDC_ADAPTERS, CB_SETCURSEL, WPARAM(Options.adapter), 0);
}

bool ValidMode(LRESULT mode) { return mode >= 0 && mode < Options.modeCount; }

// The mode index behind a list line. For a line that does not exist the list box answers LB_ERR,
// -1, which ValidMode rejects, so the result is NoMode.
int ItemMode(HWND dialog, LRESULT line) {
  const LRESULT data = SendDlgItemMessage(dialog, IDC_MODES, LB_GETITEMDATA, WPARAM(line), 0);
  return ValidMode(data) ? int(data) : NoMode;
}

// Rebuilds the mode array and list for the current adapter and picks a starting mode. It also
// ticks boxes to suit the card, but never clears one. When the dialog opens, LoadSettings then
// sets the same boxes from the stored values, so these ticks last only after the player changes
// the adapter.
void FillModeList(HWND dialog) {
  Options.mode = 0;
  SendDlgItemMessage(dialog, IDC_MODES, LB_RESETCONTENT, 0, 0);
  D3DADAPTER_IDENTIFIER8 id{};
  Options.d3d->GetAdapterIdentifier(UINT(Options.adapter), 0, &id);
  const int cardClass = DetectCardClass(id.VendorId, id.DeviceId);
  if (cardClass != 0) CheckDlgButton(dialog, IDC_DYNAMIC_VB, BST_CHECKED);
  if (cardClass == 4) CheckDlgButton(dialog, IDC_TRILINEAR, BST_CHECKED);

  delete[] Options.modes;
  Options.modeCount = 0;
  const UINT count = Options.d3d->GetAdapterModeCount(UINT(Options.adapter));
  Options.modes = new (std::nothrow) D3DDISPLAYMODE[count ? count : 1];
  if (!Options.modes) Fatal("Not enought free memory.");
  int kept = 0;
  for (UINT m = 0; m < count; ++m) {
    // Modes are read into the next free slot. One that fails a test does not advance `kept` and is
    // overwritten by the next, which leaves the accepted modes without gaps.
    D3DDISPLAYMODE& mode = Options.modes[kept];
    if (Options.d3d->EnumAdapterModes(UINT(Options.adapter), m, &mode) != D3D_OK) continue;
    if (Options.d3d->CheckDeviceType(UINT(Options.adapter), D3DDEVTYPE_HAL, mode.Format, mode.Format, FALSE) == D3D_OK)
      ++kept;
  }
  // Set before any line is looked up, because ItemMode checks indices against it.
  Options.modeCount = kept;
  D3DDISPLAYMODE* const modes = Options.modes;
  // The list box does not sort, so this order is the one the player sees.
  std::sort(modes, modes + kept, [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return CompareModes(a, b) < 0; });
  // Refresh rates make no lines of their own.
  for (int i = 0; i < kept; ++i)
    for (int j = i + 1; j < kept; ++j)
      if (modes[i].Width == modes[j].Width && modes[i].Height == modes[j].Height &&
          FormatBitDepth(modes[i].Format) == FormatBitDepth(modes[j].Format))
        modes[j].Width = 0;

  Options.mode = NoMode;
  // Duplicates had their width set to 0 above and drop out here by the minimum width. Of 1024x768
  // at 60 and at 85 Hz in the same format, one line remains.
  for (int i = 0; i < kept; ++i) {
    const int bits = FormatBitDepth(modes[i].Format);
    // 16-bit modes are not offered; nor are formats of neither depth, which the game would refuse.
    if (modes[i].Width < MinWidth || modes[i].Height < MinHeight || bits != 32) continue;
    char line[64];
    ModeText(modes[i].Width, modes[i].Height, DWORD(bits), line);
    const LRESULT at = SendDlgItemMessage(dialog, IDC_MODES, LB_ADDSTRING, 0, LPARAM(line));
    if (at < 0) continue;
    // Line and array index differ, as skipped modes have no line. With ten 16-bit modes sorted in
    // front, the first line carries index 10.
    SendDlgItemMessage(dialog, IDC_MODES, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    // The game's default size is preferred, then the smallest offered.
    const bool isDefault = modes[i].Width == DefaultWidth && modes[i].Height == DefaultHeight;
    // 640x480 sorts before 800x600, so it is taken first and then replaced if the default size
    // turns up.
    const bool isSmallest = modes[i].Width == MinWidth && modes[i].Height == MinHeight;
    if (isDefault || (isSmallest && Options.mode == NoMode)) Options.mode = i;
  }
  if (Options.mode != NoMode) {
    const LRESULT lines = SendDlgItemMessage(dialog, IDC_MODES, LB_GETCOUNT, 0, 0);
    for (LRESULT line = 0; line < lines; ++line)
      if (ItemMode(dialog, line) == Options.mode) SendDlgItemMessage(dialog, IDC_MODES, LB_SETCURSEL, WPARAM(line), 0);
  } else {
    SendDlgItemMessage(dialog, IDC_MODES, LB_SETCURSEL, 0, 0);
    Options.mode = ItemMode(dialog, 0);  // none for an empty list
  }
}

// Returns the first line whose text matches, ignoring case, or -1.
int FindListItem(const char* text, HWND list) {
  if (!text) return -1;
  const LRESULT lines = SendMessage(list, LB_GETCOUNT, 0, 0);
  const tString wanted(text);
  for (LRESULT line = 0; line < lines; ++line) {
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, WPARAM(line), 0);
    // LB_GETTEXT is not told the buffer's size, so the length is checked beforehand. With the
    // closing zero, 1023 characters are the most that fit; longer lines are skipped.
    if (length < 0 || size_t(length) >= LineSize) continue;
    char buffer[LineSize] = {};
    SendMessage(list, LB_GETTEXT, WPARAM(line), LPARAM(buffer));
    if (wanted.EqualsNoCase(buffer)) return int(line);
  }
  return -1;
}

// Lays the stored settings over the freshly filled dialog. It must run after FillAdapterList and
// FillModeList, since it selects among their lines.
void LoadSettings(HWND dialog) {
  Options.stored = ReadDisplaySettings(RegistryKey);
  const sDisplaySettings& s = Options.stored;
  // A stored adapter that exists becomes the current one, with its modes listed, so that OK keeps it.
  if (s.adapter < Options.d3d->GetAdapterCount() && int(s.adapter) != Options.adapter) {
    Options.adapter = int(s.adapter);
    SendDlgItemMessage(dialog, IDC_ADAPTERS, CB_SETCURSEL, WPARAM(Options.adapter), 0);
    FillModeList(dialog);
  }
  char text[64];
  ModeText(s.width, s.height, s.bitDepth, text);
  const HWND list = GetDlgItem(dialog, IDC_MODES);
  // A stored 16-bit mode has no line to find and goes straight to the fallbacks: 1024x768x16
  // becomes 800x600x32 if that is listed.
  int line = s.bitDepth != 16 ? FindListItem(text, list) : -1;
  // A stored mode the adapter lacks falls back to the game's default size, then to the smallest.
  for (const auto& [width, height] : {std::pair<DWORD, DWORD>{DefaultWidth, DefaultHeight}, {MinWidth, MinHeight}}) {
    if (line >= 0) break;
    ModeText(width, height, 32, text);
    line = FindListItem(text, list);
  }
  // With no match at all, -1 removes the selection that FillModeList made, and the mode becomes
  // NoMode. SaveSettings then keeps the stored size.
  SendMessage(list, LB_SETCURSEL, WPARAM(line), 0);
  Options.mode = line >= 0 ? ItemMode(dialog, line) : NoMode;
  CheckDlgButton(dialog, IDC_VSYNC, s.vsync ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TRILINEAR, s.trilinear ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_DYNAMIC_VB, s.circleDVA ? BST_CHECKED : BST_UNCHECKED);
}

// Writes the dialog's state, starting from the values read at opening. A failed write is reported
// on stderr alone, and the dialog closes all the same.
void SaveSettings(HWND dialog) {
  sDisplaySettings s = Options.stored;  // without a valid mode the size read at the start stays
  s.adapter = DWORD(Options.adapter);
  if (ValidMode(Options.mode)) {
    const D3DDISPLAYMODE& mode = Options.modes[Options.mode];
    s.width = mode.Width;
    s.height = mode.Height;
    s.bitDepth = DWORD(FormatBitDepth(mode.Format));
  }
  // The comparison stores exactly 1 or 0.
  s.vsync = IsDlgButtonChecked(dialog, IDC_VSYNC) == BST_CHECKED;
  s.trilinear = IsDlgButtonChecked(dialog, IDC_TRILINEAR) == BST_CHECKED;
  s.circleDVA = IsDlgButtonChecked(dialog, IDC_DYNAMIC_VB) == BST_CHECKED;
  if (!WriteDisplaySettings(RegistryKey, s))
    std::fprintf(stderr, "setmora: the display settings could not be saved to %s\n", platform::RegistryFile().c_str());
}

// Runs twice when the dialog ends by OK, there and again in displaySetmoraDialog. The pointers set
// to null make the second run harmless.
void ReleaseDirect3D() {
  delete[] Options.modes;
  Options.modes = nullptr;
  Options.modeCount = 0;
  Options.mode = NoMode;
  if (Options.d3d) Options.d3d->Release();
  Options.d3d = nullptr;
}

}  // namespace

// Device 0x2A of vendor 0x10DE misses the row for 0x20, falls within 0x28 to 0x2E and gives 3;
// device 0x100 reaches that vendor's last row and gives 4. The catch-all rows must therefore stay
// behind the narrow ones. Other vendors give 0.
int DetectCardClass(DWORD vendorId, DWORD deviceId) {
  for (const sCardClass& c : CardClasses)
    if (vendorId == c.vendor && deviceId >= c.deviceLow && deviceId <= c.deviceHigh) return c.cardClass;
  return 0;
}

// Relies on the numeric order of the D3DFORMAT values: the 24- and 32-bit colour formats lie next
// to each other, followed by the 16-bit ones. R8G8B8 counts as 32 too.
int FormatBitDepth(D3DFORMAT format) {
  if (format >= D3DFMT_R8G8B8 && format <= D3DFMT_X8R8G8B8) return 32;
  if (format >= D3DFMT_R5G6B5 && format <= D3DFMT_A4R4G4B4) return 16;
  return 0;
}

// Depth decides first, then width, then height, so 1600x1200x16 comes before 640x480x32. Modes
// that differ in refresh rate alone compare equal.
int CompareModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  const int bitsA = FormatBitDepth(a.Format), bitsB = FormatBitDepth(b.Format);
  if (bitsA != bitsB) return bitsA < bitsB ? -1 : 1;
  if (a.Width != b.Width) return a.Width < b.Width ? -1 : 1;
  if (a.Height != b.Height) return a.Height < b.Height ? -1 : 1;
  return 0;
}

INT_PTR OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetWindowText(dialog, TextOf(Options.texts->optionsdlgname));
    for (const sControlText& c : ControlTexts) SetDlgItemText(dialog, c.id, TextOf(Options.texts->*c.text));
    InitDirect3D();
    FillAdapterList(dialog);
    FillModeList(dialog);
    LoadSettings(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_ADAPTERS && code == CBN_SELCHANGE) {
    const LRESULT chosen = SendDlgItemMessage(dialog, IDC_ADAPTERS, CB_GETCURSEL, 0, 0);
    // Without a selection the answer is negative and the adapter stays as it was. The refill is
    // needed because the modes belong to one adapter; it also resets the chosen mode.
    if (chosen >= 0) Options.adapter = int(chosen);
    FillModeList(dialog);
    return TRUE;
  }
  if (id == IDC_MODES && code == LBN_SELCHANGE) {
    Options.mode = ItemMode(dialog, SendDlgItemMessage(dialog, IDC_MODES, LB_GETCURSEL, 0, 0));
    return TRUE;
  }
  if (id == IDOK) {
    SaveSettings(dialog);
    ReleaseDirect3D();
    EndDialog(dialog, INT_PTR(wParam));
    return TRUE;
  }
  return FALSE;  // Escape included: only OK closes the dialog
}

// Entry point that the launcher looks up by name. `launcher` must be the handle under which the
// options template was registered. The dialog's initialisation reads the texts, so null ends the
// call with 0 before it opens.
int displaySetmoraDialog(HMODULE launcher, HWND parent, cLocal* texts) {
  Options.texts = texts;
  RegistryKey.Open(DisplaySettingsKey);  // the key exists from the first call on
  RegistryKey.Close();
  if (!texts) return 0;
  const INT_PTR result = DialogBoxParam(launcher, MAKEINTRESOURCE(IDD_OPTIONS), parent, OptionsDialogProc, 0);
  ReleaseDirect3D();  // a run the window system closed did not pass through OK
  return int(result);
}
