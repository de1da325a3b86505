#include "platform/win/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/win/Path.h"

struct sWin32Key {
  std::string path;  // without hive, no leading or trailing '\'
  REGSAM access = KEY_ALL_ACCESS;
};

namespace {
sWin32Key ClassesRoot, CurrentUser, LocalMachine, Users;
}  // namespace

HKEY const HKEY_CLASSES_ROOT = &ClassesRoot;
HKEY const HKEY_CURRENT_USER = &CurrentUser;
HKEY const HKEY_LOCAL_MACHINE = &LocalMachine;
HKEY const HKEY_USERS = &Users;

namespace {
constexpr size_t MaxFileSize = 1 << 20;
constexpr size_t MaxEntries = 4096;
constexpr std::string_view CpuKey = "Hardware\\Description\\System\\CentralProcessor\\0";

struct sValue {
  std::string key, name;
  DWORD type = REG_DWORD;
  DWORD number = 0;
  std::string text;
};

struct sRegistry {
  std::vector<std::string> keys;  // keys written without values
  std::vector<sValue> values;
};

std::mutex Lock;
std::string FileOverride;
std::set<HKEY> OpenKeys;

bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS;
}

bool ValidKey(HKEY key) { return IsPredefined(key) || OpenKeys.count(key) != 0; }

bool ValidText(std::string_view text, size_t limit) {
  if (text.size() > limit) return false;
  for (char c : text)
    if (BYTE(c) < 0x20 || c == '=') return false;
  return true;
}

// Collapses doubled separators and drops the outer ones; empty when the path is not acceptable.
bool CleanPath(std::string_view raw, std::string& out) {
  out.clear();
  for (char c : raw) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(c);
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return ValidText(out, REG_MAX_PATH);
}

bool ValidName(std::string_view name) { return ValidText(name, REG_MAX_NAME) && name.find('\\') == name.npos; }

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

sValue* FindValue(sRegistry& reg, std::string_view key, std::string_view name) {
  for (sValue& v : reg.values)
    if (platform::EqualNoCase(v.key, key) && platform::EqualNoCase(v.name, name)) return &v;
  return nullptr;
}

void PutValue(sRegistry& reg, sValue value) {
  if (sValue* old = FindValue(reg, value.key, value.name)) {
    *old = std::move(value);
    return;
  }
  reg.values.push_back(std::move(value));
}

bool ParseLine(std::string_view line, sRegistry& reg) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t eq = line.find('=');
  std::string key;
  if (eq == line.npos) {
    if (line.empty() || line.back() != '\\' || !CleanPath(line, key) || key.empty()) return false;
    reg.keys.push_back(key);
    return true;
  }
  const std::string_view left = line.substr(0, eq);
  const std::string_view right = line.substr(eq + 1);
  const size_t slash = left.rfind('\\');
  if (slash == left.npos || !CleanPath(left.substr(0, slash), key) || key.empty()) return false;
  sValue value;
  value.key = key;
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
  PutValue(reg, std::move(value));
  return true;
}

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

sRegistry Load(const std::string& path) {
  sRegistry reg;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return reg;
  std::fseek(f, 0, SEEK_END);
  const long length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  std::string content;
  if (length >= 0 && size_t(length) <= MaxFileSize) {
    content.resize(size_t(length));
    content.resize(std::fread(content.data(), 1, content.size(), f));
  }
  std::fclose(f);
  if (length < 0 || size_t(length) > MaxFileSize) {
    std::fprintf(stderr, "registry: %s is larger than %zu bytes, ignored\n", path.c_str(), MaxFileSize);
    return reg;
  }
  size_t lineNo = 0;
  for (size_t pos = 0; pos < content.size();) {
    size_t end = content.find('\n', pos);
    if (end == content.npos) end = content.size();
    const std::string_view line(content.data() + pos, end - pos);
    ++lineNo;
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (reg.keys.size() + reg.values.size() >= MaxEntries || !ParseLine(line, reg))
      std::fprintf(stderr, "registry: line %zu of %s skipped\n", lineNo, path.c_str());
  }
  return reg;
}

