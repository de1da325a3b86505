// What the system tells about itself, as text: the operating system (uname) and the processor (/proc/cpuinfo),
// standing in for the version record and the processor key of the registry.
#pragma once
#include <string>
#include <string_view>

namespace platform {

struct sCpuFacts {
  bool known = false;  // the processor description could be read at all
  std::string vendor;  // empty when the line is missing
  std::string ident;
  std::string mhz;  // as written, e.g. "2400.000"
};

// "Linux 6.1.0 #1 SMP ... x86_64", or empty when the system does not answer.
std::string OsDescription();
sCpuFacts CpuFacts();
// The first processor's lines of a /proc/cpuinfo text.
sCpuFacts ParseCpuInfo(std::string_view text);

// The processors this process may run on (its affinity mask), at least 1.
int UsableProcessors();
// Mesa's software rasteriser starts a thread for every processor of the machine, not of the process: on a process
// held to two of eight cores its eight threads take turns and each frame waits for the last. Sets LP_NUM_THREADS to
// the usable processors unless the user set it; call before the first window or GL context.
void FitSoftwareRendererToProcessors();

}  // namespace platform
