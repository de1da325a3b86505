// The crash reporter: report path rule, the report and the archive made by a real crash in a child process, and
// the mail step's outcome.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kernel/CrashReporter.h"
#include "kernel/Variables.h"
#include "kernel/Log.h"
#include "platform/crash/CrashFile.h"
#include "platform/crash/Process.h"
#include "platform/mail/Mail.h"
#include "tests/platform/crash/CrashTestSupport.h"

namespace {

constexpr char Caption[] = "Morvane's EXCEPTION HANDLER";
constexpr char Rule[] = "=====================================================\n";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CrashReporter, ReportPathReplacesALongExtensionOrAppendsOne) {
  const struct {
    const char* program;
    const char* report;
  } cases[] = {
      {"/opt/game/Ravx", "/opt/game/Ravx.RPT"},
      {"/opt/game/Ravx.exe", "/opt/game/Ravx.RPT"},
      {"/opt/game/Ravx.bin.old", "/opt/game/Ravx.bin.RPT"},
      {"/opt/game/Ravx.so", "/opt/game/Ravx.so.RPT"},              // too short to be replaced
      {"/home/u/.local/bin/Ravx", "/home/u/.local/bin/Ravx.RPT"},  // a point in a folder is no extension
      {"/opt/game/.Ravx", "/opt/game/.Ravx.RPT"},
      {"Ravx", "Ravx.RPT"},
  };
  for (const auto& c : cases) {
    char report[CRASH_PATH_SIZE];
    ASSERT_TRUE(CrashReportPathOf(c.program, report, sizeof report)) << c.program;
    EXPECT_STREQ(report, c.report);
  }
  const std::string longPath = "/" + std::string(CRASH_PATH_SIZE - 5, 'a');  // fits, its report does not
  char report[CRASH_PATH_SIZE];
  EXPECT_FALSE(CrashReportPathOf(longPath.c_str(), report, sizeof report));
  EXPECT_STREQ(report, "");
}

// Ravx and the test programs install the reporter before main; its paths follow the program's own file.
TEST(CrashReporter, InstalledAtStartUpWithPathsBesideTheProgram) {
  struct sigaction now {};
  sigaction(SIGSEGV, nullptr, &now);
  EXPECT_TRUE(platform::CrashHandlerInstalled());
  EXPECT_TRUE(now.sa_flags & SA_ONSTACK);
  char program[CRASH_PATH_SIZE];
  ASSERT_TRUE(platform::ProgramPath(program, sizeof program));
  EXPECT_EQ(std::string(GetCrashReportPath()), std::string(program) + ".RPT");
  EXPECT_EQ(std::string(GetCrashArchivePath()),
            std::filesystem::path(program).parent_path().string() + "/DebugReport.zip");
}

TEST(CrashReporter, LongProgramPathsAreRefused) {
  const std::string longPath = "/" + std::string(CRASH_PATH_SIZE, 'a') + "/Ravx";
  EXPECT_FALSE(SetCrashProgramPath(longPath.c_str()));
  EXPECT_STREQ(GetCrashReportPath(), "");
  EXPECT_STREQ(GetCrashArchivePath(), "");
  EXPECT_FALSE(PackCrashReport());
  InstallExceptionFilter();  // back to the program's own paths
  EXPECT_STRNE(GetCrashReportPath(), "");
}

