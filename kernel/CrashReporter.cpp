/*
 * Catches a crash, writes a text report and offers to mail it. ExceptionFilter is the crash
 * handler: it composes the box text, has the report written in the first folder that takes it, and
 * starts a helper process with the paths and texts as arguments. RunCrashReportHelper picks these
 * up in the new process, where AskAndSend puts the question, packs the archive and mails it; if
 * the helper cannot start, AskAndSend runs in the crashed process instead. The steps pass their
 * data through static buffers, so the program path must be set before a crash and one report is
 * made at a time.
 */
#include "kernel/CrashReporter.h"
#include "kernel/Variables.h"

#include <minizip/zip.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/crash/CrashFile.h"
#include "platform/crash/Process.h"
#include "platform/crash/Symbols.h"
#include "platform/mail/Mail.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Path.h"

namespace {

constexpr char Caption[] = "Morvane's EXCEPTION HANDLER";
// Common to the boxes here; foreground and topmost keep them from opening behind the game's
// window.
constexpr UINT BoxStyle = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr char Rule[] = "=====================================================\n";
constexpr char SectionRule[] = "========================\r\n";
constexpr size_t ValueShown = 256;
constexpr size_t LogTailSize = 4096;

struct sCodeName {
  uint32_t code;
  const char* name;
};
// A code that is not listed gets its text from the platform, through ExceptionCodeName.
constexpr sCodeName CodeNames[] = {
    {EXCEPTION_GUARD_PAGE, "GUARD_PAGE"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "DATATYPE_MISALIGNMENT"},
    {EXCEPTION_BREAKPOINT, "BREAKPOINT"},
    {EXCEPTION_SINGLE_STEP, "SINGLE_STEP"},
    {EXCEPTION_ACCESS_VIOLATION, "ACCESS_VIOLATION"},
    {EXCEPTION_IN_PAGE_ERROR, "IN_PAGE_ERROR"},
    {EXCEPTION_INVALID_HANDLE, "INVALID_HANDLE"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "ILLEGAL_INSTRUCTION"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "NONCONTINUABLE_EXCEPTION"},
    {EXCEPTION_INVALID_DISPOSITION, "INVALID_DISPOSITION"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "ARRAY_BOUNDS_EXCEEDED"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "FLT_DENORMAL_OPERAND"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_FLT_INEXACT_RESULT, "FLT_INEXACT_RESULT"},
    {EXCEPTION_FLT_INVALID_OPERATION, "FLT_INVALID_OPERATION"},
    {EXCEPTION_FLT_OVERFLOW, "FLT_OVERFLOW"},
    {EXCEPTION_FLT_STACK_CHECK, "FLT_STACK_CHECK"},
    {EXCEPTION_FLT_UNDERFLOW, "FLT_UNDERFLOW"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_OVERFLOW, "INT_OVERFLOW"},
    {EXCEPTION_PRIV_INSTRUCTION, "PRIV_INSTRUCTION"},
    {EXCEPTION_STACK_OVERFLOW, "STACK_OVERFLOW"},
};

// Pairs a label with a pointer to member, so one loop can print the registers of whatever context
// it is given.
struct sRegister {
  const char* name;
  uint64_t sCrashContext::*value;
};
// RIP, RSP and RBP are left out because WriteCrashReport prints them on lines of their own, beside
// the segment registers.
constexpr sRegister GeneralRegisters[] = {
    {"RAX", &sCrashContext::rax}, {"RBX", &sCrashContext::rbx}, {"RCX", &sCrashContext::rcx},
    {"RDX", &sCrashContext::rdx}, {"RSI", &sCrashContext::rsi}, {"RDI", &sCrashContext::rdi},
    {"R8", &sCrashContext::r8},   {"R9", &sCrashContext::r9},   {"R10", &sCrashContext::r10},
    {"R11", &sCrashContext::r11}, {"R12", &sCrashContext::r12}, {"R13", &sCrashContext::r13},
    {"R14", &sCrashContext::r14}, {"R15", &sCrashContext::r15},
};

// Variables that hold addresses, and words that mark keys and secrets: never written to a report that is mailed.
constexpr const char* PointerVariables[] = {"Network.Send",      "Network.KillBot",       "System.Render",
                                            "System.HWND",       "System.d3dDevice",      "Debug.Line",
                                            "Global_WIN32_hWnd", "Global_WIN32_hInstance", "System.Physics"};
// Keep these in lower case: ContainsNoCase lowers the text but not the word. They match anywhere
// in a name, so "key" also withholds a harmless "KeyRepeat".
constexpr const char* SecretWords[] = {"key", "secret", "password", "passwd", "token"};

// These texts sit in static buffers, so the handler needs no heap for them. An empty one means
// that none is set.
char ProgramFolder[CRASH_PATH_SIZE];
char HelperPath[CRASH_PATH_SIZE];
char LogPath[CRASH_PATH_SIZE];  // the helper's copy of the crashed program's log path
char Recipient[CRASH_PATH_SIZE];
char ReportPath[CRASH_PATH_SIZE];
char ArchivePath[CRASH_PATH_SIZE];
// Report writes to this descriptor, so it must be open before WriteCrashReport, WalkCallStack or
// WriteBadJump runs; -1 means that no report is open.
int ReportFile = -1;
// Stays set for the rest of a report: one failed write is enough for WriteReportFile to discard
// the file.
bool ReportWriteFailed = false;
char ExceptionText[512];
// Lists the program's configuration variables; a crash in the middle of a change may leave the list half-built, so
// the walk is bounded.
void ListConfigVariables(CrashVariableVisitor visit, void* context) {
  int guard = 100000;
  for (const cVar* v = cVariables::First; v && guard > 0; v = v->next, --guard) {
    if (!v->name) continue;
    char value[64];
    const char* text = v->text;
    // A variable without text is shown by its two numbers, for example "1 (1.5)". The text then
    // lies in a local buffer, so a visitor must use it at once and not keep the pointer.
    if (!text) {
      snprintf(value, sizeof value, "%d (%g)", int(v->ivalue), double(v->fvalue));
      text = value;
    }
    visit(v->name, text, v->GetPtr() != nullptr, context);
  }
}
// Called from the crash handler for the report and for the mail address. SetCrashVariableLister
// replaces it, and a null there brings this default back.
CrashVariableLister VariableLister = ListConfigVariables;

// The report is formatted into fixed buffers and written straight to the file: it runs in the signal handler.
char ReportLine[LOG_LINE_SIZE];
char BoxText[2048];
char LogTail[LogTailSize];
// Static, because these arrays would weigh on the stack of a handler that may have little of it
// left.
uint64_t Frames[CRASH_MAX_FRAMES];
sAddressInfo FrameInfo[CRASH_MAX_FRAMES];
bool FrameIsReturn[CRASH_MAX_FRAMES];
sAddressInfo CallerInfo;
char MemoryMap[64 * 1024];

// Formats into ReportLine and writes the result straight away; text beyond LOG_LINE_SIZE - 1
// characters is cut. A failed write is noted in ReportWriteFailed instead of being returned, so
// callers carry on and WriteReportFile decides at the end.
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(ReportLine, sizeof ReportLine, format, args);
  va_end(args);
  if (!platform::CrashFileWrite(ReportFile, ReportLine)) ReportWriteFailed = true;
}

