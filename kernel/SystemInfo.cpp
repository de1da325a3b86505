#include "kernel/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/Log.h"
#include "platform/win/SystemFacts.h"

int cSystemInfo::Platform = -1;
eSYSTEM cSystemInfo::System = SYSTEM_OTHER;
u32 cSystemInfo::Freq = 1;
eCPU cSystemInfo::Cpu = CPU_UNKNOWN;
u32 cSystemInfo::FreeMem = 0;
u32 cSystemInfo::FreePhyMem = 0;

void cSystemInfo::Init() {
  GetOs();
  GetProc();
}

// The system is reported as the NT family (no desktop mode is ever switched) and as no Windows version in
// particular; its own description is the text.
void cSystemInfo::GetOs() {
  const std::string os = platform::OsDescription();
  if (os.empty()) {
    logWrite("%s", "Unknown");
    return;
  }
  Platform = PLATFORM_NT;
  System = SYSTEM_OTHER;
  logWrite("---\tOS        : %s", os.c_str());
}

void cSystemInfo::GetProc() { ReportProc(platform::CpuFacts()); }

void cSystemInfo::ReportProc(const platform::sCpuFacts& facts) {
  if (!facts.known) return;
  std::string freq = "Unknown Freq";
  if (!facts.mhz.empty()) {
    const double mhz = std::strtod(facts.mhz.c_str(), nullptr);
    if (mhz >= 1.0 && mhz < 1.0e6) {
      Freq = u32(mhz + 0.5);
      char text[32];
      std::snprintf(text, sizeof text, "%d MHz", int(Freq));
      freq = text;
    }
  }
  logWrite("---\tCPU vendor: %s", facts.vendor.empty() ? "Unknown Vendor" : facts.vendor.c_str());
  logWrite("---\tCPU ident : %s", facts.ident.empty() ? "Unknown Identifier" : facts.ident.c_str());
  logWrite("---\tCPU freq  : %s", freq.c_str());
}
