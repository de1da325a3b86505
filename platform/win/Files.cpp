#include "platform/win/Files.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win/Path.h"

BOOL DeleteFile(LPCSTR name) {
  if (!name || !*name) return FALSE;
  const std::string path = platform::ResolvePath(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
  return ::unlink(path.c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetCurrentDirectory(DWORD length, LPSTR buffer) {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return 0;
  const size_t n = std::strlen(cwd);
  DWORD result = 0;
  if (buffer && n < length) {
    std::memcpy(buffer, cwd, n + 1);
    result = static_cast<DWORD>(n);
  } else {
    result = static_cast<DWORD>(n + 1);
  }
  std::free(cwd);
  return result;
}

BOOL SetCurrentDirectory(LPCSTR name) {
  if (!name || !*name) return FALSE;
  return ::chdir(platform::ResolvePath(name).c_str()) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryA(LPCSTR name, void*) {
  if (!name || !*name) return FALSE;
  return ::mkdir(platform::ResolvePath(name).c_str(), 0755) == 0 ? TRUE : FALSE;
}

BOOL GetUserNameA(char* buffer, DWORD* size) {
  if (!buffer || !size || *size == 0) return FALSE;
  buffer[0] = 0;
  const char* name = nullptr;
  if (const passwd* entry = ::getpwuid(::getuid())) name = entry->pw_name;
  if (!name || !*name) name = std::getenv("USER");
  if (!name || !*name) return FALSE;
  const size_t n = std::min<size_t>(std::strlen(name), *size - 1);
  std::memcpy(buffer, name, n);
  buffer[n] = 0;
  *size = DWORD(n + 1);
  return TRUE;
}

namespace platform {

namespace {
bool LessNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
    const unsigned char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (x != y) return x < y;
  }
  return a.size() < b.size() || (a.size() == b.size() && a < b);
}
}  // namespace

std::vector<std::string> FindFilesByExtension(std::string_view folder, std::string_view extension) {
  std::vector<std::string> names;
  const std::string path = ResolvePath(folder);
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= extension.size() || !EqualNoCase(name.substr(name.size() - extension.size()), extension))
      continue;
    struct stat st;
    if (::stat((path + "/" + std::string(name)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

}  // namespace platform