// Appends to what BoxText already holds, so ExceptionFilter empties it before the first call. Text
// that does not fit is cut, and a full buffer is left as it is.
void AppendBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppendBox(const char* format, ...) {
  const size_t used = std::strlen(BoxText);
  if (used + 1 >= sizeof BoxText) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(BoxText + used, sizeof BoxText - used, format, args);
  va_end(args);
}

// uint64_t may be unsigned long, while the %llX and %llu formats want unsigned long long; without
// the cast the two would not match on such platforms.
unsigned long long U64(uint64_t v) { return static_cast<unsigned long long>(v); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Tries the word at each position of the text; reaching the end of the word is a match, so
// "NetPassword" contains "password" from index 3. The word must be in lower case.
bool ContainsNoCase(const char* text, const char* word) {
  for (; *text; ++text) {
    size_t i = 0;
    while (word[i] && text[i] && Lower(text[i]) == word[i]) ++i;
    if (!word[i]) return true;
  }
  return false;
}

// The visitor that fills the report's variable section. Names are filtered here, before the value
// is touched, so a replacement lister cannot bypass the filter.
void WriteVariable(const char* name, const char* value, bool pointer, void*) {
  if (!name || !CrashVariableIsSafe(name, pointer)) return;
  char shown[ValueShown];
  CopyTextField(shown, value ? value : "");
  // Control characters would break the one-line-per-variable layout: a value of a, newline, b is
  // shown as "a?b".
  for (char* p = shown; *p; ++p)
    if (static_cast<unsigned char>(*p) < ' ' || *p == 0x7F) *p = '?';
  Report("\t%s = %s\r\n", name, shown);
}

// The visitor that looks for the mail address. The context must be a buffer of CRASH_PATH_SIZE
// bytes, which the void pointer cannot enforce.
void FindRecipient(const char* name, const char* value, bool pointer, void* context) {
  if (name && value && !pointer && platform::EqualNoCase(name, CRASH_MAIL_VARIABLE))
    CopyTextField(static_cast<char*>(context), CRASH_PATH_SIZE, value);
}

void WriteLogTail() {
  const size_t length = platform::CrashFileReadTail(logGetPath(), LogTail, sizeof LogTail);
  const char* line = LogTail;
  // A cut file starts in the middle of a line: drop that piece.
  if (length + 1 == sizeof LogTail) {
    // A length of 4095 fills the 4096-byte buffer and is taken as a cut file. If the piece holds
    // no newline at all, line moves to the end and nothing is written.
    const char* first = std::strchr(LogTail, '\n');
    line = first ? first + 1 : LogTail + length;
  }
  while (*line) {
    const char* end = std::strchr(line, '\n');
    // The "%.*s" format takes its length as an int. An empty line gives 0 and still appears in the
    // report as an empty line.
    const int n = static_cast<int>(end ? end - line : std::strlen(line));
    Report("%.*s\r\n", n, line);
    // Steps over the newline as well, except after a last line without one, where that step would
    // pass the terminator.
    line += n + (end ? 1 : 0);
  }
}

void ShowSendFailure(int error) {
  char text[128];
  std::snprintf(text, sizeof text, "Can't send the message\n Error Code: %d", error);
  MessageBox(nullptr, text, Caption, MB_OK | BoxStyle);
}

// The report and the archive in `folder`, under the report's own file name.
bool PlaceReportIn(const char* folder) {
  // The new path reuses the file name in ReportPath, so without one there is nothing to place.
  if (!folder || !folder[0] || !ReportPath[0]) return false;
  const char* slash = std::strrchr(ReportPath, '/');
  char name[CRASH_PATH_SIZE];
  CopyTextField(name, slash ? slash + 1 : ReportPath);
  char report[CRASH_PATH_SIZE], archive[CRASH_PATH_SIZE];
  const int r = std::snprintf(report, sizeof report, "%s/%s", folder, name);
  const int a = std::snprintf(archive, sizeof archive, "%s/DebugReport.zip", folder);
  // Both paths must fit before either global changes, so a failure leaves the earlier pair intact.
  if (r < 0 || size_t(r) >= sizeof report || a < 0 || size_t(a) >= sizeof archive) return false;
  CopyTextField(ReportPath, report);
  CopyTextField(ArchivePath, archive);
  return true;
}

// Writes the whole report at ReportPath; a file that could not be made or filled (a full disk) is removed.
bool WriteReportFile(const sExceptionPointers* exception) {
  ReportFile = platform::CrashFileCreate(ReportPath);
  if (ReportFile < 0) return false;
  ReportWriteFailed = false;
  WriteCrashReport(exception);
  // The result of closing counts too, since a write error can surface as late as that.
  const bool closed = platform::CrashFileClose(ReportFile);
  ReportFile = -1;
  if (closed && !ReportWriteFailed) return true;
  platform::CrashFileRemove(ReportPath);
  return false;
}

// The program folder first; an installed program's folder is usually read-only, so then the user's data folder
// and the temporary folder. False when none took the report.
bool WriteReportWhereItCanBeWritten(const sExceptionPointers* exception) {
  if (WriteReportFile(exception)) return true;
  char folder[CRASH_PATH_SIZE];
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Stays -1 when neither variable holds an absolute path, and the test below then passes over the
  // user's data folder.
  int n = -1;
  if (data && data[0] == '/')
    n = std::snprintf(folder, sizeof folder, "%s/ravx", data);
  else if (home && home[0] == '/')
    n = std::snprintf(folder, sizeof folder, "%s/.local/share/ravx", home);
  // The order matters: the folder must exist and the paths must point into it before the file is
  // created. After success ReportPath names the file really written, which the message box and the
  // helper rely on.
  if (n > 0 && size_t(n) < sizeof folder && platform::CrashFolderCreate(folder) && PlaceReportIn(folder) &&
      WriteReportFile(exception))
    return true;
  const char* temp = std::getenv("TMPDIR");
  return PlaceReportIn(temp && temp[0] == '/' ? temp : "/tmp") && WriteReportFile(exception);
}

// The half that needs the heap and a window: the question, then the archive and the mail on Yes.
void AskAndSend(bool reportWritten) {
  // Without a report there is nothing to send, so the box merely informs and asks no question.
  if (!reportWritten) {
    MessageBox(nullptr, BoxText, Caption, MB_OK | BoxStyle);
    return;
  }
  if (MessageBox(nullptr, BoxText, Caption, MB_YESNO | BoxStyle) != IDYES) return;
  // Mailing an archive left by an earlier crash would send the wrong report.
  if (!PackCrashReport()) {
    ShowSendFailure(MAPI_E_ATTACHMENT_NOT_FOUND);
    return;
  }
  if (SendCrashReport()) MessageBox(nullptr, "Thank you!", Caption, MB_OK | BoxStyle);
}

// Starts the helper with everything it needs as arguments and waits for it; false when it could not be started.
bool HandToHelper(bool reportWritten) {
  if (!HelperPath[0]) return false;
  // The address is settled here because the helper is a new process and does not have this
  // program's variables in memory. The environment goes first, the configuration variable second.
  Recipient[0] = 0;
  if (const char* fromEnvironment = std::getenv(CRASH_MAIL_ENVIRONMENT)) CopyTextField(Recipient, fromEnvironment);
  if (!Recipient[0] && VariableLister) VariableLister(FindRecipient, Recipient);
  // The order is a contract with RunCrashReportHelper, which reads the report at index 2, then
  // archive, log, recipient and box text at 3 to 6, and insists on a count of 7. A missing report
  // is passed as an empty text, because a null would end the list early.
  const char* argv[] = {HelperPath,  CRASH_HELPER_ARGUMENT, reportWritten ? ReportPath : "", ArchivePath,
                        logGetPath(), Recipient,             BoxText,                        nullptr};
  return platform::RunProgram(HelperPath, argv, nullptr, 0, nullptr, -1) >= 0;
}

// The constructor installs the handler during static initialisation, so crashes before main are
// covered from then on. The buffers it fills are plain arrays, already zeroed before constructors
// run.
struct sCrashReporterInstaller {
  sCrashReporterInstaller() { InstallExceptionFilter(); }
  ~sCrashReporterInstaller() { RemoveExceptionFilter(); }
} CrashReporterInstaller;

// A call through a bad pointer lands outside every piece of code and leaves the unwinder nothing to walk; the call
// left its return address at the top of the stack, and the map tells what the bad address was near.
void WriteBadJump(uint64_t stackPointer) {
  Report("\r\nThe fault address is in no executable mapping. Caller (the return address at the top of the stack):\r\n");
  uint64_t word = 0;
  if (!platform::ReadStackWord(stackPointer, &word)) {
    Report("[RSP] not readable\r\n");
  } else {
    // LookupSourceLines takes an array of flags, so this one needs an address; it serves as an
    // array of one.
    const bool isReturn = true;
    platform::DescribeAddress(word, isReturn, &CallerInfo);
    platform::LookupSourceLines(&CallerInfo, &isReturn, 1);
    const sAddressInfo& f = CallerInfo;
    Report("[RSP] %016llX  %04X:%08llX %s", U64(word), f.section, U64(f.sectionOffset), f.module[0] ? f.module : "?");
    if (f.symbol[0]) Report("  %s+%llX", f.symbol, U64(f.symbolOffset));
    if (f.function[0]) Report("  %s", f.function);
    if (f.sourceFile[0]) Report("  %s line %u", f.sourceFile, f.line);
    Report("\r\n");
  }
  bool cut = false;
  // The length is kept because the map is written by count, and because the note about a cut names
  // it.
  const size_t length = platform::ReadMemoryMap(MemoryMap, sizeof MemoryMap, &cut);
  Report("%sMemory map\r\n", SectionRule);
  // Unformatted: the map is longer than a report line.
  if (!platform::CrashFileWrite(ReportFile, MemoryMap, length)) ReportWriteFailed = true;
  if (cut) Report("(cut at %zu bytes)\r\n", length);
}

}  // namespace

