/*
 * Loads shared libraries and starts programs under their Win32 names. A library name is turned
 * into an absolute path, checked as a whole ELF file and only then given to dlopen; the handle
 * goes into a table with its path and load count, which the release and lookup calls use. Programs
 * go through a similar path rule to posix_spawn, and WaitProcess later collects the exit code.
 * Failures of the library calls leave a reason in a per-thread error value, which a success does
 * not clear.
 */
#include "platform/win/Module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/win/Path.h"

extern char** environ;

namespace {
struct sModule {
  std::string path;
  // Loads not yet released: dlopen gives the same handle for a library already loaded, so its
  // loads share one entry.
  int count = 0;
};

// Guards Modules and ProgramHandle.
std::mutex Lock;
std::map<void*, sModule> Modules;
void* ProgramHandle = nullptr;
std::string FolderOverride;
thread_local DWORD LastError = 0;

bool EndsWithNoCase(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && platform::EqualNoCase(std::string_view(s).substr(s.size() - tail.size()), tail);
}

bool HasExtension(const std::string& name) {
  const size_t slash = name.rfind('/');
  // The search starts after the last slash, so a dot in a folder does not count: "mods.v2/sound"
  // has no extension.
  return name.find('.', slash == name.npos ? 0 : slash + 1) != name.npos;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// Splits a command line at blanks; "..." keeps blanks inside one argument.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    // Quotes are dropped and may open in mid-word: a"b c"d becomes the one argument ab cd, and ""
    // gives an empty argument. A quote left open runs to the end of the line.
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        arg.push_back(line[i]);
    }
    out.push_back(std::move(arg));
  }
  return out;
}

// Joins bytes with the lowest first, whatever the alignment of p: 34 12 (hex) gives 0x1234.
uint64_t Little(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// The loader maps a library's segments straight from the file: a cut file makes it fault (SIGBUS) on the missing
// pages instead of failing. So the header is read first, and every loadable segment must lie inside the file.
bool CompleteElfLibrary(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  uint8_t header[64];
  bool ok = ::fstat(fd, &st) == 0 && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header) &&
            std::memcmp(header, ELFMAG, SELFMAG) == 0 && header[EI_CLASS] == ELFCLASS64 &&
            header[EI_DATA] == ELFDATA2LSB && Little(header + 16, 2) == ET_DYN;
  const uint64_t size = ok ? uint64_t(st.st_size) : 0;
  // In a 64-bit ELF header the program header table's offset is at byte 32, the size of an entry
  // at 54 and their number at 56.
  const uint64_t tableAt = ok ? Little(header + 32, 8) : 0, entrySize = ok ? Little(header + 54, 2) : 0,
                 count = ok ? Little(header + 56, 2) : 0;
  // The entry size is compared first, so the division is never by zero. Subtracting from the size
  // instead of adding offsets keeps huge header values from wrapping past the check.
  ok = ok && entrySize == sizeof(Elf64_Phdr) && tableAt <= size && count <= (size - tableAt) / entrySize;
  std::vector<uint8_t> table(ok ? count * entrySize : 0);
  ok = ok && ::pread(fd, table.data(), table.size(), off_t(tableAt)) == ssize_t(table.size());
  for (uint64_t i = 0; ok && i < count; ++i) {
    const uint8_t* entry = table.data() + i * entrySize;
    // An entry holds the segment's file offset at byte 8 and its length in the file at 32. In a
    // file of 1000 bytes, offset 900 with length 200 fails, as only 100 bytes remain.
    const uint64_t offset = Little(entry + 8, 8), bytes = Little(entry + 32, 8);
    if (Little(entry, 4) == PT_LOAD) ok = offset <= size && bytes <= size - offset;
  }
  ::close(fd);
  return ok;
}

// A library name as LoadLibrary takes it: without an extension it is a ".dll".
std::string LibraryPath(const char* name) {
  std::string file = platform::NormalizePath(name);
  // The ending is added so that ModulePath can swap it: "sound" becomes "sound.dll" and then
  // "sound.so" in the program's folder.
  if (!HasExtension(file)) file += ".dll";
  return Absolute(platform::ModulePath(file));
}

// A program given by path is taken as written (folders resolved without regard to case); a bare name is a file
// beside this program.
std::string ProgramFile(const std::string& program) {
  const bool bare = program.find_first_of("/\\") == std::string::npos;
  return Absolute(bare ? platform::ModulePath(program) : platform::ResolvePath(program));
}

size_t CopyOut(const std::string& text, char* buffer, DWORD size) {
  if (!buffer || size == 0) {
    LastError = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  if (n < text.size()) {
    LastError = ERROR_INSUFFICIENT_BUFFER;
    // A cut text returns the whole buffer size, as GetModuleFileName does: "/a/bc" into 4 bytes
    // leaves "/a/" and returns 4, while a text that fits returns its length without the zero.
    return size;
  }
  return n;
}
}  // namespace

