#include "platform/crash/Symbols.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crash/CrashFile.h"
#include "platform/crash/Process.h"

namespace {

constexpr int Addr2LineTimeoutMs = 20000;

// Cuts to the field; no formatting, so it is safe inside the crash handler.
void CopyText(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  size_t i = 0;
  for (; src && i + 1 < size && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

struct sSegmentQuery {
  uint64_t address;
  sAddressInfo* info;
  bool found;
};

int FindSegment(dl_phdr_info* module, size_t, void* data) {
  auto* q = static_cast<sSegmentQuery*>(data);
  int number = 0;
  for (int i = 0; i < module->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = module->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    ++number;
    const uint64_t start = module->dlpi_addr + ph.p_vaddr;
    if (q->address < start || q->address - start >= ph.p_memsz) continue;
    q->info->section = number;
    q->info->sectionOffset = q->address - start;
    q->info->moduleBias = module->dlpi_addr;
    // The program itself has no name in the loader's list.
    if (module->dlpi_name && module->dlpi_name[0])
      CopyText(q->info->module, sizeof q->info->module, module->dlpi_name);
    else
      platform::ProgramPath(q->info->module, sizeof q->info->module);
    q->found = true;
    return 1;
  }
  return 0;
}

// "file:line" or "file:line (discriminator n)"; "??:0" and "??:?" when unknown.
void ParseSourceLine(const char* text, sAddressInfo* info) {
  const char* colon = std::strrchr(text, ':');
  if (!colon || colon == text) return;
  const unsigned long line = std::strtoul(colon + 1, nullptr, 10);
  const size_t fileLength = static_cast<size_t>(colon - text);
  if (line == 0 || (fileLength == 2 && text[0] == '?' && text[1] == '?')) return;
  std::snprintf(info->sourceFile, sizeof info->sourceFile, "%.*s", static_cast<int>(fileLength), text);
  info->line = static_cast<unsigned>(line);
}

constexpr char MapsPath[] = "/proc/self/maps";

uint64_t ParseHex(const char*& p) {
  uint64_t value = 0;
  for (;; ++p) {
    const char c = *p;
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return value;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
}

// "start-end perms ..."; false for a line of another shape.
bool ParseMapLine(const char* line, platform::sMapping* mapping) {
  const char* p = line;
  mapping->start = ParseHex(p);
  if (*p++ != '-') return false;
  mapping->end = ParseHex(p);
  if (*p++ != ' ' || mapping->end <= mapping->start) return false;
  for (int i = 0; i < 4; ++i)
    if (!p[i]) return false;
  mapping->readable = p[0] == 'r';
  mapping->executable = p[2] == 'x';
  return true;
}

int ReadSome(int file, char* text, size_t size) {
  for (;;) {
    const ssize_t n = read(file, text, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<int>(n);
  }
}

}  // namespace

namespace platform {

bool FindMapping(uint64_t address, sMapping* mapping) {
  if (!mapping) return false;
  const int file = open(MapsPath, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  // Line by line through a small buffer: the map may be longer than any buffer kept for it.
  char line[512];
  size_t used = 0;
  bool found = false, skipping = false;
  for (;;) {
    const int n = used + 1 < sizeof line ? ReadSome(file, line + used, sizeof line - 1 - used) : 0;
    if (n <= 0 && used == 0) break;
    used += n > 0 ? static_cast<size_t>(n) : 0;
    line[used] = 0;
    char* end = std::strchr(line, '\n');
    if (!end && n > 0 && used + 1 < sizeof line) continue;
    if (end) *end = 0;
    // The fields that matter come first: a line longer than the buffer (a long file name) is judged by its start.
    if (!skipping && ParseMapLine(line, mapping) && address >= mapping->start && address < mapping->end) {
      found = true;
      break;
    }
    skipping = !end;
    const size_t consumed = end ? static_cast<size_t>(end - line) + 1 : used;
    std::memmove(line, line + consumed, used - consumed);
    used -= consumed;
    if (n <= 0 && !end) break;
  }
  close(file);
  if (!found) *mapping = sMapping{};
  return found;
}

bool OutsideCode(uint64_t address) {
  sMapping m;
  return access(MapsPath, R_OK) == 0 && (!FindMapping(address, &m) || !m.executable);
}

bool ReadStackWord(uint64_t address, uint64_t* word) {
  sMapping m;
  if (!word || !FindMapping(address, &m) || !m.readable || m.end - address < sizeof *word) return false;
  std::memcpy(word, reinterpret_cast<const void*>(address), sizeof *word);
  return true;
}

size_t ReadMemoryMap(char* text, size_t size, bool* cut) {
  if (cut) *cut = false;
  if (!text || size == 0) return 0;
  text[0] = 0;
  const int file = open(MapsPath, O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  size_t length = 0;
  int n = 0;
  while (length + 1 < size && (n = ReadSome(file, text + length, size - 1 - length)) > 0)
    length += static_cast<size_t>(n);
  if (cut && length + 1 == size) {
    char probe;
    *cut = ReadSome(file, &probe, 1) > 0;
  }
  close(file);
  text[length] = 0;
  return length;
}

int CaptureCallStack(const sExceptionPointers* exception, uint64_t* frames, int maxFrames) {
  if (!exception || !frames || maxFrames <= 0) return 0;
  if (OutsideCode(exception->address)) {
    // A jump to a bad address. The unwinder reads the instructions at the pc to tell a signal frame and would fault
    // there itself: no walk, but the return address the call left at the top of the stack names the caller.
    int count = 0;
    frames[count++] = exception->address;
    uint64_t caller = 0;
    if (count < maxFrames && ReadStackWord(exception->context.rsp, &caller)) frames[count++] = caller;
    return count;
  }
  void* raw[CRASH_MAX_FRAMES + 16];
  const int n = backtrace(raw, static_cast<int>(sizeof raw / sizeof raw[0]));
  // Drop the frames of the handler itself: the walk goes through the signal frame to the faulting instruction.
  int first = -1;
  for (int i = 0; i < n && first < 0; ++i)
    if (reinterpret_cast<uint64_t>(raw[i]) == exception->address) first = i;
  int count = 0;
  if (first < 0) {
    // The unwinder could not pass the fault: the instruction, then everything it saw.
    frames[count++] = exception->address;
    first = 0;
  }
  for (int i = first; i < n && count < maxFrames; ++i) frames[count++] = reinterpret_cast<uint64_t>(raw[i]);
  return count;
}

bool DescribeAddress(uint64_t address, bool returnAddress, sAddressInfo* info) {
  if (!info) return false;
  *info = sAddressInfo{};
  info->address = address;
  const uint64_t lookup = returnAddress && address > 0 ? address - 1 : address;
  sSegmentQuery q{lookup, info, false};
  dl_iterate_phdr(FindSegment, &q);
  if (q.found) info->sectionOffset += lookup != address ? 1 : 0;
  Dl_info di{};
  if (dladdr(reinterpret_cast<void*>(lookup), &di) && di.dli_sname && di.dli_saddr) {
    CopyText(info->symbol, sizeof info->symbol, di.dli_sname);
    info->symbolOffset = address - reinterpret_cast<uint64_t>(di.dli_saddr);
  }
  return q.found;
}

bool LookupSourceLines(sAddressInfo* infos, const bool* returnAddress, int count) {
  static char tool[CRASH_TEXT_SIZE];
  if (!infos || count <= 0 || !FindProgram("addr2line", tool, sizeof tool)) return false;
  if (count > CRASH_MAX_FRAMES) count = CRASH_MAX_FRAMES;
  static char addressText[CRASH_MAX_FRAMES][24];
  static const char* argv[CRASH_MAX_FRAMES + 6];
  static int slot[CRASH_MAX_FRAMES];
  static char output[CRASH_MAX_FRAMES * (CRASH_TEXT_SIZE + 32)];
  bool done[CRASH_MAX_FRAMES] = {};
  for (int i = 0; i < count; ++i) {
    if (done[i] || !infos[i].module[0]) continue;
    // One run for every address of this module.
    int n = 0;
    argv[n++] = "addr2line";
    argv[n++] = "-f";
    argv[n++] = "-C";
    argv[n++] = "-e";
    argv[n++] = infos[i].module;
    int found = 0;
    for (int j = i; j < count; ++j) {
      if (done[j] || std::strcmp(infos[j].module, infos[i].module) != 0) continue;
      done[j] = true;
      const uint64_t back = returnAddress && returnAddress[j] ? 1 : 0;
      std::snprintf(addressText[found], sizeof addressText[found], "0x%llx",
                    static_cast<unsigned long long>(infos[j].address - back - infos[j].moduleBias));
      argv[n++] = addressText[found];
      slot[found++] = j;
    }
    argv[n] = nullptr;
    size_t length = 0;
    if (RunProgram(tool, argv, output, sizeof output, &length, Addr2LineTimeoutMs) != 0) continue;
    // Two lines an address: the function, then "file:line".
    char* line = output;
    for (int k = 0; k < 2 * found && line && *line; ++k) {
      char* end = std::strchr(line, '\n');
      if (end) *end = 0;
      sAddressInfo& info = infos[slot[k / 2]];
      if (k % 2)
        ParseSourceLine(line, &info);
      else if (std::strcmp(line, "??") != 0)
        CopyText(info.function, sizeof info.function, line);
      line = end ? end + 1 : nullptr;
    }
  }
  return true;
}

}  // namespace platform
