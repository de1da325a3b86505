#include "kernel/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

namespace {
std::string DebugLogPath = "debug.log";
std::string StatLogPath = "gameplaystat.log";
void (*DisplayDone)() = nullptr;
bool InFatal = false;

void Truncate(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

void Append(const std::string& path, const char* text, bool newline) {
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;  // a log that cannot be opened skips the line
  std::fputs(text, f);
  if (newline) std::fputc('\n', f);
  std::fclose(f);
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
}

void logOpenStat() {
  StatLogPath = Absolute("gameplaystat.log");
  Truncate(StatLogPath);
}

void logClose() { logWrite("---\tLog file closed.\n"); }

const char* logGetPath() { return DebugLogPath.c_str(); }

void logWrite(const char* format, ...) {
  char line[LOG_LINE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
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

void FatalError(const char* text) {
  if (!text) text = "";
  logWrite("FATAL ERROR:\n------------\n%s", text);
  // A fault inside the display shutdown must not recurse into it again.
  if (DisplayDone && !InFatal) {
    InFatal = true;
    DisplayDone();
  }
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