// Replaces an extension of three or more characters and otherwise appends one: "Ravx.exe" gives
// "Ravx.RPT", "Ravx.so" gives "Ravx.so.RPT" and "/opt/game.dir/Ravx" gives
// "/opt/game.dir/Ravx.RPT".
bool CrashReportPathOf(const char* programPath, char* reportPath, size_t size) {
  if (!programPath || !reportPath || size == 0) return false;
  reportPath[0] = 0;
  const char* slash = std::strrchr(programPath, '/');
  const char* file = slash ? slash + 1 : programPath;
  const char* point = std::strrchr(file, '.');
  // Only a point inside the file name starts an extension, and a hidden file's leading point is none.
  const bool replace = point && point != file && std::strlen(point + 1) >= 3;
  // When replacing, the point itself is kept, which is why the format adds a point only in the
  // other case.
  const int keep = static_cast<int>(replace ? point + 1 - programPath : std::strlen(programPath));
  const int n = std::snprintf(reportPath, size, "%.*s%sRPT", keep, programPath, replace ? "" : ".");
  // A path that was cut would name some other file, so it is emptied instead.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    reportPath[0] = 0;
    return false;
  }
  return true;
}

bool SetCrashProgramPath(const char* programPath) {
  // Cleared first, so that a failure below leaves no paths rather than those of an earlier call.
  ProgramFolder[0] = ReportPath[0] = ArchivePath[0] = 0;
  if (!programPath || !programPath[0]) return false;
  const char* slash = std::strrchr(programPath, '/');
  char folder[CRASH_PATH_SIZE];
  const int n = slash ? std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - programPath), programPath)
                      : std::snprintf(folder, sizeof folder, ".");
  char archive[CRASH_PATH_SIZE];
  const int a = std::snprintf(archive, sizeof archive, "%s/DebugReport.zip", folder);
  char report[CRASH_PATH_SIZE];
  // The three results are built in locals and copied once they are known to fit, so the globals
  // are set together or stay empty.
  if (n < 0 || static_cast<size_t>(n) >= sizeof folder || a < 0 || static_cast<size_t>(a) >= sizeof archive ||
      !CrashReportPathOf(programPath, report, sizeof report))
    return false;
  CopyTextField(ProgramFolder, folder);
  CopyTextField(ArchivePath, archive);
  CopyTextField(ReportPath, report);
  return true;
}

