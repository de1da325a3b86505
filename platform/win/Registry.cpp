/*
 * Keeps the registry as lines of text in one file and answers the Reg* calls from it. Reads go
 * through Current, which reuses the last parsed file while its identity, size and times are
 * unchanged; writes go through Modify, which loads the file anew, applies one change and saves the
 * whole. The processor key is the exception: its values come from /proc/cpuinfo and it cannot be
 * written. One mutex, taken by the public functions and held to their end, guards the handles, the
 * cache and the settings, so the helpers expect it to be held already.
 */
#include "platform/win/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/win/Files.h"
#include "platform/win/Path.h"

// What an HKEY points to. The access mask is fixed when the handle is made and checked again by
// each query, set and delete.
struct sWin32Key {
  std::string path;  // without hive, no leading or trailing '\'
  REGSAM access = KEY_ALL_ACCESS;
};

namespace {
// All four have an empty path, so the hive leaves no trace in the file: the same subkey under two
// hives is the same entry.
sWin32Key ClassesRoot, CurrentUser, LocalMachine, Users;
}  // namespace

HKEY const HKEY_CLASSES_ROOT = &ClassesRoot;
HKEY const HKEY_CURRENT_USER = &CurrentUser;
HKEY const HKEY_LOCAL_MACHINE = &LocalMachine;
HKEY const HKEY_USERS = &Users;

namespace {
constexpr size_t MaxFileSize = 1 << 20;
// Bare keys and values count together towards this limit.
constexpr size_t MaxEntries = 4096;
constexpr std::string_view CpuKey = "Hardware\\Description\\System\\CentralProcessor\\0";

struct sValue {
  std::string key, name;
  DWORD type = REG_DWORD;
  DWORD number = 0;
  std::string text;
  // An index into sRegistry::lines, counted from 0. It stays right because lines are never erased,
  // only marked in `dropped`.
  size_t line = 0;  // where it stands in the file
};

struct sKey {
  std::string path;
  size_t line = 0;
};

// The file as its lines, each kept byte for byte unless a write changes the entry it holds, and the entries read
// from them. Lines not understood (comments, broken lines, entries past the limit) are written back untouched.
struct sRegistry {
  std::vector<std::string> lines;
  // Runs parallel to `lines`; add lines through Append so that both grow together. Save leaves out
  // the marked ones.
  std::vector<bool> dropped;
  std::vector<sKey> keys;  // keys written without values
  std::vector<sValue> values;
  LSTATUS status = ERROR_SUCCESS;  // why the file could not be read; a write then leaves it alone

  size_t Entries() const { return keys.size() + values.size(); }
  size_t Append(std::string line) {
    lines.push_back(std::move(line));
    dropped.push_back(false);
    return lines.size() - 1;
  }
};

std::mutex Lock;
std::string FileOverride;
// Called while Lock is held, so the callback must not call back into the registry functions: the
// mutex is not recursive.
void (*LogLine)(const char* line) = nullptr;
// Handles are looked up here before they are dereferenced, so a closed or made-up one is answered
// with ERROR_INVALID_HANDLE instead of being read.
std::set<HKEY> OpenKeys;

bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS;
}

bool ValidKey(HKEY key) { return IsPredefined(key) || OpenKeys.count(key) != 0; }

// Keeps keys and names writable as a single line: a line break would split the entry and '=' would
// end its left side too early. Bytes from 0x80 up pass.
bool ValidText(std::string_view text, size_t limit) {
  if (text.size() > limit) return false;
  for (char c : text)
    if (BYTE(c) < 0x20 || c == '=') return false;
  return true;
}

// Collapses doubled separators and drops the outer ones; empty when the path is not acceptable.
bool CleanPath(std::string_view raw, std::string& out) {
  // "\Software\\Foo\" becomes "Software\Foo". Go by the return value: a refused path still leaves
  // its text in `out`, while an empty path is accepted and means the parent key itself.
  out.clear();
  for (char c : raw) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(c);
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return ValidText(out, REG_MAX_PATH);
}

// A backslash is refused because ParseLine takes the last one on the left side as the border
// between key and name. The empty name is allowed.
bool ValidName(std::string_view name) { return ValidText(name, REG_MAX_NAME) && name.find('\\') == name.npos; }

