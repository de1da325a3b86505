// The program's two text logs and its fatal exit. logOpen empties a log and keeps it open; each line is one write
// straight to the system, so the logs are complete after a crash. Lines are formatted into 1024 characters; longer ones are cut.
#pragma once

constexpr int LOG_LINE_SIZE = 1024;

void logOpen();
void logOpenStat();
void logClose();
void logWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWriteStat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where "debug.log" is really written (an absolute path, fixed at logOpen), e.g. for the crash report archive.
const char* logGetPath();

// Logs the text, shuts the display down, shows the fatal box and ends the process with -1 (255). The at-exit
// teardown still runs.
[[noreturn]] void FatalError(const char* text);

// For a process that lives on after a fatal error, its box hook having left FatalError (the fuzz targets): the
// next fatal error is reported again, with the memory reserve given back.
void FatalErrorEnded();

// The renderer registers how a fatal error closes the display before the box is shown; null clears it.
void SetFatalErrorDisplayDone(void (*done)());

// The debug console; the game never creates it, so Print does nothing in a normal run.
class cWin_OutputWindow {
 public:
  static void Init();
  static bool Create(int left, int top, int right, int bottom);
  static void Show(bool visible);
  static void Print(const char* text);
  static void Save(const char* path);
  static void Done();
  static bool isVisible;
};
