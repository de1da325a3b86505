// The signal layer, the helper-program runner and the mail layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>

#include <cstring>
#include <filesystem>

#include "platform/crash/Crash.h"
#include "platform/crash/CrashFile.h"
#include "platform/crash/Process.h"
#include "platform/crash/Symbols.h"
#include "platform/mail/Mail.h"
#include "tests/platform/crash/CrashTestSupport.h"

namespace {

// Checks the crash, process and mail layers against the running system: real signal actions, the
// process's own memory map, files in temporary folders and child programs. Tables of cases drive
// the signal, mapping and mail tests, each row naming its input and expected outcome. Signal
// actions, the alternate stack and PATH belong to the whole process, so the tests that change them
// must put them back for those that follow.
struct sCodeCase {
  int signal, signalCode;
  uint64_t dataAddress, stackPointer;
  uint32_t code;
};

TEST(CrashHandler, SignalsMapToExceptionCodes) {
  // One stack pointer serves every row. The second row's fault lies 8 bytes below it and must
  // count as a stack overflow, while the first row's 0x10 is nowhere near it and stays an access
  // violation.
  const uint64_t sp = 0x7ffd12340000ull;
  const sCodeCase cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0x10, sp, EXCEPTION_ACCESS_VIOLATION},
      {SIGSEGV, SEGV_ACCERR, sp - 8, sp, EXCEPTION_STACK_OVERFLOW},  // the push that hit the guard page
      {SIGBUS, BUS_ADRALN, 0x1001, sp, EXCEPTION_DATATYPE_MISALIGNMENT},
      {SIGBUS, BUS_ADRERR, 0x1000, sp, EXCEPTION_IN_PAGE_ERROR},
      {SIGFPE, FPE_INTDIV, 0, sp, EXCEPTION_INT_DIVIDE_BY_ZERO},
      {SIGFPE, FPE_FLTINV, 0, sp, EXCEPTION_FLT_INVALID_OPERATION},
      {SIGILL, ILL_PRVOPC, 0, sp, EXCEPTION_PRIV_INSTRUCTION},
      {SIGILL, ILL_ILLOPC, 0, sp, EXCEPTION_ILLEGAL_INSTRUCTION},
      // Sent by a program rather than raised by an instruction: the signal itself.
      {SIGSEGV, SI_TKILL, 0, sp, EXCEPTION_SIGNAL_BASE | SIGSEGV},
      {SIGABRT, SI_TKILL, 0, sp, EXCEPTION_SIGNAL_BASE | SIGABRT},
  };
  for (const sCodeCase& c : cases)
    EXPECT_EQ(platform::ExceptionCodeOfSignal(c.signal, c.signalCode, c.dataAddress, c.stackPointer), c.code)
        << "signal " << c.signal << " code " << c.signalCode;
  char text[64];
  // A code made from the signal base still carries the signal number, so the text is that signal's
  // own description.
  platform::ExceptionMessageText(EXCEPTION_SIGNAL_BASE | SIGABRT, text, sizeof text);
  EXPECT_STREQ(text, "Aborted");
}

// Neither handler is meant to run. They only give two recognisable addresses, one for each handler
// form, so that restoring is tested both with and without SA_SIGINFO.
void KeepSegv(int, siginfo_t*, void*) {}
void KeepBus(int) {}

bool SameAction(const struct sigaction& a, const struct sigaction& b) {
  // The two handler members share storage in sigaction, so reading sa_sigaction compares the
  // address for either form. The signal mask is not compared.
  return a.sa_flags == b.sa_flags && reinterpret_cast<void*>(a.sa_sigaction) == reinterpret_cast<void*>(b.sa_sigaction);
}