TEST(CrashReporter, OnlyVariablesThatAreSafeToShowAreListed) {
  const struct {
    const char* name;
    bool pointer, safe;
  } cases[] = {
      {"Game.MaxPlayers", false, true},    {"Player.Name", true, false},       {"System.HWND", false, false},
      {"global_win32_hwnd", false, false}, {"Network.KillBot", false, false},  {"Listing.GameKey", false, false},
      {"Net.SECRET", false, false},        {"Server.Password", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(CrashVariableIsSafe(c.name, c.pointer), c.safe) << c.name;
}

// ---- A real crash in a child process ----

struct sBox {
  std::string caption, text;
  unsigned type;
};

std::vector<sBox> ReadBoxes(const std::string& path) {
  std::vector<sBox> boxes;
  const std::string all = test::ReadFile(path);
  size_t at = 0;
  while (at < all.size()) {
    const size_t end = all.find('\x1e', at);
    const std::string record = all.substr(at, end - at);
    const size_t a = record.find('\x1f'), b = record.find('\x1f', a + 1);
    boxes.push_back({record.substr(0, a), record.substr(a + 1, b - a - 1),
                     static_cast<unsigned>(std::stoul(record.substr(b + 1)))});
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return boxes;
}

volatile int* GuardPage = nullptr;

void TouchGuardPage() { *GuardPage = 1; }
void Abort() { std::abort(); }
// A call through a bad function pointer: the pc lands on a page that holds no code. The sanitizer's function type
// check would read the target's first bytes before the call and fault in here instead.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
__attribute__((noinline)) void CallIntoUnmappedPage() {
  void (*volatile jump)() = reinterpret_cast<void (*)()>(const_cast<int*>(GuardPage));
  jump();
  asm volatile("");  // no tail call: the return address must point back in here
}
template <int S>
void Raise() {
  raise(S);
}

// The helper process of the heap test; the other crash tests keep the whole work in the handler.
const char* Helper = nullptr;

// Forks; the child takes the reporter as a crashing program would (paths for "<dir>/Ravx", its log in the folder,
// boxes answered with `answer` and recorded), runs `prepare`, installs the filter and runs `crash`. Returns the
// child's wait status.
int CrashInChild(const std::string& dir, int answer, void (*prepare)(), void (*crash)(),
                 const std::string& program = "", const std::string& report = "") {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    RemoveExceptionFilter();
    GuardPage = static_cast<volatile int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    const std::string boxes = dir + "/boxes.txt";
    platform::SetMessageBoxHook([boxes, answer](HWND, const std::string& text, const std::string& caption, UINT type) {
      if (FILE* f = std::fopen(boxes.c_str(), "ab")) {
        std::fprintf(f, "%s\x1f%s\x1f%u\x1e", caption.c_str(), text.c_str(), type);
        std::fclose(f);
      }
      return answer;
    });
    logOpen();
    logWrite("before the crash");
    if (prepare) prepare();
    InstallExceptionFilter();
    SetCrashReportHelper(Helper);
    SetCrashProgramPath((program.empty() ? dir + "/Ravx" : program).c_str());
    if (!report.empty()) SetCrashReportPath(report.c_str());
    crash();
    _exit(99);
  }
  // A reporter that hangs (on a lock it cannot get) fails the test instead of stalling the suite.
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
    if (waited > 60000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(20 * 1000);
  }
  return status;
}

// The previous handlers are the default actions (a sanitizer build has its own in their place).
void DefaultActions() {
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(s, SIG_DFL);
}

void ExitFromPreviousHandler(int, siginfo_t*, void*) { _exit(42); }
void PreviousSegvHandler() {
  struct sigaction a {};
  a.sa_sigaction = ExitFromPreviousHandler;
  a.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &a, nullptr);
}

struct sZipEntry {
  std::string content;
  int method;
  unsigned long dosDate;
};

std::map<std::string, sZipEntry> ReadZip(const std::string& path) {
  std::map<std::string, sZipEntry> entries;
  unzFile zip = unzOpen(path.c_str());
  if (!zip) return entries;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char name[256];
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string content(info.uncompressed_size, '\0');
    if (unzOpenCurrentFile(zip) != UNZ_OK) break;
    const int n = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
    unzCloseCurrentFile(zip);
    content.resize(n < 0 ? 0 : static_cast<size_t>(n));
    entries[name] = {content, static_cast<int>(info.compression_method), info.dosDate};
  }
  unzClose(zip);
  return entries;
}

unsigned long DosTimeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  struct tm t {};
  localtime_r(&st.st_mtime, &t);
  return (static_cast<unsigned long>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday) << 16) |
         static_cast<unsigned long>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