// Accepts -2147483648 to 4294967295 in decimal, with nothing before or after the digits. Negative
// numbers wrap as on Windows: "-1" gives v = 1 and then 0xFFFFFFFF, which Serialise later writes
// as 4294967295.
bool ParseNumber(std::string_view s, DWORD& out) {
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty()) return false;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (negative ? v > 0x80000000ull : v > 0xFFFFFFFFull) return false;
  out = negative ? DWORD(0u - uint32_t(v)) : DWORD(v);
  return true;
}

// The reverse of Escape. A lone backslash at the end or an unknown escape fails, which makes
// ParseLine reject the line and leaves it in the file as it was.
bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default: return false;
    }
  }
  return out.size() <= REG_MAX_TEXT;
}

// Line breaks have to be escaped since the file is split at '\n', and the backslash itself so that
// Unescape can tell the two apart.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\\')
      out += "\\\\";
    else
      out.push_back(c);
  }
  return out;
}

// The result points into reg.values and is good only until that vector changes.
sValue* FindValue(sRegistry& reg, std::string_view key, std::string_view name) {
  for (sValue& v : reg.values)
    if (platform::EqualNoCase(v.key, key) && platform::EqualNoCase(v.name, name)) return &v;
  return nullptr;
}

// Gives lines such as "Software\Foo\Width=dword:640" or "Software\Foo\Name=sz:abc", the two forms
// ParseLine reads.
std::string Serialise(const sValue& v) {
  return v.key + "\\" + v.name + "=" + (v.type == REG_DWORD ? "dword:" + std::to_string(v.number) : "sz:" + Escape(v.text));
}

// A later line for the same value wins; the earlier one is dropped on the next write.
void Remember(sRegistry& reg, sValue value) {
  if (sValue* old = FindValue(reg, value.key, value.name)) {
    // Mark the old line before the assignment below, which replaces old->line with the later one.
    reg.dropped[old->line] = true;
    *old = std::move(value);
    return;
  }
  reg.values.push_back(std::move(value));
}

// `path` is `key` or one of its parents.
bool Encloses(std::string_view path, std::string_view key) {
  // The second test demands a whole component: "Soft" does not enclose "Software" because key[4]
  // is 'w'. When `path` is the longer one, the shortened substr already fails the comparison, so
  // key[path.size()] is not reached.
  return platform::EqualNoCase(key.substr(0, path.size()), path) &&
         (key.size() == path.size() || key[path.size()] == '\\');
}

// A write: the value's own line is rewritten in place, a new value goes at the end. The value now carries its key
// and the key's parents, so their bare lines go: a player opening the file sees only the settings.
void PutValue(sRegistry& reg, sValue value) {
  // The keys still exist afterwards, since KeyExists also finds them through the value stored
  // below.
  std::erase_if(reg.keys, [&](const sKey& key) {
    if (!Encloses(key.path, value.key)) return false;
    reg.dropped[key.line] = true;
    return true;
  });
  if (sValue* old = FindValue(reg, value.key, value.name)) {
    // Taking over the old position keeps the order of the file, with comments still beside the
    // entries they describe.
    value.line = old->line;
    reg.lines[old->line] = Serialise(value);
    *old = std::move(value);
    return;
  }
  value.line = reg.Append(Serialise(value));
  reg.values.push_back(std::move(value));
}

