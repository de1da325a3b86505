/*
 * Gathers facts from uname, /proc/cpuinfo and the scheduler's affinity mask. CpuFacts loads the
 * whole processor text and leaves the parsing to ParseCpuInfo, which works on text alone. A source
 * that fails gives an empty string, a default record or a count of 1, so callers get no error
 * code.
 */
#include "platform/win/SystemFacts.h"

#include <sched.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

std::string OsDescription() {
  utsname name{};
  if (uname(&name) != 0) return {};
  return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

sCpuFacts CpuFacts() {
  std::ifstream file("/proc/cpuinfo");
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseCpuInfo(text.str());
}

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

sCpuFacts ParseCpuInfo(std::string_view text) {
  sCpuFacts facts;
  facts.known = !text.empty();
  struct sKey {
    std::string_view name;
    std::string sCpuFacts::*field;
  };
  static constexpr sKey keys[] = {
      {"vendor_id", &sCpuFacts::vendor}, {"model name", &sCpuFacts::ident}, {"cpu MHz", &sCpuFacts::mhz}};
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    // With no newline left, eol is npos: the line was the whole rest, and the text becomes empty,
    // which ends the loop.
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (Trim(line).empty()) break;  // the first processor's block ends at the first empty line
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, colon));
    // The line "cpu MHz : 2400.000" gives the key "cpu MHz" and the value "2400.000"; a field
    // already filled keeps its first value.
    for (const sKey& k : keys)
      if (key == k.name && (facts.*k.field).empty()) facts.*k.field = std::string(Trim(line.substr(colon + 1)));
  }
  return facts;
}

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

void FitSoftwareRendererToProcessors() {
  const std::string count = std::to_string(UsableProcessors());
  setenv("LP_NUM_THREADS", count.c_str(), 0);
}

}  // namespace platform
