// Symbol-engine stand-in: the call stack of a crash from backtrace(), modules and their load segments from the
// dynamic loader, symbols from dladdr and source lines from addr2line when it is on the PATH.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/crash/Crash.h"

constexpr size_t CRASH_TEXT_SIZE = 260;
constexpr int CRASH_MAX_FRAMES = 64;

struct sAddressInfo {
  uint64_t address = 0;
  char module[CRASH_TEXT_SIZE] = {};  // the file of the module holding the address ("" when none)
  uint64_t moduleBias = 0;            // load bias: file address = address - bias
  int section = 0;                    // 1-based number of the loaded segment holding it, 0 when none
  uint64_t sectionOffset = 0;
  char symbol[CRASH_TEXT_SIZE] = {};  // nearest exported symbol ("" when none)
  uint64_t symbolOffset = 0;
  char function[CRASH_TEXT_SIZE] = {};    // from the debug information, demangled ("" when unknown)
  char sourceFile[CRASH_TEXT_SIZE] = {};  // "" when unknown
  unsigned line = 0;
};

namespace platform {

// The return addresses of the crashed thread, starting at the faulting instruction. Call from the filter.
int CaptureCallStack(const sExceptionPointers* exception, uint64_t* frames, int maxFrames);

// Module, segment and symbol of an address. A return address is looked up one byte back, inside its call.
bool DescribeAddress(uint64_t address, bool returnAddress, sAddressInfo* info);

// Fills function, sourceFile and line of each entry (one addr2line run per module); false when addr2line is not there.
bool LookupSourceLines(sAddressInfo* infos, const bool* returnAddress, int count);

}  // namespace platform