void Warn(const std::string& text) {
  if (LogLine)
    LogLine(text.c_str());
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Returns false before anything is added to `reg`, so a rejected line leaves no half-read entry
// behind.
bool ParseLine(std::string_view line, size_t index, sRegistry& reg) {
  // For files with CRLF line ends. Only this view is shortened; the stored line keeps its '\r'
  // until the entry is rewritten.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The first '=' is the border, as keys and names cannot hold one. Further ones belong to the
  // value: "A\B=sz:x=y" stores "x=y".
  const size_t eq = line.find('=');
  std::string key;
  if (eq == line.npos) {
    // Without '=' a line is a bare key and must end in a backslash, as in "Software\Foo\".
    if (line.empty() || line.back() != '\\' || !CleanPath(line, key) || key.empty()) return false;
    reg.keys.push_back({key, index});
    return true;
  }
  const std::string_view left = line.substr(0, eq);
  const std::string_view right = line.substr(eq + 1);
  const size_t slash = left.rfind('\\');
  if (slash == left.npos || !CleanPath(left.substr(0, slash), key) || key.empty()) return false;
  sValue value;
  value.key = key;
  value.line = index;
  value.name = std::string(left.substr(slash + 1));
  if (!ValidName(value.name)) return false;
  if (right.starts_with("dword:")) {
    value.type = REG_DWORD;
    if (!ParseNumber(right.substr(6), value.number)) return false;
  } else if (right.starts_with("sz:")) {
    value.type = REG_SZ;
    if (!Unescape(right.substr(3), value.text)) return false;
  } else {
    return false;
  }
  Remember(reg, std::move(value));
  return true;
}

// The first that applies wins: the path set by SetRegistryFile, RAVX_REGISTRY, an absolute
// XDG_CONFIG_HOME, then the home folder from HOME or the user database. It is worked out on each
// call, so a changed environment takes effect at once. The caller holds Lock.
std::string FilePathLocked() {
  if (!FileOverride.empty()) return FileOverride;
  if (const char* env = std::getenv("RAVX_REGISTRY"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/ravx/registry.txt";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return std::string(home ? home : ".") + "/.config/ravx/registry.txt";
}

// A missing file is an empty registry. One that cannot be read, or is too large, is reported in `status`.
sRegistry Load(const std::string& path) {
  sRegistry reg;
  // Used only before the first line is parsed, so a refused file reads as an empty registry while
  // `status` keeps Modify from overwriting it.
  auto refuse = [&](LSTATUS status, const char* why) {
    Warn("registry: " + path + " " + why + ", ignored");
    reg.status = status;
    return reg;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return reg;
    // Saved first, because the calls that build the message may change errno.
    const int error = errno;
    return refuse(error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT,
                  ("cannot be read: " + std::string(std::strerror(error))).c_str());
  }
  struct stat info {};
  std::string content;
  bool read = ::fstat(fd, &info) == 0;
  // Opening a folder for reading succeeds, so it has to be told apart here.
  if (read && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return refuse(ERROR_ACCESS_DENIED, "is a folder, not a file");
  }
  if (read && uint64_t(info.st_size) > MaxFileSize) {
    ::close(fd);
    return refuse(ERROR_FILE_TOO_LARGE, ("is larger than " + std::to_string(MaxFileSize) + " bytes").c_str());
  }
  // Read to the end, one byte past the limit, in case the file grew since it was measured. The buffer starts at
  // the measured size (the game reads the file a score of times at start-up; zero-filling the limit each time cost
  // more than the reads) and grows only for a file that grew.
  content.resize(std::min(read ? size_t(info.st_size) : 0, MaxFileSize) + 1);
  size_t got = 0;
  // A file of 100 bytes gets a buffer of 101: the first read usually fills 100, and the next still
  // has a byte of room in which to see the end, so nothing grows.
  while (read) {
    if (got == content.size()) {
      // The buffer is at its largest and full, so the file is over the limit; the check after the
      // loop refuses it.
      if (content.size() > MaxFileSize) break;
      content.resize(std::min(content.size() * 2, MaxFileSize + 1));
    }
    const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read = false;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (!read) return refuse(ERROR_READ_FAULT, "cannot be read");
  if (got > MaxFileSize)
    return refuse(ERROR_FILE_TOO_LARGE, ("is larger than " + std::to_string(MaxFileSize) + " bytes").c_str());
  content.resize(got);
  size_t skipped = 0, first = 0;
  for (size_t pos = 0; pos < content.size();) {
    size_t end = content.find('\n', pos);
    // A last line without '\n' still counts. Save ends each line with one, so the file gains it on
    // the next write.
    if (end == content.npos) end = content.size();
    const std::string_view line(content.data() + pos, end - pos);
    pos = end + 1;
    // Stored before it is judged, so comments, blank lines and rejected ones all survive a write.
    const size_t index = reg.Append(std::string(line));
    if (line.empty() || line[0] == '#') continue;
    if (reg.Entries() >= MaxEntries || !ParseLine(line, index, reg)) {
      // `index` counts from 0, the message from 1 as editors do.
      if (skipped++ == 0) first = index + 1;
    }
  }
  if (skipped)
    Warn("registry: " + std::to_string(skipped) + " line(s) of " + path + " not understood and kept as they are" +
         " (the first is line " + std::to_string(first) + ")");
  return reg;
}

// The file as last read, for the reads that follow while it stays the same file with the same size and times. The
// game reads a score of values at start-up, each once to open its key and once to read it. A file changed shortly
// before it was read is read again however it looks: the system's file times move in steps of up to some
// milliseconds, so a write in the same step as the one read could leave the same size and times.
struct sReadCache {
  bool valid = false;
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  sRegistry reg;
};
sReadCache Cached;
constexpr long long SETTLED_NS = 100'000'000;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The reference is to the shared cache, so use it only while Lock is held and before the next
// call. Callers read from it; changes belong in Modify, which works on its own copy.
sRegistry& Current(const std::string& path) {
  struct stat info {};
  // A missing file, or one that is not a regular file, is loaded each time and never counts as
  // cached.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Cached.valid = false;
    Cached.reg = Load(path);
    return Cached.reg;
  }
  if (Cached.valid && Cached.path == path && Cached.device == info.st_dev && Cached.inode == info.st_ino &&
      Cached.size == info.st_size && SameTime(Cached.modified, info.st_mtim) && SameTime(Cached.changed, info.st_ctim))
    return Cached.reg;
  // The stat above comes before this read on purpose: if the file changes in between, the older
  // times are remembered, the next call sees a difference and reads again.
  Cached.reg = Load(path);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ns = [](const timespec& t) { return (long long)t.tv_sec * 1'000'000'000 + t.tv_nsec; };
  const long long latest = std::max(ns(info.st_mtim), ns(info.st_ctim));
  // A file last changed 30 ms ago is used now but read again next time; one changed 250 ms ago is
  // kept. A failed load is not kept either, so it is tried again on the next call.
  Cached.valid = Cached.reg.status == ERROR_SUCCESS && ns(now) - latest >= SETTLED_NS;
  Cached.path = path;
  Cached.device = info.st_dev;
  Cached.inode = info.st_ino;
  Cached.size = info.st_size;
  Cached.modified = info.st_mtim;
  Cached.changed = info.st_ctim;
  return Cached.reg;
}

// Makes each parent in turn: for "/a/b/registry.txt" that is "/a", then "/a/b". The search starts
// at 1 to skip the root. Results are ignored since mkdir also fails for folders that exist; a
// folder truly lacking shows up when the file is saved.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != path.npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

bool Save(const std::string& path, const sRegistry& reg) {
  std::string out;
  for (size_t i = 0; i < reg.lines.size(); ++i)
    if (!reg.dropped[i]) out += reg.lines[i] + "\n";
  std::string error;
  if (!platform::ReplaceFileWhole(path, out.data(), out.size(), &error)) {
    Warn("registry: cannot write " + path + ": " + error);
    return false;
  }
  return true;
}

// Read-modify-write under a lock file, so two programs writing at once do not lose each other's values.
template <class Change>
LSTATUS Modify(Change change) {
  // `change` edits a private copy and returns a status. Anything but ERROR_SUCCESS throws the copy
  // away and leaves the file as it was.
  const std::string path = FilePathLocked();
  MakeFolders(path);
  const int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Waits until another program holding the lock is done. The load must come after this, or it
  // could miss what that program just wrote.
  if (lockFd >= 0) ::flock(lockFd, LOCK_EX);
  // The file is about to change, so the next read has to load it again.
  Cached.valid = false;
  sRegistry reg = Load(path);
  LSTATUS status = reg.status != ERROR_SUCCESS ? reg.status : change(reg);
  if (status == ERROR_SUCCESS && !Save(path, reg)) status = ERROR_WRITE_FAULT;
  // Closing the descriptor also releases the lock, so it stays open until the save is over.
  if (lockFd >= 0) ::close(lockFd);
  return status;
}

// A key exists through its own bare line or through anything below it: "A\B\X=dword:1" alone makes
// both "A" and "A\B" exist. The empty path is a hive and needs no entry.
bool KeyExists(const sRegistry& reg, std::string_view path) {
  if (path.empty()) return true;
  for (const sKey& key : reg.keys)
    if (Encloses(path, key.path)) return true;
  for (const sValue& v : reg.values)
    if (Encloses(path, v.key)) return true;
  return false;
}

bool IsCpuKey(std::string_view path) { return platform::EqualNoCase(path, CpuKey); }

// The processor key's values, from the kernel's description of the first processor.
bool CpuValue(std::string_view name, sValue& value) {
  struct sField {
    std::string_view name, field;
    DWORD type;
  };
  static constexpr sField Fields[] = {
      {"Identifier", "model name", REG_SZ}, {"VendorIdentifier", "vendor_id", REG_SZ}, {"~MHz", "cpu MHz", REG_DWORD}};
  const sField* wanted = nullptr;
  // Names outside the table are unknown values, even if the kernel lists such a field.
  for (const sField& f : Fields)
    if (platform::EqualNoCase(f.name, name)) wanted = &f;
  if (!wanted) return false;
  FILE* f = std::fopen("/proc/cpuinfo", "r");
  if (!f) return false;
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f)) {
    std::string_view l(line);
    const size_t colon = l.find(':');
    // The first matching line wins, which is why the first processor is the one described.
    if (colon == l.npos || !l.starts_with(wanted->field)) continue;
    std::string_view text = l.substr(colon + 1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    value.type = wanted->type;
    if (wanted->type == REG_SZ) {
      value.text = std::string(text.substr(0, REG_MAX_TEXT));
      found = true;
    } else {
      const size_t dot = text.find('.');
      // The fraction is cut, not rounded: "2893.202" gives 2893. Without a dot, substr takes the
      // whole text.
      found = ParseNumber(text.substr(0, dot), value.number);
    }
  }
  std::fclose(f);
  return found;
}

// The handle belongs to the caller until RegCloseKey, which removes it from OpenKeys and deletes
// it.
LSTATUS NewHandle(std::string path, REGSAM access, PHKEY result) {
  HKEY key = new sWin32Key{std::move(path), access};
  OpenKeys.insert(key);
  *result = key;
  return ERROR_SUCCESS;
}

bool SubPath(HKEY parent, const char* subKey, std::string& path) {
  std::string sub;
  if (!CleanPath(subKey ? subKey : "", sub)) return false;
  // Cleaned a second time because parent and subkey may each fit the length limit while the joined
  // path does not. A null or empty subkey gives the parent's own path.
  return CleanPath(parent->path.empty() ? sub : sub.empty() ? parent->path : parent->path + "\\" + sub, path);
}
}  // namespace

LSTATUS RegOpenKeyEx(HKEY parent, const char* subKey, DWORD, REGSAM access, PHKEY result) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!ValidKey(parent)) return ERROR_INVALID_HANDLE;
  std::string path;
  if (!SubPath(parent, subKey, path)) return ERROR_FILE_NOT_FOUND;
  // This key is there without any entry in the file. Its handle loses the write rights whatever
  // was asked for.
  if (IsCpuKey(path)) return NewHandle(path, access & ~(KEY_SET_VALUE | KEY_CREATE_SUB_KEY), result);
  if (!KeyExists(Current(FilePathLocked()), path)) return ERROR_FILE_NOT_FOUND;
  return NewHandle(path, access, result);
}

