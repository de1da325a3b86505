#include "kernel/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/crash/CrashFile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

namespace {
std::string DebugLogPath = "debug.log";
std::string StatLogPath = "gameplaystat.log";
void (*DisplayDone)() = nullptr;
bool InFatal = false;
// Set aside at logOpen and given back when a fatal error begins, so the display shutdown and the box have memory
// to work with even when running out of it was the error.
constexpr size_t FatalReserveBytes = 1 << 20;
void* FatalReserve = nullptr;

void Truncate(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

// Through a plain descriptor and the caller's buffer: writing a line never allocates, so the log works without
// memory. A log that cannot be opened skips the line.
void Append(const std::string& path, char* line, bool newline) {
  size_t length = std::strlen(line);
  if (newline) line[length++] = '\n';
  platform::CrashFileAppend(path.c_str(), line, length);
}

std::string Absolute(const char* name) {
  std::error_code ec;
  auto p = std::filesystem::absolute(name, ec);
  return ec ? std::string(name) : p.string();
}
}  // namespace

void logOpen() {
  DebugLogPath = Absolute("debug.log");
  Truncate(DebugLogPath);
  platform::SetRegistryLog([](const char* line) { logWrite("%s", line); });
  if (!FatalReserve) FatalReserve = std::malloc(FatalReserveBytes);
}

void logOpenStat() {
  StatLogPath = Absolute("gameplaystat.log");
  Truncate(StatLogPath);
}

void logClose() { logWrite("---\tLog file closed.\n"); }

const char* logGetPath() { return DebugLogPath.c_str(); }

void logWrite(const char* format, ...) {
  char line[LOG_LINE_SIZE + 1];  // room for the newline
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, LOG_LINE_SIZE, format, args);
  va_end(args);
  cWin_OutputWindow::Print(line);
  Append(DebugLogPath, line, true);
}

void logWriteStat(const char* format, ...) {
  char line[LOG_LINE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Append(StatLogPath, line, false);
}

void SetFatalErrorDisplayDone(void (*done)()) { DisplayDone = done; }

void FatalErrorEnded() {
  InFatal = false;
  if (!FatalReserve) FatalReserve = std::malloc(FatalReserveBytes);
}

void FatalError(const char* text) {
  // Once only: a fatal error raised on the way out (no memory for the box, a fault in the display shutdown, a
  // teardown at exit) ends the process at once instead of nesting.
  if (InFatal) std::_Exit(-1);
  InFatal = true;
  if (!text) text = "";
  logWrite("FATAL ERROR:\n------------\n%s", text);
  std::free(FatalReserve);
  FatalReserve = nullptr;
  if (DisplayDone) DisplayDone();
  MessageBox(nullptr, text, "Morvane's Technology - Fatal Error", MB_ICONERROR);
  std::exit(-1);
}

// The console window is never created by the game; it stays a shell that accepts every call.
bool cWin_OutputWindow::isVisible = false;
void cWin_OutputWindow::Init() { isVisible = false; }
bool cWin_OutputWindow::Create(int, int, int, int) { return false; }
void cWin_OutputWindow::Show(bool visible) { isVisible = visible; }
void cWin_OutputWindow::Print(const char*) {}
void cWin_OutputWindow::Save(const char*) {}
void cWin_OutputWindow::Done() { isVisible = false; }
