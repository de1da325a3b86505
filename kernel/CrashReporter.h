// The crash reporter. When the program dies of a fatal fault it writes a text report next to the program
// (exception, registers, call stack with symbols and source lines, the configuration variables that are safe to
// show and the end of the log), asks whether to send it, and on Yes packs the report and the log into
// "DebugReport.zip" and hands it to the mail program. Installed by a static initialiser, removed at exit.
//
// The signal handler itself only writes the report, with fixed buffers and no allocation (the fault may have
// happened inside the heap, holding its lock). Asking, packing and mailing need the heap and a window: they run in
// a helper process, the program started again with CRASH_HELPER_ARGUMENT, which the handler waits for. Without a
// helper (a program whose main does not offer it) that half runs in the handler as before.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/crash/Crash.h"

constexpr size_t CRASH_PATH_SIZE = 260;

// Sets the filter and computes the paths from the program's own file. The static initialiser calls it.
void InstallExceptionFilter();
// Puts the previous handlers back. The static teardown calls it.
void RemoveExceptionFilter();

// Paths from a program path: the folder (cut at the last '/'), the report (the file's extension of at least three
// characters replaced by "RPT", else ".RPT" appended) and the archive in the folder. A path that does not fit
// is refused and leaves the paths empty.
bool SetCrashProgramPath(const char* programPath);
bool CrashReportPathOf(const char* programPath, char* reportPath, size_t size);
// Replaces the report path alone.
bool SetCrashReportPath(const char* reportPath);
const char* GetCrashReportPath();
const char* GetCrashArchivePath();

constexpr const char* CRASH_HELPER_ARGUMENT = "--crash-report";
// Called first thing in main: started as the helper, it asks, packs and mails and returns the exit code; otherwise
// it offers this program as the helper of its own crashes and returns -1.
int RunCrashReportHelper(int argc, char** argv);
// The helper program (null: none, the handler does all the work).
void SetCrashReportHelper(const char* program);

int ExceptionFilter(const sExceptionPointers* exception);
void WriteCrashReport(const sExceptionPointers* exception);
const char* ExceptionCodeName(uint32_t code);
void WalkCallStack(const sExceptionPointers* exception);
// Hands the archive to the mail program; false (after the failure box) when it was not taken.
bool SendCrashReport();
// Builds the archive without asking; false when it could not be made or the report is not in it.
bool PackCrashReport();
bool AddFileToZip(const char* path, const char* nameInZip, void* zip);

// The configuration registers how its variables are listed: `list` calls `visit` once per variable with its name,
// its value as text and whether it holds a pointer. The report leaves out pointers, keys and secrets.
using CrashVariableVisitor = void (*)(const char* name, const char* value, bool pointer, void* context);
using CrashVariableLister = void (*)(CrashVariableVisitor visit, void* context);
// A null lister restores the default, which walks the program's configuration variables.
void SetCrashVariableLister(CrashVariableLister list);
bool CrashVariableIsSafe(const char* name, bool pointer);

// Where the report is mailed: the environment's RAVX_REPORT_MAIL, else the configuration variable
// "Debug.ReportMail". There is no built-in address.
constexpr const char* CRASH_MAIL_ENVIRONMENT = "RAVX_REPORT_MAIL";
constexpr const char* CRASH_MAIL_VARIABLE = "Debug.ReportMail";
