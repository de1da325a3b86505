// Structured-exception stand-in: the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are caught on an
// alternate stack and handed to one filter as an exception record with the x86-64 registers of the fault. After
// the filter the signal goes on to the handlers that were there before (or to the default action).
#pragma once
#include <cstddef>
#include <cstdint>

// Exception codes, with the numbers of the structured-exception codes of those names.
constexpr uint32_t EXCEPTION_GUARD_PAGE = 0x80000001;
constexpr uint32_t EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr uint32_t EXCEPTION_BREAKPOINT = 0x80000003;
constexpr uint32_t EXCEPTION_SINGLE_STEP = 0x80000004;
constexpr uint32_t EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t EXCEPTION_IN_PAGE_ERROR = 0xC0000006;
constexpr uint32_t EXCEPTION_INVALID_HANDLE = 0xC0000008;
constexpr uint32_t EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr uint32_t EXCEPTION_NONCONTINUABLE_EXCEPTION = 0xC0000025;
constexpr uint32_t EXCEPTION_INVALID_DISPOSITION = 0xC0000026;
constexpr uint32_t EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
constexpr uint32_t EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008D;
constexpr uint32_t EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr uint32_t EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
constexpr uint32_t EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
constexpr uint32_t EXCEPTION_FLT_OVERFLOW = 0xC0000091;
constexpr uint32_t EXCEPTION_FLT_STACK_CHECK = 0xC0000092;
constexpr uint32_t EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
constexpr uint32_t EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr uint32_t EXCEPTION_INT_OVERFLOW = 0xC0000095;
constexpr uint32_t EXCEPTION_PRIV_INSTRUCTION = 0xC0000096;
constexpr uint32_t EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
// A signal with no structured-exception counterpart (an abort, a signal sent by a program) is reported as this
// prefix plus the signal number; its name is the system's text for the signal.
constexpr uint32_t EXCEPTION_SIGNAL_BASE = 0xE0000000;

constexpr int EXCEPTION_CONTINUE_SEARCH = 0;
constexpr int EXCEPTION_EXECUTE_HANDLER = 1;

// The processor context of the fault.
struct sCrashContext {
  uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip, eflags, err, trapno;
  uint16_t cs, ss, fs, gs;
};

struct sExceptionPointers {
  uint32_t code;          // one of the codes above
  uint64_t address;       // the instruction that faulted
  int signal;             // the signal and its si_code, as delivered
  int signalCode;
  uint64_t dataAddress;   // the address the fault touched (si_addr)
  sCrashContext context;
};

using ExceptionFilterProc = int (*)(const sExceptionPointers* exception);

namespace platform {

// Sets the filter for the fatal signals (on an alternate stack for this thread) and remembers the handlers and the
// alternate stack it replaces. Installing again only replaces the filter.
bool InstallCrashHandler(ExceptionFilterProc filter);
// Puts back the remembered handlers and alternate stack.
void RemoveCrashHandler();
bool CrashHandlerInstalled();

// The exception code of a delivered signal. Faults near the stack pointer are stack overflows.
uint32_t ExceptionCodeOfSignal(int signal, int signalCode, uint64_t dataAddress, uint64_t stackPointer);

// The system's text for a code the filter has no name for (the message-table look-up). Always terminated.
void ExceptionMessageText(uint32_t code, char* text, size_t size);

}  // namespace platform
