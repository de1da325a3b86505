/*
 * Maps a file read-only into memory; Open drops the earlier view first, so after a failed Open the
 * data is null and the size zero.
 */
#include "platform/win/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

eMapResult cMappedFile::Open(const char* path) {
  Close();
  if (!path) return MAP_NO_FILE;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return MAP_NO_FILE;
  struct stat st;
  // mmap refuses a length of zero, so an empty file is turned away before it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return MAP_NO_MAPPING;
  }
  void* view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (view == MAP_FAILED) return MAP_NO_VIEW;
  data = static_cast<const unsigned char*>(view);
  size = static_cast<size_t>(st.st_size);
  return MAP_OK;
}

void cMappedFile::Close() {
  if (data) ::munmap(const_cast<unsigned char*>(data), size);
  data = nullptr;
  size = 0;
}

}  // namespace platform
