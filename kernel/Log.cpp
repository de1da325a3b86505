#include "kernel/Log.h"
#include "kernel/LogName.h"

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
// Plain arrays, not strings: destructors of other files' statics still log at exit, after a string here would
// already be gone.
constexpr size_t PATH_CAPACITY = 4096;
char DebugLogPath[PATH_CAPACITY] = "debug.log";
char StatLogPath[PATH_CAPACITY] = "gameplaystat.log";
void (*DisplayDone)() = nullptr;
bool InFatal = false;
// Set aside at logOpen and given back when a fatal error begins, so the display shutdown and the box have memory
// to work with even when running out of it was the error.
constexpr size_t FatalReserveBytes = 1 << 20;
void* FatalReserve = nullptr;

// A log kept open from its logOpen on: one write per line, no open and close around it. Each line goes straight to
// the system, so the log is complete after a crash. A log that could not be opened, or was deleted meanwhile, is
// opened again by its name at the next line; before logOpen a line opens and closes the file by its name.
struct sLogFile {
  int file = -1;
  bool kept = false;
};
sLogFile DebugLog;
sLogFile StatLog;

void Open(sLogFile& log, const char* path) {
  platform::CrashFileRelease(log.file);
  log.file = platform::CrashFileOpenAppend(path, true);
  log.kept = true;
}

// Through a plain descriptor and the caller's buffer: writing a line never allocates, so the log works without
// memory. A log that cannot be opened skips the line.
void Append(sLogFile& log, const char* path, char* line, bool newline) {
  size_t length = std::strlen(line);
  if (newline) line[length++] = '\n';
  if (!log.kept) {
    platform::CrashFileAppend(path, line, length);
    return;
  }
  if (platform::CrashFileUnlinked(log.file)) {
    platform::CrashFileRelease(log.file);
    log.file = -1;
  }
  if (log.file < 0) log.file = platform::CrashFileOpenAppend(path, false);
  platform::CrashFileWrite(log.file, line, length);
}

// The absolute form of `name`, so that a later change of the working folder does not move the log; the name as
// given when that cannot be made or does not fit.
void SetAbsolute(char (&path)[PATH_CAPACITY], const char* name) {
  std::error_code ec;
  const std::string p = std::filesystem::absolute(name, ec).string();
  std::snprintf(path, sizeof path, "%s", !ec && p.size() < sizeof path ? p.c_str() : name);
}
}  // namespace

bool IsPlainLogName(const char* name) {
  if (!name || !name[0] || std::strlen(name) >= 64) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return !std::strpbrk(name, "/\\");
}

void logOpen() { logOpenAs("debug.log"); }

void logOpenAs(const char* name) {
  SetAbsolute(DebugLogPath, IsPlainLogName(name) ? name : "debug.log");
  Open(DebugLog, DebugLogPath);
  platform::SetRegistryLog([](const char* line) { logWrite("%s", line); });
  if (!FatalReserve) FatalReserve = std::malloc(FatalReserveBytes);
}

void logOpenStat() {
  SetAbsolute(StatLogPath, "gameplaystat.log");
  Open(StatLog, StatLogPath);
}

void logClose() { logWrite("---\tLog file closed.\n"); }

const char* logGetPath() { return DebugLogPath; }

void logWrite(const char* format, ...) {
  char line[LOG_LINE_SIZE + 1];  // room for the newline
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, LOG_LINE_SIZE, format, args);
  va_end(args);
  cWin_OutputWindow::Print(line);
  Append(DebugLog, DebugLogPath, line, true);
}

void logWriteStat(const char* format, ...) {
  char line[LOG_LINE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Append(StatLog, StatLogPath, line, false);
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
