#include "platform/win/Files.h"

#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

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
