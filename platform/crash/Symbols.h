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

// A mapping of the process as /proc/self/maps lists it.
struct sMapping {
  uint64_t start = 0, end = 0;
  bool readable = false, executable = false;
};

// The mapping holding the address; false when none does (or the map cannot be read). Reads the map through a fixed
// buffer, so it is usable inside the crash handler.
bool FindMapping(uint64_t address, sMapping* mapping);

// The address lies in no executable mapping (a jump to a bad address ended there). False when the map cannot be
// read at all: the caller then goes on as for a fault inside code.
bool OutsideCode(uint64_t address);

// The word at a stack address (the return address a call left there), only when all of it is mapped readable.
bool ReadStackWord(uint64_t address, uint64_t* word);

// The process's memory map, from the start, cut to size-1 and terminated; returns its length. `cut` tells that the
// map went on beyond what was kept.
size_t ReadMemoryMap(char* text, size_t size, bool* cut);

}  // namespace platform
