/*
 * Thin wrappers over the POSIX file calls that report failure as -1, false or 0. A descriptor from
 * CrashFileCreate or CrashFileOpenAppend is passed to CrashFileWrite, then given up once, through
 * CrashFileClose or CrashFileRelease. CrashFileAppend and CrashFileReadTail open and close their
 * own. No state is kept between calls.
 */
#include "platform/crash/CrashFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool ProgramPath(char* path, size_t size) {
  if (!path || size == 0) return false;
  const ssize_t n = readlink("/proc/self/exe", path, size);
  // readlink cuts silently and adds no terminator, so a full buffer counts as too long: size 16
  // accepts at most 15 bytes.
  if (n <= 0 || static_cast<size_t>(n) >= size) {
    path[0] = 0;
    return false;
  }
  path[n] = 0;
  return true;
}

int CrashFileCreate(const char* path) {
  if (!path || !path[0]) return -1;
  return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool CrashFileWrite(int file, const char* text, size_t length) {
  if (file < 0 || !text) return false;
  while (length > 0) {
    const ssize_t n = write(file, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the text; the loop goes on with the rest.
    text += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool CrashFileAppend(const char* path, const char* text, size_t length) {
  const int file = path && path[0] ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  if (file < 0) return false;
  const bool written = CrashFileWrite(file, text, length);
  close(file);
  return written;
}

int CrashFileOpenAppend(const char* path, bool empty) {
  if (!path || !path[0]) return -1;
  return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (empty ? O_TRUNC : 0), 0644);
}

void CrashFileRelease(int file) {
  if (file >= 0) close(file);
}

bool CrashFileUnlinked(int file) {
  struct stat st {};
  return file >= 0 && fstat(file, &st) == 0 && st.st_nlink == 0;
}

bool CrashFileWrite(int file, const char* text) { return text && CrashFileWrite(file, text, std::strlen(text)); }

bool CrashFileClose(int file) {
  if (file < 0) return false;
  const bool synced = fsync(file) == 0;
  // close comes first in the condition so the descriptor is released even when fsync failed.
  return close(file) == 0 && synced;
}

// Only a plain file: a report path that names a device must never take the device away.
void CrashFileRemove(const char* path) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link is left in place as well.
  if (path && path[0] && lstat(path, &st) == 0 && S_ISREG(st.st_mode)) unlink(path);
}

bool CrashFolderCreate(const char* path) {
  if (!path || !path[0]) return false;
  char folder[4096];
  const size_t length = std::strlen(path);
  if (length >= sizeof folder) return false;
  std::memcpy(folder, path, length + 1);
  for (size_t i = 1; i <= length; ++i) {
    if (folder[i] != '/' && folder[i] != 0) continue;
    const char kept = folder[i];
    folder[i] = 0;
    // The result is ignored because existing parents fail here; the final stat decides. "/a/b"
    // tries "/a" at i = 2 and "/a/b" at i = 4, the terminator.
    mkdir(folder, 0700);
    folder[i] = kept;
  }
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

size_t CrashFileReadTail(const char* path, char* text, size_t size) {
  if (!text || size == 0) return 0;
  text[0] = 0;
  const int file = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (file < 0) return 0;
  struct stat st {};
  size_t length = 0;
  if (fstat(file, &st) == 0) {
    const off_t want = static_cast<off_t>(size - 1);
    // With size 5 and a 10-byte file, want is 4 and reading starts at offset 6.
    if (st.st_size > want) lseek(file, st.st_size - want, SEEK_SET);
    while (length < size - 1) {
      const ssize_t n = read(file, text + length, size - 1 - length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      length += static_cast<size_t>(n);
    }
  }
  close(file);
  text[length] = 0;
  return length;
}

bool FileDosDateTime(const char* path, uint32_t* dosDateTime) {
  struct stat st {};
  if (!path || !dosDateTime || stat(path, &st) != 0) return false;
  struct tm t {};
  // tm_year counts from 1900, so 80 is 1980, the earliest year the date field can hold.
  if (!localtime_r(&st.st_mtime, &t) || t.tm_year < 80) {
    t = tm{};
    t.tm_year = 80;
    t.tm_mday = 1;
  }
  const uint32_t date = static_cast<uint32_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  // Seconds are stored halved to fit five bits: 13:45:31 gives 26624 + 1440 + 15 = 28079.
  const uint32_t time = static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  *dosDateTime = (date << 16) | time;
  return true;
}

}  // namespace platform