// Moves the report alone; the archive path stays where it was. A null or overlong path empties
// ReportPath rather than keeping the old one.
bool SetCrashReportPath(const char* reportPath) {
  if (!reportPath || !CopyTextField(ReportPath, reportPath)) {
    ReportPath[0] = 0;
    return false;
  }
  return true;
}

const char* GetCrashReportPath() { return ReportPath; }
const char* GetCrashArchivePath() { return ArchivePath; }

void InstallExceptionFilter() {
  char program[CRASH_PATH_SIZE];
  if (!platform::ProgramPath(program, sizeof program) || !SetCrashProgramPath(program))
    std::fprintf(stderr, "crash reporter: the program path is too long, no report file will be written\n");
  // Installed even when no path could be set, so that a crash is still announced in a box.
  platform::InstallCrashHandler(ExceptionFilter);
}

void RemoveExceptionFilter() { platform::RemoveCrashHandler(); }

// A null or overlong path clears the helper, and HandToHelper then fails, so the crashed process
// puts the question itself.
void SetCrashReportHelper(const char* program) {
  if (!program || !CopyTextField(HelperPath, program)) HelperPath[0] = 0;
}

// Returns -1 for an ordinary start, after recording this very program as the helper for a later
// crash; 2 for arguments that do not fit the contract with HandToHelper; and 0 once the helper's
// work is over, whatever the user answered.
int RunCrashReportHelper(int argc, char** argv) {
  if (argc < 2 || !argv || !argv[1] || std::strcmp(argv[1], CRASH_HELPER_ARGUMENT) != 0) {
    char program[CRASH_PATH_SIZE];
    if (platform::ProgramPath(program, sizeof program)) SetCrashReportHelper(program);
    return -1;
  }
  // The crashed program's own handler is not wanted here: a fault in the helper ends the helper alone.
  RemoveExceptionFilter();
  if (argc != 7) return 2;
  const bool written = argv[2][0] != 0;
  if (written && !SetCrashReportPath(argv[2])) return 2;
  if (!CopyTextField(ArchivePath, argv[3]) || !CopyTextField(LogPath, argv[4]) || !CopyTextField(BoxText, argv[6]))
    return 2;
  // SendCrashReport looks in the environment first, so this hands it the address that the crashed
  // program found.
  if (argv[5][0]) setenv(CRASH_MAIL_ENVIRONMENT, argv[5], 1);
  AskAndSend(written);
  return 0;
}

