// Program entry of the launcher: its dialogs in windows of their own.
#include "launcher/Launcher.h"
#include "launcher/LauncherTemplates.h"
#include "platform/dialog/StandaloneDialogs.h"
#include "platform/win/Module.h"

int main() {
  int code = 0;
  {
    platform::dialog::cStandaloneDialogs dialogs;
    const HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterLauncherResources(instance);
    code = LauncherMain(instance, nullptr, "", SW_SHOWNORMAL);
  }
  platform::ShutdownWindows();
  return code;
}
