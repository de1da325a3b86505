// Program entry of Ravx: the game's entry point takes one command-line text, rebuilt here from the arguments.
#include <string>

#include "kernel/CommandLine.h"
#include "app/GameApplication.h"
#include "platform/dialog/OverlayDialogs.h"
#include "platform/win/Module.h"
#include "platform/win/Window.h"

int main(int argc, char** argv) {
  const std::string commandLine = JoinArguments(argc, argv);
  platform::dialog::cOverlayDialogs dialogs;  // the developer dialogs are drawn over the game picture
  return WinMain(GetModuleHandle(nullptr), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
}
