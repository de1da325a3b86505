/*
 * Reads the texts, loads the options library and runs the launcher dialog until it is closed.
 * RunLauncher fills the module-wide record before it opens the dialog, because LauncherDialogProc
 * and its helpers take the texts, font, icon and library function from there. The library stays
 * loaded for as long as the dialog is open. The font outlives RunLauncher and is freed afterwards
 * by ReleaseLauncherResources.
 */
#include "launcher/Launcher.h"

#include "launcher/Config.h"
#include "launcher/setmora/OptionsDialog.h"
#include "platform/win/Module.h"

namespace {

constexpr DWORD PROOF_QUALITY = 2;

// Module-wide, as the dialog procedure needs it.
struct sLauncher {
  // Borrowed: the texts belong to the cConfig in LauncherMain, which outlives the dialog.
  cLocal* texts = nullptr;
  HMODULE options = nullptr;
  tDisplaySetmoraDialog showOptions = nullptr;
  HINSTANCE instance = nullptr;
  HFONT font = nullptr;
  HICON icon = nullptr;
};
sLauncher Launcher;

const char* TextOf(const tString& s) { return s.GetText() ? s.GetText() : ""; }

struct sButtonText {
  int id;
  tString cLocal::*text;
};
constexpr sButtonText ButtonTexts[] = {
    {IDC_SETTINGS, &cLocal::options}, {IDC_PLAY, &cLocal::play}, {IDC_EXIT, &cLocal::exit}};

void InitLauncherDialog(HWND dialog) {
  const cLocal& texts = *Launcher.texts;
  SetWindowText(dialog, TextOf(texts.appname));
  for (const sButtonText& b : ButtonTexts) SetDlgItemText(dialog, b.id, TextOf(texts.*b.text));
  if (Launcher.font)
    for (const sButtonText& b : ButtonTexts) SendDlgItemMessage(dialog, b.id, WM_SETFONT, WPARAM(Launcher.font), TRUE);
  SendMessage(dialog, WM_SETFONT, WPARAM(Launcher.font), TRUE);
  SendMessage(dialog, WM_SETICON, ICON_SMALL, LPARAM(Launcher.icon));
  SendMessage(dialog, WM_SETICON, ICON_BIG, LPARAM(Launcher.icon));
  RECT desktop{}, window{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(dialog, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  // Centres the window, taking the desktop's right and bottom edges as its size. On a desktop 1024
  // wide, a window 400 wide starts at 512 - 200 = 312.
  MoveWindow(dialog, desktop.right / 2 - width / 2, desktop.bottom / 2 - height / 2, width, height, TRUE);
}

// The game is started from the launcher's folder, where it finds its data, and is not waited for.
void Play(HWND dialog) {
  // A negative result means the game did not start. The launcher closes in either case, after the
  // message box if there is one.
  if (platform::StartProcess(GameProgram, {}, platform::ProgramFolder()) < 0)
    MessageBox(dialog, TextOf(Launcher.texts->apprunerror), TextOf(Launcher.texts->appname), MB_ICONERROR);
  EndDialog(dialog, 1);
}

}  // namespace

int LauncherMain(HINSTANCE instance, HINSTANCE, const char*, int) {
  cConfig config;
  // The result is not needed: texts that were not read are empty, and the dialog opens with them.
  config.Load();
  RunLauncher(GetDesktopWindow(), instance, &config.local);
  ReleaseLauncherResources();
  return 1;
}

bool RunLauncher(HWND owner, HINSTANCE instance, cLocal* texts) {
  Launcher.texts = texts;
  Launcher.options = LoadLibrary(SetmoraLibrary);
  if (!Launcher.options) {
    MessageBox(owner, TextOf(texts->dllloaderror), TextOf(texts->appname), MB_ICONERROR);
    return false;
  }
  Launcher.showOptions =
      reinterpret_cast<tDisplaySetmoraDialog>(GetProcAddress(Launcher.options, DisplaySetmoraDialogName));
  // Without the export the library is of no use, so it is unloaded before the dialog would open.
  if (!Launcher.showOptions) {
    FreeLibrary(Launcher.options);
    Launcher.options = nullptr;
    return false;
  }
  Launcher.instance = instance;
  Launcher.icon = LoadIcon(instance, MAKEINTRESOURCE(IDI_LAUNCHER));
  Launcher.font = CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
  DialogBoxParam(instance, MAKEINTRESOURCE(IDD_LAUNCHER), owner, LauncherDialogProc, 0);
  // Cleared before the unload, so that no pointer into the library is left behind.
  Launcher.showOptions = nullptr;
  FreeLibrary(Launcher.options);
  Launcher.options = nullptr;
  return true;
}

INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitLauncherDialog(dialog);
      return TRUE;
    case WM_CLOSE:  // the window system's close button ends the launcher as Exit does
      EndDialog(dialog, 1);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_EXIT:
          EndDialog(dialog, 1);
          return TRUE;
        case IDC_PLAY:
          Play(dialog);
          return TRUE;
        case IDC_SETTINGS:
          // Passes the launcher's own instance, because the template of the options dialog is
          // registered under that handle and not under the library's.
          if (Launcher.showOptions) Launcher.showOptions(Launcher.instance, dialog, Launcher.texts);
          return TRUE;
      }
      return FALSE;  // Escape does not close the launcher
  }
  return FALSE;
}

// May follow a RunLauncher that failed, or run twice: a null font is skipped.
bool ReleaseLauncherResources() {
  if (Launcher.font) DeleteObject(Launcher.font);
  Launcher.font = nullptr;
  Launcher.icon = nullptr;  // icons are the window layer's, handed out once per resource
  return true;
}
