#include "platform/win/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Path.h"

BOOL DeleteFile(LPCSTR name) {
  if (!name || !*name) return FALSE;
  const std::string path = platform::ResolvePath(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
  return ::unlink(path.c_str()) == 0 ? TRUE : FALSE;
}
