// The launcher: one dialog with the launcher picture and three buttons. Play starts the game beside it, Settings
// shows the options library's dialog, Exit ends. Its texts come from "lang.txt" in the current folder.
#pragma once
#include "launcher/Local.h"
#include "platform/dialog/Dialog.h"

constexpr int IDD_LAUNCHER = 101;
constexpr int IDB_LAUNCHER = 102;  // the launcher picture, 500 x 300 at 24 bits
constexpr int IDI_LAUNCHER = 103;  // the window icon, 32 x 32
constexpr int IDC_EXIT = 8;
constexpr int IDC_PLAY = 1001;
constexpr int IDC_SETTINGS = 1003;

// The options library and the game, always taken from the launcher's own folder.
constexpr const char* SetmoraLibrary = "setmora.dll";
constexpr const char* GameProgram = "Ravx.exe";

// The program's entry: reads the texts, runs the launcher and returns 1 (the command line is not read).
int LauncherMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
// Loads the options library and runs the launcher dialog; false when the library or its export is missing.
bool RunLauncher(HWND owner, HINSTANCE instance, cLocal* texts);
INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool ReleaseLauncherResources();