LSTATUS RegCreateKeyEx(HKEY parent, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*, PHKEY result,
                       DWORD* disposition) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!ValidKey(parent)) return ERROR_INVALID_HANDLE;
  std::string path;
  if (!SubPath(parent, subKey, path) || path.empty()) return ERROR_INVALID_PARAMETER;
  if (IsCpuKey(path)) return ERROR_ACCESS_DENIED;
  bool created = false;
  const LSTATUS status = Modify([&](sRegistry& reg) {
    if (KeyExists(reg, path)) return ERROR_SUCCESS;
    if (reg.Entries() >= MaxEntries) return ERROR_INVALID_PARAMETER;
    // A key without values needs a line of its own to exist in the file; PutValue removes it once
    // a value says the same.
    reg.keys.push_back({path, reg.Append(path + "\\")});
    created = true;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  // The handle is made only after the change is saved, so a failed write leaves *result null.
  return NewHandle(path, access, result);
}

LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const std::string_view valueName = name ? name : "";
  sValue value;
  if (IsCpuKey(key->path)) {
    if (!CpuValue(valueName, value)) return ERROR_FILE_NOT_FOUND;
  } else {
    const sValue* found = FindValue(Current(FilePathLocked()), key->path, valueName);
    if (!found) return ERROR_FILE_NOT_FOUND;
    // Copied out, so that both sources are handled the same way below.
    value = *found;
  }
  // The terminating zero counts: "abc" needs 4 bytes.
  const DWORD needed = value.type == REG_DWORD ? sizeof(DWORD) : DWORD(value.text.size() + 1);
  if (type) *type = value.type;
  // Without a buffer this is a question about type and size, and it succeeds.
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // *size is room on the way in and need on the way out, so the room is read before it is
  // overwritten. On ERROR_MORE_DATA the caller learns how much to provide, and `data` is
  // untouched.
  const DWORD room = *size;
  *size = needed;
  if (room < needed) return ERROR_MORE_DATA;
  if (value.type == REG_DWORD)
    std::memcpy(data, &value.number, sizeof(DWORD));
  else
    std::memcpy(data, value.text.c_str(), needed);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE) || IsPredefined(key) || IsCpuKey(key->path)) return ERROR_ACCESS_DENIED;
  sValue value;
  value.key = key->path;
  value.name = name ? name : "";
  value.type = type;
  if (!ValidName(value.name) || (size && !data)) return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD) {
    if (size < sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
    std::memcpy(&value.number, data, sizeof(DWORD));
  } else if (type == REG_SZ) {
    const char* text = reinterpret_cast<const char*>(data);
    // The text ends at the first zero or at `size`, whichever comes first, so "abc" is stored
    // alike with a size of 3 or 4.
    value.text.assign(text ? text : "", text ? strnlen(text, size) : 0);
    if (value.text.size() > REG_MAX_TEXT) return ERROR_INVALID_PARAMETER;
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  return Modify([&](sRegistry& reg) {
    // At the limit an existing value can still be changed; only a new one is refused.
    if (!FindValue(reg, value.key, value.name) && reg.Entries() >= MaxEntries)
      return ERROR_INVALID_PARAMETER;
    PutValue(reg, std::move(value));
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValue(HKEY key, const char* name) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE) || IsPredefined(key) || IsCpuKey(key->path)) return ERROR_ACCESS_DENIED;
  const std::string valueName = name ? name : "";
  return Modify([&](sRegistry& reg) {
    for (auto it = reg.values.begin(); it != reg.values.end(); ++it) {
      if (!platform::EqualNoCase(it->key, key->path) || !platform::EqualNoCase(it->name, valueName)) continue;
      reg.dropped[it->line] = true;
      // Erasing invalidates `it`, so the function has to return from inside the loop.
      reg.values.erase(it);
      // The key outlives its last value.
      if (!KeyExists(reg, key->path)) reg.keys.push_back({key->path, reg.Append(key->path + "\\")});
      return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

// Every write already reaches the disk before it returns.
LSTATUS RegFlushKey(HKEY key) {
  std::lock_guard<std::mutex> guard(Lock);
  return ValidKey(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> guard(Lock);
  if (IsPredefined(key)) return ERROR_SUCCESS;
  // Taken out of the set before the delete, so closing the same handle twice gives
  // ERROR_INVALID_HANDLE rather than a second delete.
  if (!OpenKeys.erase(key)) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

namespace platform {
// Null sends the messages to stderr again.
void SetRegistryLog(void (*log)(const char* line)) {
  std::lock_guard<std::mutex> guard(Lock);
  LogLine = log;
}

void SetRegistryFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(Lock);
  // The cache needs no reset: Current compares the path and reloads when it differs. An empty path
  // returns to the search in FilePathLocked.
  FileOverride = path;
}

std::string RegistryFile() {
  std::lock_guard<std::mutex> guard(Lock);
  return FilePathLocked();
}
}  // namespace platform
