// Program entry of Ravx: the game's entry point takes one command-line text, rebuilt here from the arguments.
#include <string>

#include "app/GameApplication.h"
#include "kernel/CommandLine.h"
#include "kernel/CrashReporter.h"
#include "platform/dialog/OverlayDialogs.h"
#include "platform/win/Module.h"
#include "platform/win/Window.h"

int main(int argc, char** argv) {
  if (const int code = RunCrashReportHelper(argc, argv); code >= 0) return code;
  const std::string commandLine = JoinArguments(argc, argv);
  platform::dialog::cOverlayDialogs dialogs;  // the developer dialogs are drawn over the game picture
  return WinMain(GetModuleHandle(nullptr), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
}
