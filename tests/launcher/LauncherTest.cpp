/*
 * Drives the launcher's entry points in-process against a temporary folder and checks its dialog,
 * the error boxes, the game it starts and the settings it leaves. A test first copies the files it
 * wants into the folder, then calls Run, which installs a scripted dialog backend and hands the
 * open dialog to the test's callback. The callback acts through `dialogs`, which is set only while
 * Run is active, and its findings are checked once Run has returned. Play starts a separate
 * process, so its outcome comes back through a file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "launcher/Launcher.h"
#include "launcher/LauncherTemplates.h"
#include "launcher/setmora/OptionsDialog.h"
#include "platform/d3d8/RecordingDevice.h"
#include "platform/dialog/DialogModel.h"
#include "platform/dialog/ScriptedDialogs.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "tests/common/TestCommon.h"

namespace {

namespace fs = std::filesystem;
using platform::dialog::cScriptedDialogs;
using platform::dialog::DialogOf;

// Only the address counts: SetUp registers the templates under it, and LauncherMain must get the
// same one to find them.
char Module;  // the launcher's module handle

// The zeroed buffer makes a window without text give "". Longer texts are cut to 255 characters.
std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

// The launcher in a folder of its own: the options library and a stub game beside it, "lang.txt" in the current
// folder (the same one), display settings in the folder too.
class Launcher : public testing::Test {
 protected:
  // The folder member already exists here, as fixture members are constructed before SetUp. These
  // platform settings outlive the test object, hence the counterpart in TearDown.
  void SetUp() override {
    platform::SetProgramFolder(dir.Path());
    platform::SetRegistryFile(dir.File("registry.txt"));
    platform::ResetRecordingSetup();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    RegisterLauncherResources(&Module, dir.Path());
  }
  // Runs before the members are destroyed, so the platform lets go of the folder's paths while the
  // folder still exists.
  void TearDown() override {
    platform::SetProgramFolder("");
    platform::SetRegistryFile("");
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    platform::dialog::ClearDialogTemplates();
  }
  // copy_file throws when the target exists, so each of these helpers can run once per test.
  void AddOptionsLibrary() { fs::copy_file(std::string(RAVX_RUN_FOLDER) + "/setmora.so", dir.File("setmora.so")); }
  void AddTexts() { fs::copy_file(std::string(RAVX_SOURCE_DIR) + "/data/lang.txt", dir.File("lang.txt")); }
  // A stand-in for the game that writes its working folder and its arguments, one a line.
  void AddGame(bool executable = true) {
    // The record is written under a temporary name and then renamed, so GameRecord never reads
    // half of it. Both names are relative: the record turns up in the test's folder only if the
    // game was started there. Without arguments it holds the folder and "0", a line each.
    test::WriteFile(dir.File("Ravx"), "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$#\" \"$@\" > ravx-ran.tmp\nmv ravx-ran.tmp ravx-ran.txt\n");
    if (executable) fs::permissions(dir.File("Ravx"), fs::perms::owner_exec, fs::perm_options::add);
  }
  // The game may still be running when the launcher has returned, so this polls every 10 ms for up
  // to 20 seconds.
  std::string GameRecord() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir.File("ravx-ran.txt")) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return test::ReadFile(dir.File("ravx-ran.txt"));
  }
  // Runs the launcher as the program does; `act` acts in its dialog.
  int Run(const std::function<void(HWND)>& act) {
    cScriptedDialogs run;
    dialogs = &run;
    // The end state is read inside the callback, while the dialog can still be looked up. A dialog
    // still open leaves `result` at 0, so a result of 1 also shows that it ended.
    run.OnModal([&](HWND d) {
      act(d);
      ended = DialogOf(d) && DialogOf(d)->ended;
      result = ended ? int(DialogOf(d)->result) : 0;
    });
    // The command line must not reach the game: the Play tests expect an argument count of 0.
    const int code = LauncherMain(&Module, nullptr, "-ignored", SW_SHOWNORMAL);
    modalRuns = run.modalRuns;
    dialogs = nullptr;
    return code;
  }
  // Presses Settings with `act` acting in the options dialog; a backend of its own, as a new dialog may get the
  // handle of the one before.
  void Settings(HWND launcher, const std::function<void(HWND)>& act) {
    cScriptedDialogs inner;
    inner.OnModal([&](HWND d) {
      ++optionsShown;
      optionsCaption = WindowText(d);
      // Read while the options dialog is open, since the launcher is enabled again once it closes.
      ownerDisabled = !IsWindowEnabled(launcher);
      act(d);
    });
    // The options dialog runs inside this click, so `inner` has to live until the click returns.
    inner.Click(launcher, IDC_SETTINGS);
  }

  test::cTempDir dir;
  test::cBoxRecorder boxes;
  // Points at Run's local backend, so it is null outside Run.
  cScriptedDialogs* dialogs = nullptr;
  bool ended = false, ownerDisabled = false;
  // Each Run overwrites `result` and `modalRuns`, while `optionsShown` adds up over the test.
  int result = 0, modalRuns = 0, optionsShown = 0;
  std::string optionsCaption;
};

TEST_F(Launcher, WithoutTheOptionsLibraryShowsTheLoadErrorAndNoDialog) {
  AddTexts();
  EXPECT_EQ(Run([](HWND) {}), 1);
  EXPECT_EQ(modalRuns, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The graphics options library (setmora) could not be loaded.");
  EXPECT_EQ(boxes.boxes[0].caption, "Ravonix 3 - Duskreach launcher");
  EXPECT_EQ(boxes.boxes[0].type, MB_ICONERROR);
}

// The library loads here but lacks the function looked up in it. RunLauncher reports false, yet
// the exit code is 1, the same as after a normal run.
TEST_F(Launcher, ALibraryWithoutTheExportEndsSilently) {
  AddTexts();
  fs::copy_file(std::string(RAVX_TEST_NO_EXPORT), dir.File("setmora.so"));
  cLocal texts;
  EXPECT_FALSE(RunLauncher(GetDesktopWindow(), &Module, &texts));
  EXPECT_EQ(Run([](HWND) {}), 1);
  EXPECT_EQ(modalRuns, 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Launcher, SetsItsTextsFontAndIconAndCentresItself) {
  AddTexts();
  AddOptionsLibrary();
  RECT window{}, desktop{};
  std::vector<std::string> buttons;
  HFONT buttonFont[3] = {}, dialogFont = nullptr;
  HICON small = nullptr, big = nullptr;
  sWin32Font font;  // read while the launcher holds it
  Run([&](HWND d) {
    GetWindowRect(d, &window);
    GetWindowRect(GetDesktopWindow(), &desktop);
    int i = 0;
    for (int id : {IDC_SETTINGS, IDC_PLAY, IDC_EXIT}) {
      buttons.push_back(WindowText(GetDlgItem(d, id)));
      buttonFont[i++] = reinterpret_cast<HFONT>(SendDlgItemMessage(d, id, WM_GETFONT, 0, 0));
    }
    dialogFont = reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0));
    // Copies the font's contents, not the handle, for the checks after Run.
    if (buttonFont[0]) font = *buttonFont[0];
    small = DialogOf(d)->smallIcon;
    big = DialogOf(d)->bigIcon;
    dialogs->Click(d, IDC_EXIT);
  });
  EXPECT_EQ(buttons, (std::vector<std::string>{"Settings", "Play", "Exit"}));
  ASSERT_NE(buttonFont[0], nullptr);
  for (HFONT f : buttonFont) EXPECT_EQ(f, buttonFont[0]);
  EXPECT_EQ(dialogFont, buttonFont[0]);
  EXPECT_EQ(font.height, 14);
  EXPECT_EQ(font.weight, 400);
  EXPECT_EQ(font.face, "Arial");
  EXPECT_EQ(small, big);
  EXPECT_EQ(platform::ResourceIdOf(big), IDI_LAUNCHER);
  // The template's size in the dialog font, centred by integer halves.
  const int w = window.right - window.left, h = window.bottom - window.top;
  EXPECT_EQ(w, 525);  // 350 x 6 / 4
  // 3770 / 8 is 471.25, taken as 471.
  EXPECT_EQ(h, 471);  // 290 x 13 / 8
  // Each half is cut on its own: on a desktop 1024 wide, 512 - 262 gives 250, where (1024 - 525) /
  // 2 would give 249.
  EXPECT_EQ(window.left, desktop.right / 2 - w / 2);
  EXPECT_EQ(window.top, desktop.bottom / 2 - h / 2);
}

TEST_F(Launcher, TheCaptionComesFromTheTexts) {
  AddTexts();
  AddOptionsLibrary();
  std::string caption;
  Run([&](HWND d) {
    caption = WindowText(d);
    dialogs->Click(d, IDC_EXIT);
  });
  EXPECT_EQ(caption, "Ravonix 3 - Duskreach launcher");
  EXPECT_TRUE(ended);
  EXPECT_EQ(result, 1);
}

TEST_F(Launcher, SettingsOpensTheOptionsDialogEachTime) {
  AddTexts();
  AddOptionsLibrary();
  Run([&](HWND d) {
    Settings(d, [&](HWND o) { dialogs->Click(o, IDOK); });
    Settings(d, [&](HWND o) { dialogs->Enter(o); });
    EXPECT_TRUE(IsWindowEnabled(d));
    EXPECT_FALSE(DialogOf(d)->ended);  // the launcher stays open
    dialogs->Click(d, IDC_EXIT);
  });
  EXPECT_EQ(optionsShown, 2);
  EXPECT_EQ(optionsCaption, "Game options");
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(result, 1);
  // The options library, loaded at run time, wrote to the registry file that SetUp named.
  EXPECT_NE(test::ReadFile(dir.File("registry.txt")).find("D3D_CircleDVA=dword:0"), std::string::npos);
}

TEST_F(Launcher, EscapeKeepsItOpenWhileReturnPlaysAndTheCloseButtonEndsItAsExitDoes) {
  AddTexts();
  AddOptionsLibrary();
  AddGame();
  bool openAfterEscape = false;
  Run([&](HWND d) {
    dialogs->Escape(d);
    openAfterEscape = !DialogOf(d)->ended;
    dialogs->Enter(d);
  });
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(GameRecord(), dir.Path() + "\n0\n") << "Return pressed Play";
  // A second launcher in the same folder, ended by its close button this time.
  Run([&](HWND d) { dialogs->Close(d); });
  EXPECT_EQ(result, 1);
}

TEST_F(Launcher, PlayStartsTheGameFromItsFolderAndEnds) {
  AddTexts();
  AddOptionsLibrary();
  AddGame();
  EXPECT_EQ(Run([&](HWND d) { dialogs->Click(d, IDC_PLAY); }), 1);
  EXPECT_TRUE(ended);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(GameRecord(), dir.Path() + "\n0\n");  // its folder, no arguments
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Launcher, PlayWithoutAGameShowsTheStartErrorAndEndsAllTheSame) {
  AddTexts();
  AddOptionsLibrary();
  for (bool present : {false, true}) {
    if (present) AddGame(false);  // there, but not a program
    // The recorder keeps boxes for the whole test, so it is emptied to count one box per pass.
    boxes.boxes.clear();
    Run([&](HWND d) { dialogs->Click(d, IDC_PLAY); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u) << present;
    EXPECT_EQ(boxes.boxes[0].text, "The game could not be started.");
    EXPECT_EQ(boxes.boxes[0].caption, "Ravonix 3 - Duskreach launcher");
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONERROR);
  }
}

// Without lang.txt the captions are empty, in the options dialog too, but the buttons still do
// their work.
TEST_F(Launcher, WithoutTextsEverythingIsEmptyAndStillWorks) {
  AddOptionsLibrary();
  AddGame();
  std::vector<std::string> shown;
  Run([&](HWND d) {
    shown.push_back(WindowText(d));
    for (int id : {IDC_SETTINGS, IDC_PLAY, IDC_EXIT}) shown.push_back(WindowText(GetDlgItem(d, id)));
    Settings(d, [&](HWND o) { dialogs->Click(o, IDOK); });
    dialogs->Click(d, IDC_PLAY);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(optionsShown, 1);
  EXPECT_EQ(optionsCaption, "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(GameRecord(), dir.Path() + "\n0\n");
}

}  // namespace