TEST(CrashHandler, InstallTakesEveryFatalSignalAndRemoveRestoresThePreviousHandlers) {
  const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  // The handler may already be in place when the test starts. It is taken out first, so that the
  // actions set below are the ones the next install finds, and the last line puts it back.
  const bool wasInstalled = platform::CrashHandlerInstalled();
  platform::RemoveCrashHandler();

  struct sigaction segv {}, bus {};
  segv.sa_sigaction = KeepSegv;
  segv.sa_flags = SA_SIGINFO;
  bus.sa_handler = KeepBus;
  ASSERT_EQ(sigaction(SIGSEGV, &segv, nullptr), 0);
  ASSERT_EQ(sigaction(SIGBUS, &bus, nullptr), 0);
  // The rest are set too (to the default), so that each earlier action carries the flags the C library adds when
  // it sets one, as the restored ones will.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (const int signal : {SIGFPE, SIGILL, SIGABRT}) ASSERT_EQ(sigaction(signal, &dfl, nullptr), 0);
  // Read back from the system rather than copied from the structs above, in the same order as
  // signals, so that index i means the same signal in every loop.
  struct sigaction before[5];
  for (int i = 0; i < 5; ++i) sigaction(signals[i], nullptr, &before[i]);
  // At 64 KB this stack is smaller than the 256 KB expected after the install, so keeping the
  // caller's stack would fail both checks on alt.
  char ownStack[1 << 16];
  stack_t own{};
  own.ss_sp = ownStack;
  own.ss_size = sizeof ownStack;
  stack_t saved{};
  ASSERT_EQ(sigaltstack(&own, &saved), 0);

  ASSERT_TRUE(platform::InstallCrashHandler(nullptr));
  for (int i = 0; i < 5; ++i) {
    struct sigaction now {};
    sigaction(signals[i], nullptr, &now);
    // SA_SIGINFO brings the fault address to the handler, and SA_ONSTACK lets it run when the
    // normal stack is exhausted.
    EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_ONSTACK), SA_SIGINFO | SA_ONSTACK) << signals[i];
    EXPECT_FALSE(SameAction(now, before[i])) << signals[i];
  }
  stack_t alt{};
  sigaltstack(nullptr, &alt);
  EXPECT_NE(alt.ss_sp, static_cast<void*>(ownStack));
  EXPECT_GE(alt.ss_size, 256u * 1024u);

  platform::RemoveCrashHandler();
  EXPECT_FALSE(platform::CrashHandlerInstalled());
  for (int i = 0; i < 5; ++i) {
    struct sigaction now {};
    sigaction(signals[i], nullptr, &now);
    EXPECT_TRUE(SameAction(now, before[i])) << signals[i];
  }
  sigaltstack(nullptr, &alt);
  EXPECT_EQ(alt.ss_sp, static_cast<void*>(ownStack));

  // ownStack is a local array, so the system must stop using it before the test returns. The
  // test's own handlers go next and the reinstall comes last, so that a later removal brings back
  // the defaults and not KeepSegv or KeepBus.
  sigaltstack(&saved, nullptr);
  signal(SIGSEGV, SIG_DFL);
  signal(SIGBUS, SIG_DFL);
  if (wasInstalled) platform::InstallCrashHandler(nullptr);
}

TEST(CrashFile, DosTimeIsTheLocalLastWriteTime) {
  test::cTempDir dir;
  const std::string file = dir.File("a.txt");
  test::WriteFile(file, "x");
  struct tm t {};
  t.tm_year = 120;  // 2020-05-17 13:45:58 local
  t.tm_mon = 4;
  t.tm_mday = 17;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 58;
  // A negative value lets mktime work out whether daylight saving applies on that date, so the
  // local hour stays 13 in any time zone.
  t.tm_isdst = -1;
  timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  uint32_t dos = 0;
  ASSERT_TRUE(platform::FileDosDateTime(file.c_str(), &dos));
  // The date half counts years from 1980, so 2020 is 40, above four bits of month and five of day.
  EXPECT_EQ(dos >> 16, (40u << 9) | (5u << 5) | 17u);
  // Seconds are stored in steps of two to fit five bits: 58 becomes 29.
  EXPECT_EQ(dos & 0xFFFF, (13u << 11) | (45u << 5) | 29u);

  times[0].tv_sec = times[1].tv_sec = 86400 * 400;  // 1971: before DOS time begins
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  ASSERT_TRUE(platform::FileDosDateTime(file.c_str(), &dos));
  // A time too early for the format is raised to its first day, 1 January 1980 at midnight: year
  // 0, month 1, day 1 and a zero time half. The call still succeeds, unlike for a missing file.
  EXPECT_EQ(dos, ((1u << 5) | 1u) << 16);
  EXPECT_FALSE(platform::FileDosDateTime(dir.File("missing").c_str(), &dos));
}