namespace platform {
std::string ProgramPath() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminator, so the string is built from the returned length.
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

std::string ProgramFolder() {
  if (!FolderOverride.empty()) return FolderOverride;
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void SetProgramFolder(const std::string& folder) { FolderOverride = folder; }

std::string ModulePath(const std::string& name) {
  std::string path = NormalizePath(name);
  if (EndsWithNoCase(path, ".dll"))
    path.replace(path.size() - 4, 4, ".so");
  else if (EndsWithNoCase(path, ".exe"))
    path.resize(path.size() - 4);
  // Relative names are taken from the program's folder, not the current one, so a later
  // SetCurrentDirectory does not change which file is found.
  if (path.empty() || path[0] != '/') path = ProgramFolder() + "/" + path;
  return ResolvePath(path);
}

long StartProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
  const std::string path = ProgramFile(program);
  if (!IsFile(path)) return -1;
  std::vector<char*> argv;
  // argv only points into path and args, which must stay unchanged until the spawn returns.
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The change of folder happens in the child alone. The program's path was made absolute before,
  // so it still names the same file there.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno.
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(rc));
    return -1;
  }
  return long(pid);
}

bool WaitProcess(long pid, DWORD* exitCode, DWORD timeoutMs) {
  if (pid <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    // INFINITE blocks inside waitpid; any other timeout polls every 2 ms until the deadline, and a
    // timeout of 0 looks once. A wait interrupted by a signal starts again.
    const pid_t done = ::waitpid(pid_t(pid), &status, timeoutMs == INFINITE ? 0 : WNOHANG);
    if (done == pid_t(pid)) break;
    if (done < 0 && errno != EINTR) return false;
    if (done == 0) {
      // The child has not been collected at this point, so the caller may wait for it again. After
      // a success the pid is used up.
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // A child ended by a signal reports 128 plus its number, as shells do: signal 9 gives 137.
  if (exitCode) *exitCode = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
  return true;
}
}  // namespace platform

HMODULE LoadLibrary(const char* name) {
  if (!name || !*name) {
    LastError = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  const std::string path = LibraryPath(name);
  if (!IsFile(path)) {
    LastError = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  if (!CompleteElfLibrary(path)) {
    std::fprintf(stderr, "cannot load %s: not a complete 64-bit library\n", path.c_str());
    LastError = ERROR_BAD_FORMAT;
    return nullptr;
  }
  // RTLD_NOW resolves the library's functions here, so a missing one fails the load instead of a
  // later call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), ::dlerror());
    LastError = ERROR_BAD_FORMAT;
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(Lock);
  sModule& module = Modules[handle];
  module.path = path;
  ++module.count;
  return handle;
}

HMODULE LoadLibraryA(const char* name) { return LoadLibrary(name); }

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name || uintptr_t(name) < 0x10000) {  // no exports by number here
    LastError = ERROR_PROC_NOT_FOUND;
    return nullptr;
  }
  void* symbol = ::dlsym(module, name);
  if (!symbol) LastError = ERROR_PROC_NOT_FOUND;
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> guard(Lock);
  // The program's own handle is opened once and shared by its callers, so it is not closed.
  if (module && module == ProgramHandle) return TRUE;
  auto it = Modules.find(module);
  if (it == Modules.end()) return FALSE;
  // The entry goes with the last load, but dlclose runs at every release, one for each dlopen.
  if (--it->second.count == 0) Modules.erase(it);
  ::dlclose(module);
  return TRUE;
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(Lock);
    if (!module || module == ProgramHandle) {
      path = platform::ProgramPath();
    } else if (auto it = Modules.find(module); it != Modules.end()) {
      path = it->second.path;
    } else {
      LastError = ERROR_MOD_NOT_FOUND;
      return 0;
    }
  }
  return DWORD(CopyOut(path, buffer, size));
}

HMODULE GetModuleHandle(const char* name) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!name) {
    if (!ProgramHandle) ProgramHandle = ::dlopen(nullptr, RTLD_NOW);
    return ProgramHandle;
  }
  const std::string path = LibraryPath(name);
  // Both paths come from LibraryPath, so "sound" finds a library loaded as "sound.dll". The load
  // count stays as it was: the caller must not free this handle.
  for (const auto& [handle, module] : Modules)
    if (module.path == path) return handle;
  LastError = ERROR_MOD_NOT_FOUND;
  return nullptr;
}

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD error) { LastError = error; }

UINT WinExec(const char* commandLine, UINT) {
  std::vector<std::string> args = SplitCommandLine(commandLine ? commandLine : "");
  if (args.empty()) return ERROR_FILE_NOT_FOUND;
  const std::string program = args.front();
  args.erase(args.begin());
  if (!IsFile(ProgramFile(program))) return ERROR_FILE_NOT_FOUND;
  // WinExec reports success by a value above 31, hence 33; a failed start gives 0.
  return platform::StartProcess(program, args) > 0 ? 33 : 0;
}