TEST(CrashReporterDeath, SegvWritesTheReportAndYesMailsTheArchive) {
  test::cTempDir dir;
  std::filesystem::create_directories(dir.File("bin"));
  test::MakeRecordingProgram(dir.File("bin"), "xdg-email");
  const char* path = std::getenv("PATH");
  test::cScopedEnv env("PATH", (dir.File("bin") + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  test::cScopedEnv mail(CRASH_MAIL_ENVIRONMENT, "debug@example.org");

  const int status = CrashInChild(dir.Path(), IDYES, DefaultActions, TouchGuardPage);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;  // handed on to the default action
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  const std::string reportPath = dir.File("Ravx.RPT");
  const std::string report = test::ReadFile(reportPath);
  EXPECT_EQ(report.rfind("//=====================================================\r\n"
                         "Exception code: C0000005 ACCESS_VIOLATION\r\nFault address:  ",
                         0),
            0u)
      << report;
  for (const char* part : {"\r\nRegisters:\r\nRAX:", "\r\nR15:", "\r\nCS:RIP:", "\r\nSS:RSP:", "  RBP:", "\r\nFlags:",
                           "\r\nCall stack:\r\n", "========================\r\nConfiguration Variables\r\n",
                           "========================\r\nEnd Of debug.log\r\n", "before the crash\r\n"})
    EXPECT_TRUE(Contains(report, part)) << part << "\n" << report;
  char tool[512];
  // The instrumented test program is large: on a busy machine its line lookup can outlast the reporter's patience.
  if (!test::SANITIZED && platform::FindProgram("addr2line", tool, sizeof tool)) {
    EXPECT_TRUE(Contains(report, "TouchGuardPage()  ")) << report;  // the faulting function and line
    EXPECT_TRUE(Contains(report, "CrashReporterTest.cpp line ")) << report;
  }

  const std::vector<sBox> boxes = ReadBoxes(dir.File("boxes.txt"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, Caption);
  EXPECT_EQ(boxes[0].type, unsigned(MB_YESNO | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST));
  EXPECT_EQ(boxes[0].text.rfind(std::string(Rule) + " Exception code: C0000005 ACCESS_VIOLATION\n Fault address:  ", 0),
            0u)
      << boxes[0].text;
  EXPECT_TRUE(Contains(boxes[0].text, std::string(Rule) + "\nThe report file generated on your computer: '" +
                                          reportPath + "'\n\nDo you want to send"));
  EXPECT_EQ(boxes[1].caption, Caption);
  EXPECT_EQ(boxes[1].text, "Thank you!");
  EXPECT_EQ(boxes[1].type, unsigned(MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST));

  const std::string archive = dir.File("DebugReport.zip");
  const auto entries = ReadZip(archive);
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_TRUE(entries.count("Ravx.rpt") && entries.count("debug.log"));
  EXPECT_EQ(entries.at("Ravx.rpt").content, report);
  EXPECT_EQ(entries.at("debug.log").content, test::ReadFile(dir.File("debug.log")));
  for (const auto& [name, entry] : entries) EXPECT_EQ(entry.method, Z_DEFLATED) << name;
  EXPECT_EQ(entries.at("Ravx.rpt").dosDate, DosTimeOf(reportPath));
  EXPECT_EQ(entries.at("debug.log").dosDate, DosTimeOf(dir.File("debug.log")));

  const std::string args = test::ReadFile(dir.File("bin/xdg-email.args"));
  EXPECT_TRUE(Contains(args, "--attach\n" + archive + "\n")) << args;
  EXPECT_TRUE(Contains(args, "\ndebug@example.org\n")) << args;
  EXPECT_TRUE(Contains(args, "--subject\nDebug report - ")) << args;
}

TEST(CrashReporterDeath, NoLeavesOnlyTheReportAndChainsToThePreviousHandler) {
  test::cTempDir dir;
  test::cScopedEnv env("PATH", dir.Path().c_str());  // no addr2line, no mail program
  const int status = CrashInChild(dir.Path(), IDNO, PreviousSegvHandler, TouchGuardPage);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 42);
  const std::string report = test::ReadFile(dir.File("Ravx.RPT"));
  EXPECT_TRUE(Contains(report, "Exception code: C0000005 ACCESS_VIOLATION\r\n")) << report;
  EXPECT_TRUE(Contains(report, "\r\nCall stack:\r\n")) << report;
  // A fault inside code needs no caller from the stack and no map.
  EXPECT_FALSE(Contains(report, "[RSP]")) << report;
  EXPECT_FALSE(Contains(report, "Memory map")) << report;
  EXPECT_EQ(ReadBoxes(dir.File("boxes.txt")).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("DebugReport.zip")));
}

// The unwinder cannot walk from a pc outside every piece of code: the report names the caller from the return
// address at the top of the stack and holds the memory map.
TEST(CrashReporterDeath, AJumpToABadAddressNamesTheCallerAndListsTheMap) {
  test::cTempDir dir;
  const int status = CrashInChild(dir.Path(), IDNO, DefaultActions, CallIntoUnmappedPage);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  const std::string report = test::ReadFile(dir.File("Ravx.RPT"));
  char program[CRASH_PATH_SIZE];
  ASSERT_TRUE(platform::ProgramPath(program, sizeof program));
  const size_t caller = report.find("\r\n[RSP] ");
  ASSERT_NE(caller, std::string::npos) << report;
  const std::string callerLine = report.substr(caller + 2, report.find("\r\n", caller + 2) - caller - 2);
  EXPECT_TRUE(Contains(callerLine, program)) << callerLine;  // the module
  char tool[512];
  if (!test::SANITIZED && platform::FindProgram("addr2line", tool, sizeof tool)) {
    EXPECT_TRUE(Contains(callerLine, "CallIntoUnmappedPage()  ")) << callerLine;
    // The walk cannot start at the bad address; it starts at the caller.
    const size_t stack = report.find("\r\nCall stack:\r\n");
    ASSERT_NE(stack, std::string::npos) << report;
    const std::string walk = report.substr(stack, report.find("Configuration Variables") - stack);
    EXPECT_TRUE(Contains(walk, "CallIntoUnmappedPage()  ")) << report;
  }
  const size_t map = report.find("========================\r\nMemory map\r\n");
  ASSERT_NE(map, std::string::npos) << report;
  EXPECT_LT(map, report.find("Call stack:"));
  for (const std::string& part : {std::string("[stack]"), std::string(" r-xp "), std::string(program)})
    EXPECT_TRUE(Contains(report.substr(map), part)) << part << "\n" << report.substr(map);
}

TEST(CrashReporterDeath, SentSignalsAreNamedByTheSystemAndEndTheProcess) {
  const struct {
    int signal;
    void (*crash)();
    const char* line;
  } cases[] = {
      {SIGABRT, Abort, "Exception code: E0000006 Aborted\r\n"},
      {SIGBUS, Raise<SIGBUS>, "Exception code: E0000007 Bus error\r\n"},
      {SIGFPE, Raise<SIGFPE>, "Exception code: E0000008 Floating point exception\r\n"},
      {SIGILL, Raise<SIGILL>, "Exception code: E0000004 Illegal instruction\r\n"},
  };
  for (const auto& c : cases) {
    test::cTempDir dir;
    test::cScopedEnv env("PATH", dir.Path().c_str());
    const int status = CrashInChild(dir.Path(), IDNO, DefaultActions, c.crash);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.line << " status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_TRUE(Contains(test::ReadFile(dir.File("Ravx.RPT")), c.line)) << c.line;
  }
}

// The report goes where it can be written and the box names that place: a program folder that cannot take it
// (read-only, as installed programs are) or a full disk moves it to the user's data folder, then to the temporary
// folder; when none takes it, the box says so and asks nothing.
TEST(CrashReporterDeath, TheReportGoesWhereItCanBeWrittenAndTheBoxSaysWhere) {
  const struct {
    const char* name;
    const char* program;  // under the test folder; "blocker" is a file, so nothing can be made below it
    const char* data;     // XDG_DATA_HOME under the test folder
    const char* temp;     // TMPDIR under the test folder
    const char* expected;  // the report, empty: none
  } cases[] = {
      {"program folder", "/Ravx", "/data", "/tmp", "/Ravx.RPT"},
      {"read-only program folder", "/blocker/Ravx", "/data", "/tmp", "/data/ravx/Ravx.RPT"},
      {"full disk", "/Ravx", "/data", "/tmp", "/data/ravx/full"},  // the report path set to /dev/full
      {"temporary folder", "/blocker/Ravx", "/blocker/data", "/tmp", "/tmp/Ravx.RPT"},
      {"nowhere", "/blocker/Ravx", "/blocker/data", "/blocker/tmp", ""},
  };
  for (const auto& c : cases) {
    test::cTempDir dir;
    test::WriteFile(dir.File("blocker"), "a file, not a folder");
    std::filesystem::create_directories(dir.File("tmp"));
    test::cScopedEnv path("PATH", dir.Path().c_str());
    test::cScopedEnv data("XDG_DATA_HOME", (dir.Path() + c.data).c_str());
    test::cScopedEnv temp("TMPDIR", (dir.Path() + c.temp).c_str());
    const bool full = std::string(c.name) == "full disk";
    const int status = CrashInChild(dir.Path(), IDNO, DefaultActions, TouchGuardPage, dir.Path() + c.program,
                                    full ? "/dev/full" : "");
    ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
    const std::vector<sBox> boxes = ReadBoxes(dir.File("boxes.txt"));
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    if (c.expected[0]) {
      const std::string report = dir.Path() + c.expected;
      EXPECT_TRUE(Contains(test::ReadFile(report), "Exception code: C0000005 ACCESS_VIOLATION\r\n")) << c.name;
      EXPECT_TRUE(Contains(boxes[0].text, "The report file generated on your computer: '" + report + "'"))
          << c.name << "\n" << boxes[0].text;
      EXPECT_EQ(boxes[0].type & MB_YESNO, unsigned(MB_YESNO)) << c.name;
    } else {
      EXPECT_FALSE(Contains(boxes[0].text, "generated")) << boxes[0].text;
      EXPECT_TRUE(Contains(boxes[0].text, "No report file could be written")) << boxes[0].text;
      EXPECT_EQ(boxes[0].type & MB_YESNO, 0u) << c.name;
    }
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// glibc finds the second free of a large block with the heap's lock held and aborts there; a second thread makes it
// take that lock at all.
void CrashInsideTheHeap() {
  std::thread([] {
    for (;;) pause();
  }).detach();
  char* volatile block = static_cast<char*>(std::malloc(64 * 1024));
  std::free(block);
  std::free(block);
}

// The handler allocates nothing: with the heap locked by the crash it still writes the report, its helper process
// asks, and the process ends.
TEST(CrashReporterDeath, ACrashInsideTheHeapIsReportedByTheHelperAndEnds) {
  if (test::SANITIZED) GTEST_SKIP() << "the sanitizer's own heap reports a double free itself";
  test::cTempDir dir;
  test::cScopedEnv boxes("RAVX_TEST_BOXES", dir.File("boxes.txt").c_str());
  test::cScopedEnv answer("RAVX_TEST_ANSWER", std::to_string(IDNO).c_str());
  Helper = RAVX_CRASH_HELPER;
  const int status = CrashInChild(dir.Path(), IDNO, DefaultActions, CrashInsideTheHeap);
  Helper = nullptr;
  ASSERT_NE(status, -1) << "the crashed process did not end";
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  const std::string report = test::ReadFile(dir.File("Ravx.RPT"));
  EXPECT_TRUE(Contains(report, "Exception code: E0000006 Aborted\r\n")) << report;
  EXPECT_TRUE(Contains(report, "End Of debug.log\r\n")) << report;
  const std::vector<sBox> shown = ReadBoxes(dir.File("boxes.txt"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(Contains(shown[0].text, "The report file generated on your computer: '" + dir.File("Ravx.RPT") + "'"))
      << shown[0].text;
}

// ---- The Yes path without a crash: the filter called directly ----

class CrashReporterMail : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.File("bin"));
    ASSERT_TRUE(SetCrashProgramPath(dir.File("Ravx").c_str()));
    exception.code = EXCEPTION_INT_DIVIDE_BY_ZERO;
    exception.address = reinterpret_cast<uint64_t>(&Abort);
    exception.context.rip = exception.address;
    exception.signal = SIGFPE;
    exception.signalCode = FPE_INTDIV;
  }
  void TearDown() override {
    SetCrashVariableLister(nullptr);
    InstallExceptionFilter();
  }
  std::vector<std::string> Texts(const test::cBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    return texts;
  }
  test::cTempDir dir;
  sExceptionPointers exception{};
};

TEST_F(CrashReporterMail, ThankYouOnlyWhenTheMailProgramTookTheArchive) {
  const struct {
    const char* name;
    bool mailer;
    int mailerExit;
    const char* address;
    const char* last;
  } cases[] = {
      {"sent", true, 0, "debug@example.org", "Thank you!"},
      {"no mail program", false, 0, "debug@example.org", "Can't send the message\n Error Code: 26"},
      {"no address set", true, 0, nullptr, "Can't send the message\n Error Code: 25"},
      {"mail program failed", true, 1, "debug@example.org", "Can't send the message\n Error Code: 2"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir.File("bin"));
    std::filesystem::create_directories(dir.File("bin"));
    if (c.mailer) test::MakeRecordingProgram(dir.File("bin"), "xdg-email", c.mailerExit);
    test::cScopedEnv env("PATH", dir.File("bin").c_str());
    test::cScopedEnv mail(CRASH_MAIL_ENVIRONMENT, c.address);
    test::cBoxRecorder boxes(IDYES);
    EXPECT_EQ(ExceptionFilter(&exception), EXCEPTION_CONTINUE_SEARCH);
    const auto texts = Texts(boxes);
    ASSERT_EQ(texts.size(), 2u) << c.name;
    EXPECT_TRUE(Contains(texts[0], " Exception code: C0000094 INT_DIVIDE_BY_ZERO\n")) << c.name;
    EXPECT_EQ(texts[1], c.last) << c.name;
    EXPECT_EQ(boxes.boxes[1].caption, Caption);
    EXPECT_TRUE(std::filesystem::exists(dir.File("DebugReport.zip")));
  }
}

void ListVariables(CrashVariableVisitor visit, void* context) {
  visit("Game.MaxPlayers", "16", false, context);
  visit("Global_WIN32_hWnd", "140737", false, context);
  visit("Player.Data", "0x7fff0000", true, context);
  visit("Listing.SecretKey", "abcdef", false, context);
  visit("Player.Name", "two\nlines", false, context);
  visit("Debug.ReportMail", "config@example.org", false, context);
}

TEST_F(CrashReporterMail, ConfigurationGivesTheAddressAndTheSafeVariables) {
  test::MakeRecordingProgram(dir.File("bin"), "xdg-email");
  test::cScopedEnv env("PATH", dir.File("bin").c_str());
  test::cScopedEnv mail(CRASH_MAIL_ENVIRONMENT, nullptr);
  SetCrashVariableLister(ListVariables);
  test::cBoxRecorder boxes(IDYES);
  ExceptionFilter(&exception);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "Thank you!");
  EXPECT_TRUE(Contains(test::ReadFile(dir.File("bin/xdg-email.args")), "\nconfig@example.org\n"));
  const std::string report = test::ReadFile(dir.File("Ravx.RPT"));
  const size_t from = report.find("Configuration Variables\r\n");
  const size_t to = report.find("End Of debug.log");
  ASSERT_NE(from, std::string::npos);
  EXPECT_EQ(report.substr(from, to - from),
            "Configuration Variables\r\n\tGame.MaxPlayers = 16\r\n\tPlayer.Name = two?lines\r\n"
            "\tDebug.ReportMail = config@example.org\r\n========================\r\n");
}

TEST_F(CrashReporterMail, DefaultListerShowsTheProgramVariablesButNoPointers) {
  test::cScopedEnv env("PATH", dir.File("bin").c_str());
  cVariables::CreateAVar("Graphics.Gamma", 1.5f);
  cVariables::CreateAVar("System.Render", 0);
  cVariables::SetPtr("System.Render", &exception);
  test::cBoxRecorder boxes(IDNO);
  ExceptionFilter(&exception);
  const std::string report = test::ReadFile(dir.File("Ravx.RPT"));
  EXPECT_TRUE(Contains(report, "\tGraphics.Gamma = 1 (1.5)\r\n"));
  EXPECT_FALSE(Contains(report, "System.Render"));
  cVariables::Clear();
}

TEST_F(CrashReporterMail, AnArchiveThatCannotBeMadeIsNotMailed) {
  test::MakeRecordingProgram(dir.File("bin"), "xdg-email");
  test::cScopedEnv env("PATH", dir.File("bin").c_str());
  test::cScopedEnv mail(CRASH_MAIL_ENVIRONMENT, "debug@example.org");
  std::filesystem::create_directories(dir.File("DebugReport.zip"));  // in the way of the archive
  test::cBoxRecorder boxes(IDYES);
  ExceptionFilter(&exception);
  const auto texts = Texts(boxes);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "Can't send the message\n Error Code: 11");
  EXPECT_FALSE(std::filesystem::exists(dir.File("bin/xdg-email.args")));
}

}  // namespace
