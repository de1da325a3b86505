/*
 * Checks the graphics options dialog by calling its export directly, with scripted input and a
 * recording Direct3D backend whose adapters and modes the tests make up. Settings live in a
 * registry file in a temporary folder: Store seeds values, Show opens the dialog once and keeps
 * its opening state in `shown`, and Stored reads back what OK wrote. Adapters and stored values
 * have to be in place before Show, and both last until changed, so a later showing in the same
 * test starts from what the earlier one saved. The routines for card classes, format depths and
 * mode order are also called directly, and the fatal ends run in child processes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Graphics_Engine/Render.h"
#include "launcher/LauncherTemplates.h"
#include "launcher/Local.h"
#include "launcher/setmora/DisplaySettings.h"
#include "launcher/setmora/OptionsDialog.h"
#include "platform/d3d8/RecordingDevice.h"
#include "platform/dialog/ScriptedDialogs.h"
#include "tests/common/TestCommon.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature. The Clang test
// is nested because a compiler without __has_feature could not parse the call in the same
// condition.
#define RAVX_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAVX_LEAK_CHECK 1
#endif
#endif
#ifdef RAVX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using platform::dialog::cScriptedDialogs;
using V = std::vector<std::string>;

char Module;  // the launcher's module handle: the templates are registered under it

// The values Stored looks for. A value missing from this list would go unnoticed by the tests that
// compare the whole map.
constexpr const char* ValueNames[] = {"D3D_Adapter",  "D3D_Width",     "D3D_Height",   "D3D_BitDepth",
                                      "D3D_VSync",    "D3D_Trilinear", "D3D_CircleDVA"};

// D3DDISPLAYMODE holds the refresh rate before the format, so the last two arguments change
// places.
D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT format, UINT rate = 60) { return {w, h, rate, format}; }

// Everything not set here keeps the default recording adapter's value. A vendor and device of 0
// give card class 0, so by default picking the adapter presets no renderer box.
platform::sRecordingAdapter Adapter(const char* name, std::vector<D3DDISPLAYMODE> modes, DWORD vendor = 0,
                                    DWORD device = 0) {
  platform::sRecordingAdapter a = platform::DefaultRecordingAdapter();
  std::snprintf(a.identifier.Description, sizeof a.identifier.Description, "%s", name);
  a.identifier.VendorId = vendor;
  a.identifier.DeviceId = device;
  a.modes = std::move(modes);
  return a;
}

// 640x480, 800x600 and 1024x768 at 16 and 32 bits, each at two refresh rates.
std::vector<D3DDISPLAYMODE> StandardModes() {
  std::vector<D3DDISPLAYMODE> modes;
  // Gives 2 x 2 x 3 = 12 modes, of which the dialog should list three. 800x600 comes first so that
  // a list left in the adapter's order would show.
  for (UINT rate : {60u, 75u})
    for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
      for (auto [w, h] : {std::pair{800u, 600u}, {640u, 480u}, {1024u, 768u}}) modes.push_back(Mode(w, h, f, rate));
  return modes;
}

// What the dialog shows, read back through its controls.
struct sShown {
  std::string caption, adapterLabel, modesLabel, group;
  V adapters, modes;
  // -1 is also what the combo box reports when nothing is selected.
  int adapter = -1;
  std::string mode;  // the selected line
  bool trilinear = false, dynamicVB = false, vsync = false;
  RECT window{}, desktop{};
};

// CB_GETLBTEXT and LB_GETTEXT both take the index in wParam and the buffer in lParam, so one
// routine serves both lists. Neither message carries a buffer size, so the items must stay below
// 256 characters.
std::string ItemText(HWND dialog, int id, UINT getText, WPARAM index) {
  char text[256] = {};
  SendDlgItemMessage(dialog, id, getText, index, LPARAM(text));
  return text;
}

// Only reads, so a callback can call it again after an action to compare with the opening state.
sShown Shown(HWND d) {
  sShown s;
  char text[256] = {};
  GetWindowText(d, text, sizeof text);
  s.caption = text;
  GetDlgItemText(d, IDC_ADAPTERS_LABEL, text, sizeof text);
  s.adapterLabel = text;
  GetDlgItemText(d, IDC_MODES_LABEL, text, sizeof text);
  s.modesLabel = text;
  GetDlgItemText(d, IDC_RENDERER_GROUP, text, sizeof text);
  s.group = text;
  for (LRESULT i = 0; i < SendDlgItemMessage(d, IDC_ADAPTERS, CB_GETCOUNT, 0, 0); ++i)
    s.adapters.push_back(ItemText(d, IDC_ADAPTERS, CB_GETLBTEXT, WPARAM(i)));
  for (LRESULT i = 0; i < SendDlgItemMessage(d, IDC_MODES, LB_GETCOUNT, 0, 0); ++i)
    s.modes.push_back(ItemText(d, IDC_MODES, LB_GETTEXT, WPARAM(i)));
  s.adapter = int(SendDlgItemMessage(d, IDC_ADAPTERS, CB_GETCURSEL, 0, 0));
  const LRESULT line = SendDlgItemMessage(d, IDC_MODES, LB_GETCURSEL, 0, 0);
  // Without a selection LB_GETCURSEL gives a negative index, and `mode` stays empty.
  if (line >= 0) s.mode = ItemText(d, IDC_MODES, LB_GETTEXT, WPARAM(line));
  s.trilinear = IsDlgButtonChecked(d, IDC_TRILINEAR) == BST_CHECKED;
  s.dynamicVB = IsDlgButtonChecked(d, IDC_DYNAMIC_VB) == BST_CHECKED;
  s.vsync = IsDlgButtonChecked(d, IDC_VSYNC) == BST_CHECKED;
  GetWindowRect(d, &s.window);
  GetWindowRect(GetDesktopWindow(), &s.desktop);
  return s;
}

// Fixture that calls the export without an owner window. It fills only the texts that the tests
// compare.
class OptionsDialog : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetRecordingSetup();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    platform::SetRegistryFile(dir.File("registry.txt"));
    RegisterLauncherResources(&Module, dir.Path());
    texts.optionsdlgname = "Game options";
    texts.adapters = "Display adapters";
    texts.resolution = "Display modes";
    texts.renderesettings = "Renderer settings";
    texts.vsync = "Enable vsync";
  }
  void TearDown() override {
    platform::SetRegistryFile("");
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    // Puts back made-up adapters and a failing Direct3D, which would otherwise reach the tests
    // that follow.
    platform::ResetRecordingSetup();
    platform::dialog::ClearDialogTemplates();
  }

  // Replaces the whole list; an empty one stands for a machine without graphics hardware.
  void SetAdapters(std::vector<platform::sRecordingAdapter> adapters) {
    platform::RecordingSetup().adapters = std::move(adapters);
  }
  // Shows the dialog, reads what it shows, runs `act` and returns the export's result.
  // A backend of its own for each showing: a new dialog may get the handle of the one before.
  int Show(const std::function<void(HWND)>& act = {}) {
    cScriptedDialogs run;
    dialogs = &run;
    run.OnModal([&](HWND d) {
      // Taken before `act`, so `shown` never contains what the callback changed. Tests that need
      // the later state call Shown themselves.
      shown = Shown(d);
      if (act) act(d);
    });
    const int result = displaySetmoraDialog(&Module, nullptr, &texts);
    // Adds up over the test, as a test may show the dialog several times.
    modalRuns += run.modalRuns;
    dialogs = nullptr;
    return result;
  }
  // `act` must leave the dialog open, because OK is pressed after it.
  int ShowAndOk(const std::function<void(HWND)>& act = {}) {
    return Show([&](HWND d) {
      if (act) act(d);
      dialogs->Click(d, IDOK);
    });
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void Store(const char* name, DWORD value) {
    tRegistryKey key;
    ASSERT_TRUE(key.Open(DisplaySettingsKey));
    ASSERT_TRUE(key.SetValue(name, REG_DWORD, &value, sizeof value));
    ASSERT_TRUE(key.Close());
  }
  // The stored values, by name; missing ones are left out.
  std::map<std::string, DWORD> Stored() {
    std::map<std::string, DWORD> out;
    tRegistryKey key;
    key.Open(DisplaySettingsKey);
    for (const char* name : ValueNames) {
      DWORD type = 0, size = 0;
      // Values of another type or size count as missing. The bytes are put together lowest first:
      // 0x20 0x03 0 0 is 800.
      if (auto data = key.QueryValue(name, &type, &size); data && type == REG_DWORD && size == 4)
        out[name] = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
    }
    return out;
  }
  // A missing value makes at() throw, which fails the test.
  DWORD StoredValue(const char* name) { return Stored().at(name); }

  test::cTempDir dir;
  cScriptedDialogs* dialogs = nullptr;
  int modalRuns = 0;
  cLocal texts;
  sShown shown;
};

TEST_F(OptionsDialog, FirstCallCreatesTheKeyAndShowsTheDefaults) {
  SetAdapters({Adapter("Card A", StandardModes(), 0x10DE, 0x0100)});  // a class 4 card changes nothing on opening
  EXPECT_EQ(ShowAndOk(), IDOK);
  EXPECT_EQ(shown.caption, "Game options");
  EXPECT_EQ(shown.adapterLabel, "Display adapters");
  EXPECT_EQ(shown.modesLabel, "Display modes");
  EXPECT_EQ(shown.group, "Renderer settings");
  EXPECT_EQ(shown.adapters, V{"Card A"});
  EXPECT_EQ(shown.adapter, 0);
  EXPECT_EQ(shown.mode, "800x600x32bit") << "the game's own size, so OK without looking keeps it";
  EXPECT_TRUE(shown.vsync);
  EXPECT_FALSE(shown.trilinear);
  EXPECT_FALSE(shown.dynamicVB);
  // In the middle of the screen, where the launcher centres itself, not at the screen's corner.
  const int w = shown.window.right - shown.window.left, h = shown.window.bottom - shown.window.top;
  EXPECT_EQ(w, 243);  // 162 x 241 dialog units
  // 241 x 13 / 8 is 391.625, rounded to 392.
  EXPECT_EQ(h, 392);
  // One pixel of slack, since an odd remainder can be halved either way.
  EXPECT_NEAR(shown.window.left, (shown.desktop.right - w) / 2, 1);
  EXPECT_NEAR(shown.window.top, (shown.desktop.bottom - h) / 2, 1);
  // OK stores all seven, the untouched ones too.
  const std::map<std::string, DWORD> expected = {{"D3D_Adapter", 0}, {"D3D_Width", 800},   {"D3D_Height", 600},
                                                 {"D3D_BitDepth", 32}, {"D3D_VSync", 1}, {"D3D_Trilinear", 0},
                                                 {"D3D_CircleDVA", 0}};
  EXPECT_EQ(Stored(), expected);
  // Under the key as the game spells it, one line a value, and no bare key line before them.
  std::istringstream lines(test::ReadFile(dir.File("registry.txt")));
  int values = 0;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 matches only at the start of the line.
    EXPECT_EQ(line.rfind("SOFTWARE\\Morvane\\ravxgame\\", 0), 0u) << line;
    EXPECT_NE(line.find('='), std::string::npos) << line;
    values += line.find('=') != std::string::npos;
  }
  // Counts lines rather than names, so a value written twice would show up here although the map
  // above hides it.
  EXPECT_EQ(values, 7);
}

TEST_F(OptionsDialog, TheKeyExistsAfterTheFirstCallEvenWithoutOk) {
  SetAdapters({Adapter("Card A", StandardModes())});
  EXPECT_EQ(Show(), IDCANCEL);  // closed by the window system: nothing stored
  EXPECT_TRUE(Stored().empty());
  // A key without values still has a line in the file, although Stored finds nothing under it.
  EXPECT_NE(test::ReadFile(dir.File("registry.txt")).find("SOFTWARE\\Morvane\\ravxgame\\"), std::string::npos);
}

TEST_F(OptionsDialog, NullTextsReturnZeroWithoutADialog) {
  EXPECT_EQ(displaySetmoraDialog(&Module, nullptr, nullptr), 0);
  EXPECT_EQ(modalRuns, 0);
  // The key is created even though the call returns without a dialog.
  EXPECT_NE(test::ReadFile(dir.File("registry.txt")).find("ravxgame"), std::string::npos);
}

// The 16-bit modes, those too small either way, the A8 mode and the refused format must all
// disappear, and the sizes offered at two refresh rates appear once.
TEST_F(OptionsDialog, ListsEach32BitModeOfAtLeast640x480OnceByWidthThenHeight) {
  std::vector<D3DDISPLAYMODE> modes = StandardModes();
  // Text order would put 1280x1024 before 1280x720 and both before 640x480.
  modes.push_back(Mode(1280, 1024, D3DFMT_X8R8G8B8));
  modes.push_back(Mode(1280, 720, D3DFMT_X8R8G8B8));
  modes.push_back(Mode(320, 240, D3DFMT_X8R8G8B8));
  // Wide enough, but its height is below 480.
  modes.push_back(Mode(1280, 400, D3DFMT_X8R8G8B8));
  modes.push_back(Mode(1280, 1024, D3DFMT_A8));  // a format of neither depth: the game would refuse it
  modes.push_back(Mode(1600, 1200, D3DFMT_A8R8G8B8));  // refused by the device type check
  platform::sRecordingAdapter a = Adapter("Card A", modes);
  // A8 is allowed here so that only its missing bit depth can drop that mode. D3DFMT_A8R8G8B8 is
  // left out although it counts as 32 bits, so only the device check can drop the 1600x1200 mode.
  a.displayFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8};
  SetAdapters({a});
  ShowAndOk();
  EXPECT_EQ(shown.modes,
            (V{"640x480x32bit", "800x600x32bit", "1024x768x32bit", "1280x720x32bit", "1280x1024x32bit"}));
  EXPECT_EQ(shown.mode, "800x600x32bit");
}

// The cases run through the order of choice: the stored size when it is listed, then 800x600, then
// 640x480. A stored 16-bit mode has no line of its own and ends at the 32-bit 800x600.
TEST_F(OptionsDialog, StoredModesSelectTheirLineOrFallBackToTheDefaultSize) {
  const struct {
    DWORD w, h, bits;
    bool with800;  // the adapter offers 800x600
    const char* selected;
  } cases[] = {{1024, 768, 32, true, "1024x768x32bit"},
               {800, 600, 16, true, "800x600x32bit"},
               {1280, 1024, 32, true, "800x600x32bit"},
               {1280, 1024, 32, false, "640x480x32bit"}};
  for (const auto& c : cases) {
    std::vector<D3DDISPLAYMODE> modes = StandardModes();
    if (!c.with800) std::erase_if(modes, [](const D3DDISPLAYMODE& m) { return m.Width == 800; });
    SetAdapters({Adapter("Card A", modes)});
    // Overwrites what OK saved in the pass before.
    Store("D3D_Width", c.w);
    Store("D3D_Height", c.h);
    Store("D3D_BitDepth", c.bits);
    ShowAndOk();
    EXPECT_EQ(shown.mode, c.selected) << c.w;
    char stored[64];
    // OK writes the selected line back, so a stored 1280x1024 that is not offered becomes 800x600.
    std::snprintf(stored, sizeof stored, "%ux%ux%ubit", StoredValue("D3D_Width"), StoredValue("D3D_Height"),
                  StoredValue("D3D_BitDepth"));
    EXPECT_EQ(std::string(stored), c.selected);
  }
}

TEST_F(OptionsDialog, PickingAnAdapterListsItsModesAndStoresItsChoice) {
  SetAdapters({Adapter("Card A", StandardModes()),
               Adapter("Card B", {Mode(1280, 1024, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_X8R8G8B8)})});
  Store("D3D_Width", 1024);
  Store("D3D_Height", 768);
  sShown picked;
  ShowAndOk([&](HWND d) {
    dialogs->Choose(d, IDC_ADAPTERS, 1);
    // A second reading, because `shown` still describes Card A.
    picked = Shown(d);
  });
  EXPECT_EQ(shown.adapters, (V{"Card A", "Card B"}));
  EXPECT_EQ(shown.mode, "1024x768x32bit");
  EXPECT_EQ(picked.modes, (V{"640x480x32bit", "1280x1024x32bit"}));
  // Card B has neither the stored 1024x768 nor 800x600, so the choice falls to 640x480.
  EXPECT_EQ(picked.mode, "640x480x32bit");
  EXPECT_EQ(StoredValue("D3D_Adapter"), 1u);
  EXPECT_EQ(StoredValue("D3D_Width"), 640u);
  // A line picked by the player is the mode stored.
  ShowAndOk([&](HWND d) { dialogs->Choose(d, IDC_MODES, 1); });
  EXPECT_EQ(shown.adapter, 1);
  EXPECT_EQ(StoredValue("D3D_Width"), 1280u);
  EXPECT_EQ(StoredValue("D3D_Height"), 1024u);
}

TEST_F(OptionsDialog, AStoredAdapterThatExistsIsCurrentWhenTheDialogOpens) {
  SetAdapters({Adapter("Card A", StandardModes()),
               Adapter("Card B", {Mode(1280, 1024, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_X8R8G8B8)})});
  Store("D3D_Adapter", 1);
  Store("D3D_Width", 1280);
  Store("D3D_Height", 1024);
  ShowAndOk();
  EXPECT_EQ(shown.adapter, 1);
  EXPECT_EQ(shown.modes, (V{"640x480x32bit", "1280x1024x32bit"}));
  EXPECT_EQ(shown.mode, "1280x1024x32bit");
  EXPECT_EQ(StoredValue("D3D_Adapter"), 1u);
  EXPECT_EQ(StoredValue("D3D_Width"), 1280u);
  // With two adapters the valid numbers are 0 and 1. The dialog falls back to 0, and OK replaces
  // the stored 7.
  Store("D3D_Adapter", 7);  // no such adapter
  ShowAndOk();
  EXPECT_EQ(shown.adapter, 0);
  EXPECT_EQ(StoredValue("D3D_Adapter"), 0u);
}

// The device numbers sit on the edges of the classes. For vendor 0x10DE, 0x28 and 0x2E give class
// 3, while their neighbours 0x27 and 0x2F give 4, so the class does not simply rise with the
// number.
TEST_F(OptionsDialog, CardClassesPresetTheRendererBoxesWhenAnAdapterIsPicked) {
  const struct {
    DWORD vendor, device;
    int cardClass;
  } cases[] = {{0x12D2, 0x18, 1}, {0x12D2, 0x19, 1}, {0x12D2, 0x20, 0}, {0x10DE, 0x20, 2}, {0x10DE, 0x28, 3},
               {0x10DE, 0x2E, 3}, {0x10DE, 0x2F, 4}, {0x10DE, 0x27, 4}, {0x1002, 0x20, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(DetectCardClass(c.vendor, c.device), c.cardClass) << std::hex << c.vendor << " " << c.device;
    SetAdapters({Adapter("plain", StandardModes()), Adapter("card", StandardModes(), c.vendor, c.device)});
    sShown picked;
    ShowAndOk([&](HWND d) {
      // The boxes are cleared first, since the OK of an earlier pass may have stored them checked.
      // A box checked afterwards comes from picking the adapter.
      dialogs->Check(d, IDC_TRILINEAR, false);
      dialogs->Check(d, IDC_DYNAMIC_VB, false);
      // From the second pass on, the dialog opens with this adapter already current, so picking
      // the same line again must preset the boxes too.
      dialogs->Choose(d, IDC_ADAPTERS, 1);
      picked = Shown(d);
    });
    EXPECT_EQ(picked.trilinear, c.cardClass == 4) << c.cardClass;
    // Class 0 presets nothing, classes 1 to 3 check only this box, and class 4 checks trilinear as
    // well.
    EXPECT_EQ(picked.dynamicVB, c.cardClass != 0) << c.cardClass;
  }
}

TEST_F(OptionsDialog, SwitchesAreStoredAsChecked) {
  SetAdapters({Adapter("Card A", StandardModes())});
  ShowAndOk([&](HWND d) {
    dialogs->Check(d, IDC_TRILINEAR, true);
    dialogs->Check(d, IDC_VSYNC, false);
  });
  EXPECT_EQ(StoredValue("D3D_Trilinear"), 1u);
  EXPECT_EQ(StoredValue("D3D_VSync"), 0u);
  // `shown` now holds the state loaded from the first OK, taken before this callback unchecks the
  // box.
  ShowAndOk([&](HWND d) { dialogs->Check(d, IDC_TRILINEAR, false); });
  EXPECT_TRUE(shown.trilinear);
  EXPECT_FALSE(shown.vsync);
  EXPECT_EQ(StoredValue("D3D_Trilinear"), 0u);
}

// No line is selected in these cases, so OK has no mode to take and must not store an empty size.
TEST_F(OptionsDialog, OkWithoutAValidModeKeepsTheStoredSize) {
  const struct {
    std::vector<D3DDISPLAYMODE> modes;
    bool stored;
    DWORD w, h, bits;
  } cases[] = {{{}, false, 800, 600, 32},
               {{Mode(320, 240, D3DFMT_X8R8G8B8)}, true, 800, 600, 32},
               {{Mode(1280, 1024, D3DFMT_X8R8G8B8)}, true, 800, 600, 32}};  // neither the stored nor the 640 line
  for (const auto& c : cases) {
    // The registry file lasts through the loop, so the case with nothing stored has to come first.
    // It expects the defaults.
    if (c.stored) {
      Store("D3D_Width", 800);
      Store("D3D_Height", 600);
      Store("D3D_BitDepth", 32);
    }
    SetAdapters({Adapter("Card A", c.modes)});
    EXPECT_EQ(ShowAndOk(), IDOK);
    EXPECT_EQ(shown.mode, "");
    EXPECT_EQ(StoredValue("D3D_Width"), c.w);
    EXPECT_EQ(StoredValue("D3D_Height"), c.h);
    EXPECT_EQ(StoredValue("D3D_BitDepth"), c.bits);
  }
}

TEST_F(OptionsDialog, EscapeDoesNothingAndEnterPressesOk) {
  SetAdapters({Adapter("Card A", StandardModes())});
  bool openAfterEscape = false;
  EXPECT_EQ(Show([&](HWND d) {
              dialogs->Escape(d);
              // The lookup is tested for null first, as Escape might have closed the dialog.
              openAfterEscape = platform::dialog::DialogOf(d) && !platform::dialog::DialogOf(d)->ended;
              dialogs->Enter(d);
            }),
            IDOK);
  EXPECT_TRUE(openAfterEscape);
  // All seven values show that Enter took the OK path and not merely closed the dialog.
  EXPECT_EQ(Stored().size(), 7u);
}

TEST_F(OptionsDialog, MissingAndShortValuesReadTheirDefaults) {
  SetAdapters({Adapter("Card A", StandardModes())});
  // Writes zeros first, so that there is a D3D_Trilinear to delete below and a D3D_VSync whose 0
  // differs from its default of 1.
  for (const char* name : {"D3D_Width", "D3D_Height", "D3D_Trilinear", "D3D_VSync"}) Store(name, 0);
  Store("D3D_Width", 1024);
  Store("D3D_Height", 768);
  Store("D3D_Trilinear", 1);
  {
    tRegistryKey key;
    ASSERT_TRUE(key.Open(DisplaySettingsKey));
    ASSERT_EQ(RegDeleteValue(key.key, "D3D_Trilinear"), ERROR_SUCCESS);  // deleted by hand: default 0
    ASSERT_TRUE(key.SetValue("D3D_VSync", REG_SZ, "0", 2));                // shorter than four bytes: default 1
    ASSERT_TRUE(key.SetValue("D3D_CircleDVA", REG_SZ, "abc", 4));          // four bytes or more: read as they are
  }
  ShowAndOk();
  EXPECT_EQ(shown.mode, "1024x768x32bit");
  EXPECT_FALSE(shown.trilinear);
  EXPECT_TRUE(shown.vsync);
  // The bytes of "abc" and its terminator read as 0x00636261, which is not zero, so the box is
  // checked.
  EXPECT_TRUE(shown.dynamicVB);
}

TEST_F(OptionsDialog, AnUnwritableSettingsFileIsReported) {
  SetAdapters({Adapter("Card A", StandardModes())});
  const std::string blocked = dir.File("blocked");
  std::filesystem::create_directory(blocked);  // a folder where the file should be: not writable, even for root
  platform::SetRegistryFile(blocked);
  tRegistryKey key;
  EXPECT_FALSE(key.SetValue("D3D_Width", REG_DWORD, "\1\0\0\0", 4));  // not open
  // Capturing starts after the refused SetValue, so the text holds only what the dialog run
  // writes.
  testing::internal::CaptureStderr();
  // The dialog still returns IDOK when saving fails; the failure shows only on standard error.
  EXPECT_EQ(ShowAndOk(), IDOK);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("setmora: the display settings could not be saved to " + blocked + "\n"), std::string::npos)
      << err;
}

// Reads the settings back through the renderer's own routine, so both sides must agree on the key,
// the names and the value type.
TEST_F(OptionsDialog, TheRendererReadsWhatOkStored) {
  SetAdapters({Adapter("Card A", StandardModes())});
  ShowAndOk([&](HWND d) {
    dialogs->Choose(d, IDC_MODES, 1);  // 800x600x32bit
    dialogs->Check(d, IDC_TRILINEAR, true);
    dialogs->Check(d, IDC_VSYNC, false);
  });
  const std::map<std::string, DWORD> expected = {{"D3D_Adapter", 0}, {"D3D_Width", 800}, {"D3D_Height", 600},
                                                 {"D3D_BitDepth", 32}, {"D3D_VSync", 0}, {"D3D_Trilinear", 1}};
  for (const auto& [name, value] : expected) {
    // A number none of the values uses, so a read that leaves it untouched is noticed.
    DWORD read = 12345;
    EXPECT_TRUE(cRender::ReadRegistryValue(name.c_str(), &read)) << name;
    EXPECT_EQ(read, value) << name;
  }
}

TEST(OptionsDialogRoutines, FormatsAndModeOrder) {
  // D3DFMT_R8G8B8 counts as 32 although its pixels have 24 bits. 0 marks a format the dialog does
  // not list.
  const struct {
    D3DFORMAT format;
    int bits;
  } formats[] = {{D3DFMT_R8G8B8, 32},   {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32}, {D3DFMT_R5G6B5, 16},
                 {D3DFMT_X1R5G5B5, 16}, {D3DFMT_A4R4G4B4, 16}, {D3DFMT_A8, 0},        {D3DFMT_UNKNOWN, 0}};
  for (const auto& f : formats) EXPECT_EQ(FormatBitDepth(f.format), f.bits) << f.format;
  // Depth decides before size: the 16-bit 1600x1200 sorts ahead of the 32-bit 640x480. Then comes
  // width, so 640x480 precedes 800x400, and height last.
  EXPECT_LT(CompareModes(Mode(1600, 1200, D3DFMT_R5G6B5), Mode(640, 480, D3DFMT_X8R8G8B8)), 0);
  EXPECT_LT(CompareModes(Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 400, D3DFMT_X8R8G8B8)), 0);
  EXPECT_GT(CompareModes(Mode(800, 600, D3DFMT_X8R8G8B8), Mode(800, 480, D3DFMT_A8R8G8B8)), 0);
  // The refresh rate and the exact 32-bit format do not count, so these two modes are equal.
  EXPECT_EQ(CompareModes(Mode(800, 600, D3DFMT_X8R8G8B8, 60), Mode(800, 600, D3DFMT_A8R8G8B8, 75)), 0);
}

// The fatal ends leave the whole process with 255, after their box (written to standard error here).
class OptionsDialogDeath : public OptionsDialog {
 protected:
  // Meant for the child process of a death test: the hook stays in place and the process is
  // expected to end inside Show.
  void ShowInChild() {
#ifdef RAVX_LEAK_CHECK
    // A leak report at exit would also replace the expected 255 with the checker's own exit code.
    __lsan_disable();  // the fatal end leaves the open dialog's windows to the end of the process
#endif
    // Death tests match their pattern against the child's standard error, so the box is printed
    // there.
    platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string& caption, UINT type) {
      std::fprintf(stderr, "box: %s | %s | %u\n", caption.c_str(), text.c_str(), type);
      return IDOK;
    });
    Show();
  }
};

TEST_F(OptionsDialogDeath, NoDirect3DOrNoAdapterEndsTheProcessWith255) {
  // In this style the child starts the test program anew and runs this test up to its own
  // EXPECT_EXIT, so the setup lines before it take effect in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::RecordingSetup().direct3DFails = true;
  // The pattern is a regular expression, so the separators are escaped. The last number is the box
  // type as the hook prints it.
  EXPECT_EXIT(ShowInChild(), testing::ExitedWithCode(255), "box: FATAL ERROR \\| Unable to start up DirectX8 \\| 48");
  // Direct3D has to start again, or the second case would end at the first error instead of at the
  // empty adapter list.
  platform::RecordingSetup().direct3DFails = false;
  SetAdapters({});
  EXPECT_EXIT(ShowInChild(), testing::ExitedWithCode(255), "box: FATAL ERROR \\| Graphics hardware not found\\. \\| 48");
}

}  // namespace