// The crash report's look-ups in the process's own map: code, data, a page with no access, a hole; lines of the map
// longer than the reader's buffer (a file with a long name) neither stop it nor confuse it.
TEST(CrashMap, FindsTheMappingAndReadsOnlyReadableWords) {
  test::cTempDir dir;
  std::string folder = dir.Path();
  // Each folder name stays under the usual 255-byte limit for one name, while four of them push
  // the path past 800 characters.
  for (int i = 0; i < 4; ++i) folder += "/" + std::string(200, 'a' + i);
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/mapped";
  test::WriteFile(file, std::string(4096, 'x'));
  const int fd = open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* named = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping outlives the descriptor, so the file still shows in the map.
  close(fd);
  ASSERT_NE(named, MAP_FAILED);
  char* pages = static_cast<char*>(mmap(nullptr, 3 * 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  munmap(pages + 2 * 4096, 4096);  // a hole after the no-access page
  const uint64_t stackWord = 0x1122334455667788ull;
  // Volatile keeps the word in memory, so that reading it through its address finds the value.
  const volatile uint64_t onStack = stackWord;

  const struct {
    const char* what;
    uint64_t address;
    bool found, readable, executable;
  } cases[] = {
      {"code", reinterpret_cast<uint64_t>(&platform::FindMapping), true, true, true},
      {"long-named file", reinterpret_cast<uint64_t>(named) + 100, true, true, false},
      {"stack", reinterpret_cast<uint64_t>(&onStack), true, true, false},
      {"no access", reinterpret_cast<uint64_t>(pages), true, false, false},
      {"hole", reinterpret_cast<uint64_t>(pages + 2 * 4096), false, false, false},
      {"null", 0, false, false, false},
  };
  for (const auto& c : cases) {
    // A fresh mapping for each row: where nothing is found, readable and executable must still be
    // false, and ReadStackWord must succeed exactly where the mapping is readable.
    platform::sMapping m;
    EXPECT_EQ(platform::FindMapping(c.address, &m), c.found) << c.what;
    EXPECT_EQ(m.readable, c.readable) << c.what;
    EXPECT_EQ(m.executable, c.executable) << c.what;
    uint64_t word = 0;
    EXPECT_EQ(platform::ReadStackWord(c.address, &word), c.readable) << c.what;
  }
  uint64_t word = 0;
  ASSERT_TRUE(platform::ReadStackWord(reinterpret_cast<uint64_t>(&onStack), &word));
  EXPECT_EQ(word, stackWord);

  char map[256 * 1024];
  bool cut = true;
  const size_t length = platform::ReadMemoryMap(map, sizeof map, &cut);
  EXPECT_FALSE(cut);
  EXPECT_EQ(length, std::strlen(map));
  EXPECT_NE(std::string(map).find(file), std::string::npos);
  char small[64];
  // A short buffer is filled to 63 characters, leaving one byte for the terminator, and the cut is
  // reported.
  EXPECT_EQ(platform::ReadMemoryMap(small, sizeof small, &cut), sizeof small - 1);
  EXPECT_TRUE(cut);
  // Only two pages are left to release. The third was unmapped above, and its addresses may since
  // belong to another mapping.
  munmap(pages, 2 * 4096);
  munmap(named, 4096);
}

TEST(CrashFile, ReadTailKeepsTheEndOfTheFile) {
  test::cTempDir dir;
  test::WriteFile(dir.File("log"), "0123456789");
  // Room for four characters and the terminator, so the last four of the ten digits remain.
  char tail[5];
  EXPECT_EQ(platform::CrashFileReadTail(dir.File("log").c_str(), tail, sizeof tail), 4u);
  EXPECT_STREQ(tail, "6789");
  // A missing file gives an empty string, not the tail left from the call before.
  EXPECT_EQ(platform::CrashFileReadTail(dir.File("none").c_str(), tail, sizeof tail), 0u);
  EXPECT_STREQ(tail, "");
}

TEST(Process, FindsOnlyExecutableFilesOnThePath) {
  test::cTempDir dir;
  std::filesystem::create_directories(dir.File("bin"));
  test::MakeRecordingProgram(dir.Path(), "tool");  // in the current folder only
  test::WriteFile(dir.File("bin/plain"), "not a program");
  char path[512];
  {
    test::cScopedEnv env("PATH", (":" + dir.File("bin")).c_str());
    EXPECT_FALSE(platform::FindProgram("tool", path, sizeof path));  // an empty entry is not the current folder
    // The file is on the path but was written without execute permission.
    EXPECT_FALSE(platform::FindProgram("plain", path, sizeof path));
  }
  test::cScopedEnv env("PATH", (dir.File("bin") + ":" + dir.Path()).c_str());
  ASSERT_TRUE(platform::FindProgram("tool", path, sizeof path));
  EXPECT_EQ(std::string(path), dir.File("tool"));
  // Joined to the bin entry this would reach the real tool, so the refusal comes from the slash in
  // the name.
  EXPECT_FALSE(platform::FindProgram("../tool", path, sizeof path));
  char tiny[8];
  // A path that does not fit is a failure, never a shortened path.
  EXPECT_FALSE(platform::FindProgram("tool", tiny, sizeof tiny));
}

TEST(Process, RunsWithAnArgumentVectorAndCapturesOutput) {
  test::cTempDir dir;
  const std::string tool = test::MakeRecordingProgram(dir.Path(), "tool", 3);
  // The blank and the shell syntax must arrive as plain arguments. Had a shell read them, the
  // first would split in two and the second would create the file checked for below.
  const char* argv[] = {"tool", "a b", "$(touch hacked)", "--x", nullptr};
  EXPECT_EQ(platform::RunProgram(tool.c_str(), argv, nullptr, 0, nullptr, -1), 3);
  EXPECT_EQ(test::ReadFile(tool + ".args"), "a b\n$(touch hacked)\n--x\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("hacked")));

  const char* echo[] = {"sh", "-c", "printf 'line one\\nline two\\n'", nullptr};
  // Holds eight characters and the terminator, while the command prints 18. The exit code must
  // still be 0.
  char out[9];
  size_t length = 0;
  EXPECT_EQ(platform::RunProgram("/bin/sh", echo, out, sizeof out, &length, 5000), 0);
  EXPECT_EQ(length, 8u);  // cut to the buffer, the rest drained
  EXPECT_STREQ(out, "line one");

  const char* hang[] = {"sh", "-c", "sleep 30", nullptr};
  // Running past the 200 ms limit gives -1, as does a program that cannot be started, so the
  // result alone does not tell them apart.
  EXPECT_EQ(platform::RunProgram("/bin/sh", hang, out, sizeof out, &length, 200), -1);
  const char* none[] = {"missing", nullptr};
  EXPECT_EQ(platform::RunProgram(dir.File("missing").c_str(), none, out, sizeof out, &length, 200), -1);
}

struct sMailCase {
  const char* name;
  bool mailer;
  int mailerExit;
  const char* address;
  bool attachment;
  int result;
};

TEST(Mail, HandsTheMessageToTheMailProgramOnlyWhenItCanBeSent) {
  const sMailCase cases[] = {
      {"sent", true, 0, "debug@example.org", true, SUCCESS_SUCCESS},
      {"no mail program", false, 0, "debug@example.org", true, MAPI_E_NOT_SUPPORTED},
      {"no address", true, 0, "", true, MAPI_E_INVALID_RECIPS},
      {"address as an option", true, 0, "--utf8@example.org", true, MAPI_E_INVALID_RECIPS},
      {"address with a blank", true, 0, "a b@example.org", true, MAPI_E_INVALID_RECIPS},
      {"address with a query", true, 0, "a@example.org?cc=x@y", true, MAPI_E_INVALID_RECIPS},
      {"not an address", true, 0, "debug", true, MAPI_E_INVALID_RECIPS},
      {"no attachment", true, 0, "debug@example.org", false, MAPI_E_ATTACHMENT_NOT_FOUND},
      {"mail program fails", true, 4, "debug@example.org", true, MAPI_E_FAILURE},
  };
  for (const sMailCase& c : cases) {
    // A new folder for each row, so that arguments recorded by one row cannot pass for a run in
    // the next.
    test::cTempDir dir;
    std::filesystem::create_directories(dir.File("bin"));
    if (c.mailer) test::MakeRecordingProgram(dir.File("bin"), "xdg-email", c.mailerExit);
    // PATH holds this folder alone, which hides any mail program installed on the machine and
    // makes the row without one hold.
    test::cScopedEnv env("PATH", dir.File("bin").c_str());
    const std::string archive = dir.File("DebugReport.zip");
    if (c.attachment) test::WriteFile(archive, "PK");
    sMailMessage m;
    m.subject = "Debug report - me - (Ravx v1.0 x - y )";
    m.body = "Please write what are you doing before the exception:";
    m.recipientName = "Morvane's Debug";
    m.recipientAddress = c.address;
    m.attachmentPath = archive.c_str();
    m.attachmentName = "DebugReport.zip";
    EXPECT_EQ(platform::SendMailWithDialog(m), c.result) << c.name;
    // The recording program leaves this file when it runs, so its presence shows whether the mail
    // program was started. Refused messages must never get that far.
    const bool ran = std::filesystem::exists(dir.File("bin/xdg-email.args"));
    EXPECT_EQ(ran, c.result == SUCCESS_SUCCESS || c.result == MAPI_E_FAILURE) << c.name;
    if (c.result == SUCCESS_SUCCESS) {
      // The address comes last, after the options, and the archive goes by its full path. Neither
      // the recipient's name nor the attachment's name is passed on.
      EXPECT_EQ(test::ReadFile(dir.File("bin/xdg-email.args")),
                "--subject\nDebug report - me - (Ravx v1.0 x - y )\n--body\n"
                "Please write what are you doing before the exception:\n--attach\n" +
                    archive + "\ndebug@example.org\n");
    }
  }
}

}  // namespace