void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != path.npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

bool Save(const std::string& path, const sRegistry& reg) {
  std::string out;
  for (const std::string& key : reg.keys) {
    bool hasValues = false;
    for (const sValue& v : reg.values) hasValues = hasValues || platform::EqualNoCase(v.key, key);
    if (!hasValues) out += key + "\\\n";
  }
  for (const sValue& v : reg.values) {
    out += v.key + "\\" + v.name + "=";
    out += v.type == REG_DWORD ? "dword:" + std::to_string(v.number) : "sz:" + Escape(v.text);
    out += "\n";
  }
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size() && std::fflush(f) == 0 &&
                       ::fsync(fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "registry: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Read-modify-write under a lock file, so two programs writing at once do not lose each other's values.
template <class Change>
LSTATUS Modify(Change change) {
  const std::string path = FilePathLocked();
  MakeFolders(path);
  const int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd >= 0) ::flock(lockFd, LOCK_EX);
  sRegistry reg = Load(path);
  LSTATUS status = change(reg);
  if (status == ERROR_SUCCESS && !Save(path, reg)) status = ERROR_WRITE_FAULT;
  if (lockFd >= 0) ::close(lockFd);
  return status;
}

bool KeyExists(const sRegistry& reg, std::string_view path) {
  if (path.empty()) return true;
  auto within = [&](std::string_view key) {
    return platform::EqualNoCase(key.substr(0, path.size()), path) &&
           (key.size() == path.size() || key[path.size()] == '\\');
  };
  for (const std::string& key : reg.keys)
    if (within(key)) return true;
  for (const sValue& v : reg.values)
    if (within(v.key)) return true;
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
      found = ParseNumber(text.substr(0, dot), value.number);
    }
  }
  std::fclose(f);
  return found;
}

LSTATUS NewHandle(std::string path, REGSAM access, PHKEY result) {
  HKEY key = new sWin32Key{std::move(path), access};
  OpenKeys.insert(key);
  *result = key;
  return ERROR_SUCCESS;
}

bool SubPath(HKEY parent, const char* subKey, std::string& path) {
  std::string sub;
  if (!CleanPath(subKey ? subKey : "", sub)) return false;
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
  if (IsCpuKey(path)) return NewHandle(path, access & ~(KEY_SET_VALUE | KEY_CREATE_SUB_KEY), result);
  if (!KeyExists(Load(FilePathLocked()), path)) return ERROR_FILE_NOT_FOUND;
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
    if (reg.keys.size() + reg.values.size() >= MaxEntries) return ERROR_INVALID_PARAMETER;
    reg.keys.push_back(path);
    created = true;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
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
    sRegistry reg = Load(FilePathLocked());
    const sValue* found = FindValue(reg, key->path, valueName);
    if (!found) return ERROR_FILE_NOT_FOUND;
    value = *found;
  }
  const DWORD needed = value.type == REG_DWORD ? sizeof(DWORD) : DWORD(value.text.size() + 1);
  if (type) *type = value.type;
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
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
    value.text.assign(text ? text : "", text ? strnlen(text, size) : 0);
    if (value.text.size() > REG_MAX_TEXT) return ERROR_INVALID_PARAMETER;
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  return Modify([&](sRegistry& reg) {
    if (!FindValue(reg, value.key, value.name) && reg.keys.size() + reg.values.size() >= MaxEntries)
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
      // The key outlives its last value.
      if (!KeyExists(sRegistry{reg.keys, {}}, key->path)) reg.keys.push_back(key->path);
      reg.values.erase(it);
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
  if (!OpenKeys.erase(key)) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

namespace platform {
void SetRegistryFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(Lock);
  FileOverride = path;
}

std::string RegistryFile() {
  std::lock_guard<std::mutex> guard(Lock);
  return FilePathLocked();
}
}  // namespace platform
