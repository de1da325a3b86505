// Program entry of Ravx: the game's entry point takes one command-line text, rebuilt here from the arguments.
#include <string>

#include "kernel/CommandLine.h"
#include "kernel/CrashReporter.h"
#include "kernel/GameApplication.h"
#include "platform/win/Module.h"
#include "platform/win/Window.h"

int main(int argc, char** argv) {
  if (const int code = RunCrashReportHelper(argc, argv); code >= 0) return code;
  const std::string commandLine = JoinArguments(argc, argv);
  return WinMain(GetModuleHandle(nullptr), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
}
