/*
 * Carries out Win32-style file and folder calls with POSIX ones, and rewrites files so that a
 * reader finds the old content or the new, never a part. The Win32 names turn down a null or empty
 * name, resolve it and report plain success or failure. A replacement runs from BeginReplace
 * through writes to its stream to either FinishReplace or AbortReplace, both of which close the
 * stream and clear it.
 */
#include "platform/win/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win/Path.h"

BOOL DeleteFile(LPCSTR name) {
  if (!name || !*name) return FALSE;
  const std::string path = platform::ResolvePath(name);
  struct stat st;
  // lstat looks at a symbolic link itself, so a link to a folder counts as a file here and only
  // the link is removed.
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
  return ::unlink(path.c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetCurrentDirectory(DWORD length, LPSTR buffer) {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return 0;
  const size_t n = std::strlen(cwd);
  DWORD result = 0;
  // The terminator needs room too: for "/home" (5 characters) a length of 6 copies it and returns
  // 5, while a length of 5 writes nothing and returns 6.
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
  // Names that differ only in case fall back to byte order, so the sorted list does not depend on
  // the order readdir gives.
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
    // A name must be longer than the extension: a file called just ".pro" does not match ".pro".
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

namespace platform {
namespace {
std::string Reason(int error) { return error ? std::strerror(error) : "unknown error"; }

// The folder's entry of the rename must reach the disk too, or a crash can bring back the old file.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool BeginReplace(const std::string& path, sReplacement* out) {
  if (!out || path.empty()) {
    errno = EINVAL;
    return false;
  }
  *out = sReplacement{};
  out->path = path;
  // Renaming over a symbolic link would replace the link, so the path becomes the file it leads
  // to. realpath fails for a file that does not exist yet, and the path then stays as given.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    out->path = real;
    std::free(real);
  }
  // A folder in the file's place can never be replaced: refuse before writing anything.
  struct stat target;
  if (::stat(out->path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
    errno = EISDIR;
    return false;
  }
  out->tempPath = out->path + ".tmp";
  const int fd = ::open(out->tempPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The new file keeps the old one's permissions.
  struct stat st;
  // fchmod is not cut down by the umask as the mode given to open is. A file that is new keeps the
  // mode from open.
  if (::stat(out->path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  out->temp = ::fdopen(fd, "w+b");
  if (!out->temp) {
    // Saved because close and unlink may overwrite errno.
    const int error = errno;
    ::close(fd);
    ::unlink(out->tempPath.c_str());
    errno = error;
    return false;
  }
  return true;
}

bool FinishReplace(sReplacement* r, std::string* error) {
  if (!r || !r->temp) {
    if (error) *error = "not open";
    return false;
  }
  int failure = 0;
  // A write that failed earlier shows only in the stream's error flag.
  if (std::ferror(r->temp)) failure = errno ? errno : EIO;
  if (!failure && std::fflush(r->temp) != 0) failure = errno;
  if (!failure && ::fsync(::fileno(r->temp)) != 0) failure = errno;
  // The stream is closed after a failure too, and the first failure is the one reported.
  if (std::fclose(r->temp) != 0 && !failure) failure = errno;
  r->temp = nullptr;
  // The bytes were synced before this rename; the other way round, a crash could leave the new
  // name on a file whose content never reached the disk.
  if (!failure && std::rename(r->tempPath.c_str(), r->path.c_str()) != 0) failure = errno;
  if (failure) {
    ::unlink(r->tempPath.c_str());
    if (error) *error = Reason(failure);
    errno = failure;
    return false;
  }
  SyncFolderOf(r->path);
  return true;
}

void AbortReplace(sReplacement* r) {
  // After FinishReplace or an earlier abort temp is null, so a late call does nothing.
  if (!r || !r->temp) return;
  std::fclose(r->temp);
  r->temp = nullptr;
  ::unlink(r->tempPath.c_str());
}

bool ReplaceFileWhole(const std::string& path, const void* bytes, size_t size, std::string* error) {
  sReplacement r;
  if (!BeginReplace(path, &r)) {
    if (error) *error = Reason(errno);
    return false;
  }
  // With a size of zero nothing is written and the file is replaced by an empty one.
  if (size && std::fwrite(bytes, 1, size, r.temp) != size) {
    const int failure = errno ? errno : EIO;
    AbortReplace(&r);
    if (error) *error = Reason(failure);
    return false;
  }
  return FinishReplace(&r, error);
}
}  // namespace platform