void SetCrashVariableLister(CrashVariableLister list) { VariableLister = list ? list : ListConfigVariables; }

// Withholds a variable on any of three grounds: it is flagged as a pointer, its whole name is
// listed in PointerVariables, or its name contains a secret word. A name such as "Server.Password"
// fails on the third.
bool CrashVariableIsSafe(const char* name, bool pointer) {
  if (!name || pointer) return false;
  for (const char* p : PointerVariables)
    if (platform::EqualNoCase(name, p)) return false;
  for (const char* w : SecretWords)
    if (ContainsNoCase(name, w)) return false;
  return true;
}

// For an unlisted code the result points into ExceptionText, which the next unlisted code
// overwrites, so use it before calling again.
const char* ExceptionCodeName(uint32_t code) {
  for (const sCodeName& c : CodeNames)
    if (c.code == code) return c.name;
  platform::ExceptionMessageText(code, ExceptionText, sizeof ExceptionText);
  return ExceptionText;
}

// Returns EXCEPTION_CONTINUE_SEARCH on both paths: the report is a side effect and the crash does
// not count as handled.
int ExceptionFilter(const sExceptionPointers* exception) {
  if (!exception) return EXCEPTION_CONTINUE_SEARCH;
  sAddressInfo where;
  platform::DescribeAddress(exception->address, false, &where);
  BoxText[0] = 0;
  AppendBox("%s", Rule);
  AppendBox(" Exception code: %08X %s\n", exception->code, ExceptionCodeName(exception->code));
  AppendBox(" Fault address:  %016llX %02X:%08llX %s\n", U64(exception->address), where.section,
            U64(where.sectionOffset), where.module);
  // The box names the file only once it is really there.
  const bool written = WriteReportWhereItCanBeWritten(exception);
  if (written)
    AppendBox("%s\nThe report file generated on your computer: '%s'\n\n"
              "Do you want to send (automatic email ~20Kb-100Kb) the report file to Morvane's ?",
              Rule, ReportPath);
  else
    AppendBox("%s\nNo report file could be written on your computer (program folder, user data folder and "
              "temporary folder tried).",
              Rule);
  // In this fallback the box, the archive and the mail run inside the crashed process, so it is
  // tried last.
  if (!HandToHelper(written)) AskAndSend(written);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Needs ReportFile open. The code, address and registers go out before the stack walk and the
// variable list, so a second fault in those leaves the essential lines already written.
void WriteCrashReport(const sExceptionPointers* exception) {
  if (!exception) return;
  sAddressInfo where;
  platform::DescribeAddress(exception->address, false, &where);
  const sCrashContext& c = exception->context;
  Report("//=====================================================\r\n");
  Report("Exception code: %08X %s\r\n", exception->code, ExceptionCodeName(exception->code));
  Report("Fault address:  %016llX %02X:%08llX %s\r\n", U64(exception->address), where.section,
         U64(where.sectionOffset), where.module);
  Report("Signal: %d code %d  Data address: %016llX\r\n", exception->signal, exception->signalCode,
         U64(exception->dataAddress));
  Report("\r\nRegisters:\r\n");
  for (const sRegister& r : GeneralRegisters) Report("%s:%016llX\r\n", r.name, U64(c.*r.value));
  Report("CS:RIP:%04X:%016llX\r\n", c.cs, U64(c.rip));
  Report("SS:RSP:%04X:%016llX  RBP:%016llX\r\n", c.ss, U64(c.rsp), U64(c.rbp));
  Report("FS:%04X  GS:%04X\r\n", c.fs, c.gs);
  Report("Flags:%08llX  Trap:%llu  Error:%llX\r\n", U64(c.eflags), U64(c.trapno), U64(c.err));
  // Comes before the stack walk, which may find nothing to follow after a jump to a bad address.
  if (platform::OutsideCode(exception->address)) WriteBadJump(c.rsp);
  WalkCallStack(exception);
  Report("%sConfiguration Variables\r\n", SectionRule);
  if (VariableLister) VariableLister(WriteVariable, nullptr);
  Report("%sEnd Of debug.log\r\n", SectionRule);
  WriteLogTail();
  Report("\r\n");
}

void WalkCallStack(const sExceptionPointers* exception) {
  Report("\r\nCall stack:\r\n");
  Report("Address           Function            SourceFile\r\n");
  // The count bounds the loops below, and CRASH_MAX_FRAMES is the size of the three frame arrays.
  const int count = platform::CaptureCallStack(exception, Frames, CRASH_MAX_FRAMES);
  for (int i = 0; i < count; ++i) {
    // Every frame but the faulting one holds a return address.
    FrameIsReturn[i] = i > 0;
    platform::DescribeAddress(Frames[i], FrameIsReturn[i], &FrameInfo[i]);
  }
  // One lookup for the whole array, once the frames are described. The flags go along because a
  // return address lies behind its call and may already belong to the next source line.
  platform::LookupSourceLines(FrameInfo, FrameIsReturn, count);
  for (int i = 0; i < count; ++i) {
    const sAddressInfo& f = FrameInfo[i];
    // Without a symbol the frame is still given by section, offset and module, which can be
    // matched against the binary later.
    if (f.symbol[0])
      Report("%016llX  %s+%llX", U64(f.address), f.symbol, U64(f.symbolOffset));
    else
      Report("%016llX  %04X:%08llX %s", U64(f.address), f.section, U64(f.sectionOffset), f.module);
    if (f.function[0]) Report("  %s", f.function);
    if (f.sourceFile[0]) Report("  %s line %u", f.sourceFile, f.line);
    Report("\r\n");
  }
}

bool AddFileToZip(const char* path, const char* nameInZip, void* zip) {
  if (!path || !nameInZip || !zip) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;  // skipped, as a missing log is
  zip_fileinfo info{};
  uint32_t dosDateTime = 0;
  platform::FileDosDateTime(path, &dosDateTime);
  // minizip uses a non-zero dosDate in place of the separate date fields, which stay zero here.
  info.dosDate = dosDateTime;
  if (zipOpenNewFileInZip(zip, nameInZip, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) != ZIP_OK) {
    std::fclose(file);
    return false;
  }
  char block[4096];
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(block, 1, sizeof block, file)) > 0)
    ok = zipWriteInFileInZip(zip, block, static_cast<unsigned>(n)) == ZIP_OK;
  // fread returns 0 both at the end of the file and on an error, so ferror has to tell them apart.
  ok = !std::ferror(file) && ok;
  // The close stands before "&& ok" so that it runs even after a failed write; otherwise the entry
  // would stay open in the archive.
  ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  std::fclose(file);
  return ok;
}

