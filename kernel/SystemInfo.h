// The operating system and processor, logged at start-up and kept for others: start-up reads the platform, the
// front end's hardware detection reads the processor clock.
#pragma once
#include "kernel/Types.h"

namespace platform {
struct sCpuFacts;
}

enum eSYSTEM {
  SYSTEM_OTHER = 0,
  SYSTEM_WINNT = 1,
  SYSTEM_WIN2000 = 2,
  SYSTEM_WIN95 = 3,
  SYSTEM_WIN98 = 4,
  SYSTEM_WINME = 5,
  SYSTEM_WIN32S = 6,
};

enum eCPU { CPU_UNKNOWN = 0 };

constexpr int PLATFORM_WIN32S = 0;
constexpr int PLATFORM_WIN9X = 1;
constexpr int PLATFORM_NT = 2;

class cSystemInfo {
 public:
  static void Init();
  static void Done() {}
  static eCPU GetCPU() { return Cpu; }
  static eSYSTEM GetSystem() { return System; }
  static u32 GetFreeMem() { return FreeMem; }
  static u32 GetFreePhyMem() { return FreePhyMem; }
  static u32 GetFreq() { return Freq; }
  static int GetPlatform() { return Platform; }

  // Logs the processor lines from the given facts (what Init does with the system's own).
  static void ReportProc(const platform::sCpuFacts& facts);

  static int Platform;
  static eSYSTEM System;
  static u32 Freq;
  static eCPU Cpu;
  static u32 FreeMem;
  static u32 FreePhyMem;

 private:
  static void GetOs();
  static void GetProc();
};
