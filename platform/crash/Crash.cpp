#include "platform/crash/Crash.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int SignalCount = sizeof FatalSignals / sizeof FatalSignals[0];
// Room for the whole report path: formatting, the message box and the archive run on this stack.
constexpr size_t AltStackSize = 1u << 20;
// A fault this close to the stack pointer hit the stack's guard page.
constexpr uint64_t StackGuardReach = 64 * 1024;
constexpr int AnyCode = 0;

struct sSignalCode {
  int signal;
  int signalCode;  // AnyCode: every code raised by the processor
  uint32_t code;
};
constexpr sSignalCode SignalCodes[] = {
    {SIGSEGV, AnyCode, EXCEPTION_ACCESS_VIOLATION},
    {SIGBUS, BUS_ADRALN, EXCEPTION_DATATYPE_MISALIGNMENT},
    {SIGBUS, AnyCode, EXCEPTION_IN_PAGE_ERROR},
    {SIGFPE, FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},
    {SIGFPE, FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
    {SIGFPE, FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
    {SIGFPE, FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
    {SIGFPE, FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},
    {SIGFPE, FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
    {SIGFPE, FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
    {SIGFPE, FPE_FLTSUB, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
    {SIGILL, ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
    {SIGILL, ILL_PRVREG, EXCEPTION_PRIV_INSTRUCTION},
    {SIGILL, AnyCode, EXCEPTION_ILLEGAL_INSTRUCTION},
};

alignas(16) char AltStackMemory[AltStackSize];
ExceptionFilterProc Filter = nullptr;
bool Installed = false;
struct sigaction Previous[SignalCount];
stack_t PreviousAltStack;
// The thread that is reporting; a second crashing thread waits for it, a fault inside the report goes straight on.
std::atomic<long> Reporter{0};
std::atomic<bool> ReportDone{false};

int SignalIndex(int signal) {
  for (int i = 0; i < SignalCount; ++i)
    if (FatalSignals[i] == signal) return i;
  return -1;
}

long ThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

void FillContext(const ucontext_t* uc, sCrashContext* c) {
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  c->rax = g[REG_RAX];
  c->rbx = g[REG_RBX];
  c->rcx = g[REG_RCX];
  c->rdx = g[REG_RDX];
  c->rsi = g[REG_RSI];
  c->rdi = g[REG_RDI];
  c->rbp = g[REG_RBP];
  c->rsp = g[REG_RSP];
  c->r8 = g[REG_R8];
  c->r9 = g[REG_R9];
  c->r10 = g[REG_R10];
  c->r11 = g[REG_R11];
  c->r12 = g[REG_R12];
  c->r13 = g[REG_R13];
  c->r14 = g[REG_R14];
  c->r15 = g[REG_R15];
  c->rip = g[REG_RIP];
  c->eflags = g[REG_EFL];
  c->err = g[REG_ERR];
  c->trapno = g[REG_TRAPNO];
  // cs, gs, fs and ss in four 16-bit fields
  const uint64_t seg = static_cast<uint64_t>(g[REG_CSGSFS]);
  c->cs = static_cast<uint16_t>(seg);
  c->gs = static_cast<uint16_t>(seg >> 16);
  c->fs = static_cast<uint16_t>(seg >> 32);
  c->ss = static_cast<uint16_t>(seg >> 48);
#else
  (void)uc;
  std::memset(c, 0, sizeof *c);
#endif
}

// Hands the signal to whatever was there before: a handler is called as the kernel would; the default action is
// restored and, for a signal that was sent rather than raised by a faulting instruction, sent again. A fault
// simply happens again when the handler returns.
void Chain(int signal, siginfo_t* info, void* uc) {
  const int i = SignalIndex(signal);
  const struct sigaction& prev = Previous[i];
  const bool siginfo = prev.sa_flags & SA_SIGINFO;
  if (siginfo && prev.sa_sigaction) {
    prev.sa_sigaction(signal, info, uc);
    return;
  }
  if (!siginfo && prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(signal);
    return;
  }
  const bool sent = info->si_code <= 0;
  if (!siginfo && prev.sa_handler == SIG_IGN && sent) return;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  if (sent) raise(signal);  // blocked while this handler runs: delivered when it returns
}

void Handler(int signal, siginfo_t* info, void* uc) {
  const int savedErrno = errno;
  const long self = ThreadId();
  long expected = 0;
  if (Reporter.compare_exchange_strong(expected, self)) {
    sExceptionPointers e{};
    FillContext(static_cast<const ucontext_t*>(uc), &e.context);
    e.signal = signal;
    e.signalCode = info->si_code;
    e.dataAddress = reinterpret_cast<uint64_t>(info->si_addr);
    e.address = e.context.rip;
    e.code = platform::ExceptionCodeOfSignal(signal, info->si_code, e.dataAddress, e.context.rsp);
    const ExceptionFilterProc filter = Filter;
    const int result = filter ? filter(&e) : EXCEPTION_CONTINUE_SEARCH;
    ReportDone = true;
    if (result == EXCEPTION_EXECUTE_HANDLER) _exit(255);
  } else if (expected != self) {
    const timespec pause{0, 10 * 1000 * 1000};
    while (!ReportDone) nanosleep(&pause, nullptr);
  }
  Chain(signal, info, uc);
  errno = savedErrno;
}

}  // namespace

namespace platform {

bool InstallCrashHandler(ExceptionFilterProc filter) {
  Filter = filter;
  if (Installed) return true;
  // The first backtrace loads the unwinder; do it now rather than inside a crash.
  void* warm[2];
  backtrace(warm, 2);

  stack_t alt{};
  alt.ss_sp = AltStackMemory;
  alt.ss_size = sizeof AltStackMemory;
  if (sigaltstack(&alt, &PreviousAltStack) != 0) {
    PreviousAltStack.ss_flags = SS_DISABLE;
    std::fprintf(stderr, "crash handler: no alternate stack (%s)\n", std::strerror(errno));
  }
  struct sigaction action {};
  action.sa_sigaction = Handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : FatalSignals) sigaddset(&action.sa_mask, s);
  for (int i = 0; i < SignalCount; ++i) {
    if (sigaction(FatalSignals[i], &action, &Previous[i]) != 0) {
      for (int j = 0; j < i; ++j) sigaction(FatalSignals[j], &Previous[j], nullptr);
      sigaltstack(&PreviousAltStack, nullptr);
      Filter = nullptr;
      return false;
    }
  }
  Reporter = 0;
  ReportDone = false;
  Installed = true;
  return true;
}

void RemoveCrashHandler() {
  if (!Installed) return;
  for (int i = 0; i < SignalCount; ++i) sigaction(FatalSignals[i], &Previous[i], nullptr);
  if (PreviousAltStack.ss_flags & SS_DISABLE) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  } else {
    sigaltstack(&PreviousAltStack, nullptr);
  }
  Filter = nullptr;
  Installed = false;
}

bool CrashHandlerInstalled() { return Installed; }

uint32_t ExceptionCodeOfSignal(int signal, int signalCode, uint64_t dataAddress, uint64_t stackPointer) {
  if (signalCode <= 0) return EXCEPTION_SIGNAL_BASE | static_cast<uint32_t>(signal);  // sent, not a fault
  if (signal == SIGSEGV && dataAddress + StackGuardReach >= stackPointer && dataAddress < stackPointer + StackGuardReach)
    return EXCEPTION_STACK_OVERFLOW;
  for (const sSignalCode& s : SignalCodes)
    if (s.signal == signal && (s.signalCode == AnyCode || s.signalCode == signalCode)) return s.code;
  return EXCEPTION_SIGNAL_BASE | static_cast<uint32_t>(signal);
}

void ExceptionMessageText(uint32_t code, char* text, size_t size) {
  if (!text || size == 0) return;
  const char* description = nullptr;
  if ((code & 0xFFFFFF00u) == EXCEPTION_SIGNAL_BASE) description = sigdescr_np(static_cast<int>(code & 0xFF));
  std::snprintf(text, size, "%s", description ? description : "Unknown exception");
}

}  // namespace platform