bool PackCrashReport() {
  if (!ArchivePath[0]) return false;
  // APPEND_STATUS_CREATE starts a new archive, so entries from an earlier crash are not carried
  // along.
  zipFile zip = zipOpen(ArchivePath, APPEND_STATUS_CREATE);
  if (!zip) return false;
  const bool report = AddFileToZip(ReportPath, "Ravx.rpt", zip);
  // LogPath is filled in the helper, whose own log is not the crashed program's; in the crashed
  // process it is empty and logGetPath applies. A missing log does not fail the packing.
  AddFileToZip(LogPath[0] ? LogPath : logGetPath(), "debug.log", zip);
  // zipClose comes first in the test, so the archive is closed even when the report could not be
  // added.
  return zipClose(zip, nullptr) == ZIP_OK && report;
}

// Looks for the recipient in the same order as HandToHelper. If none is found, the dialog is still
// opened, with an empty address.
bool SendCrashReport() {
  char recipient[CRASH_PATH_SIZE] = {};
  if (const char* fromEnvironment = std::getenv(CRASH_MAIL_ENVIRONMENT))
    CopyTextField(recipient, fromEnvironment);
  if (!recipient[0] && VariableLister) VariableLister(FindRecipient, recipient);
  char user[64];
  platform::MailUserName(user, sizeof user);
  char subject[256];
  std::snprintf(subject, sizeof subject, "Debug report - %s - (Ravx %s %s - %s )", user, "v1.0", __DATE__, __TIME__);
  // The message points to the local subject and recipient buffers, so they must live until
  // SendMailWithDialog returns.
  sMailMessage message;
  message.subject = subject;
  message.body = "Please write what are you doing before the exception:";
  message.recipientName = "Morvane's Debug";
  message.recipientAddress = recipient;
  message.attachmentPath = ArchivePath;
  message.attachmentName = "DebugReport.zip";
  const int result = platform::SendMailWithDialog(message);
  if (result != SUCCESS_SUCCESS) {
    ShowSendFailure(result);
    return false;
  }
  return true;
}
