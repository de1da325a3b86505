// Modules and processes of the Windows stand-in. Module names are the Windows ones and map to files beside the
// program: "<name>.dll" (any case) is "<program folder>/<name>.so", found without regard to case ("Ai.Dll" ->
// "Ai.so"), and "<name>.exe" is the program "<program folder>/<name>". Modules are opened by that full path only,
// never by a bare name, so no search path can slip another library in.
#pragma once
#include <string>
#include <vector>

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;

HMODULE LoadLibrary(const char* name);
HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Null: the program itself. Paths are Linux paths ('/' separators).
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
HMODULE GetModuleHandle(const char* name);

// Starts a program (a ".exe" name maps as above; the rest of the line is its arguments, "..." groups blanks).
// Above 31 when started; ERROR_FILE_NOT_FOUND (2) when there is no such program, 0 when it cannot start.
UINT WinExec(const char* commandLine, UINT show);

namespace platform {
std::string ProgramPath();    // the running program, from /proc/self/exe
std::string ProgramFolder();  // its folder, without the last '/'
// Tests: `folder` stands for the program folder from now on (empty: the running program's own again).
void SetProgramFolder(const std::string& folder);
// The file a module or program name stands for, under the rules above; relative names are taken from the
// program folder.
std::string ModulePath(const std::string& name);

// Starts `program` (a path, or a ".exe" name) with the arguments in `folder` (empty: the current one). Returns the
// process id, or -1. No search path is used.
long StartProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder = {});
// Waits up to `timeoutMs` for the process to end. The exit code is the low 8 bits (an exit with -1 reads 255);
// a process ended by a signal reads 128 + signal. False on timeout or an unknown process.
bool WaitProcess(long pid, DWORD* exitCode, DWORD timeoutMs = INFINITE);
}  // namespace platform
