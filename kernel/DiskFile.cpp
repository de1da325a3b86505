/*
 * Reads and writes one file through a C stream. Reading and appending use the file itself, while
 * writing goes to a temporary stream that Finish either puts in place or drops. After GetData has
 * loaded the content, Read and Seek work on that buffer instead of the stream.
 */
#include "kernel/DiskFile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win/Path.h"

// Overwrites the pointers without closing or freeing, so it suits only an object that holds
// neither; Release gives them up.
void cDiskFile::Reset() {
  size = -1;
  handle = nullptr;
  content = nullptr;
  contentSize = 0;
  writing = 0;
  writeFailed = 0;
  position = 0;
}

void cDiskFile::Release() {
  Close();
  size = -1;
  FreeData();
}

bool cDiskFile::Open(const char* fileName, int mode) {
  if (!fileName || !*fileName) return false;
  // The old file is finished before the mode is checked, so it is closed even when this call then
  // fails.
  if (handle) Close();
  const char* how = nullptr;
  switch (mode) {
    case FILE_MODE_READ: how = "rb"; break;
    case FILE_MODE_WRITE: how = "wb"; break;
    case FILE_MODE_APPEND: how = "ab"; break;
    default: return false;
  }
  const std::string path = platform::ResolvePath(fileName);
  if (mode == FILE_MODE_WRITE) {
    if (!platform::BeginReplace(path, &replacement)) return false;
    handle = replacement.temp;
  } else {
    handle = std::fopen(path.c_str(), how);
  }
  if (!handle) return false;
  writeFailed = 0;
  writing = mode != FILE_MODE_READ;
  size = -1;
  position = 0;
  return true;
}

void cDiskFile::Close() { Finish(); }

bool cDiskFile::Finish() {
  bool good = true;
  // In write mode handle is the same stream as replacement.temp, so this test comes first and
  // fclose is left to the other modes. With nothing open the result is true.
  if (replacement.temp) {
    if (writeFailed) {
      // The abort may change errno, so the reason is saved around it; 0 becomes EIO so that the
      // caller still sees an error.
      const int reason = errno;
      platform::AbortReplace(&replacement);
      errno = reason ? reason : EIO;
      good = false;
    } else {
      good = platform::FinishReplace(&replacement, nullptr);
    }
  } else if (handle) {
    good = std::fclose(handle) == 0 && !writeFailed;
  }
  handle = nullptr;
  const int reason = errno;
  FreeData();
  errno = reason;
  return good;
}

int cDiskFile::Write(const void* bytes, int n) {
  if (!handle || !bytes || n <= 0) return 0;
  size = -1;
  const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(n), handle);
  // One short write marks the whole file as failed, even if later writes succeed.
  if (written != static_cast<size_t>(n)) writeFailed = 1;
  return static_cast<int>(written);
}

int cDiskFile::Read(void* buffer, int n) {
  if (!handle || !buffer || n <= 0) return 0;
  if (content) {
    // With 10 bytes loaded and position 8, a read of 5 copies 2 and the next returns 0.
    const int left = contentSize - position;
    const int count = n < left ? n : left;
    if (count <= 0) return 0;
    std::memcpy(buffer, content + position, static_cast<size_t>(count));
    position += count;
    return count;
  }
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(n), handle));
}

void cDiskFile::Seek(int to) {
  if (to < 0) to = 0;
  if (content) {
    position = to < contentSize ? to : contentSize;
    return;
  }
  if (handle) std::fseek(handle, to, SEEK_SET);
}

int cDiskFile::GetSize() {
  if (!handle) return 0;
  if (size < 0) {
    const long at = std::ftell(handle);
    std::fseek(handle, 0, SEEK_END);
    const long end = std::ftell(handle);
    std::fseek(handle, at < 0 ? 0 : at, SEEK_SET);
    size = (end < 0 || end > 0x7FFFFFFF) ? 0 : static_cast<int>(end);
  }
  return size;
}

// The buffer stays owned by this object: FreeData, Close or another Open ends the pointer's life.
int cDiskFile::GetData(void** out) {
  if (!handle) return 0;
  if (!content) {
    const int total = GetSize();
    content = new u8[static_cast<size_t>(total) + 1];
    contentSize = total > 0 ? static_cast<int>(std::fread(content, 1, static_cast<size_t>(total), handle)) : 0;
    position = 0;
  }
  if (out) *out = content;
  return contentSize;
}

void cDiskFile::FreeData() {
  delete[] content;
  content = nullptr;
  contentSize = 0;
  position = 0;
}
