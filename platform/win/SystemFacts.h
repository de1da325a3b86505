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

}  // namespace platform
