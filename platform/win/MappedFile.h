// A read-only view of a whole file (the stand-in for file mappings). The view lives until Close.
#pragma once
#include <cstddef>

namespace platform {

enum eMapResult {
  MAP_OK,
  MAP_NO_FILE,     // the file does not open
  MAP_NO_MAPPING,  // it opens but cannot be mapped (empty, not a regular file)
  MAP_NO_VIEW      // mapping refused by the system; a stream can still read it
};

class cMappedFile {
 public:
  cMappedFile() = default;
  ~cMappedFile() { Close(); }
  cMappedFile(const cMappedFile&) = delete;
  cMappedFile& operator=(const cMappedFile&) = delete;

  eMapResult Open(const char* path);
  void Close();
  const unsigned char* Data() const { return data; }
  size_t Size() const { return size; }

 private:
  const unsigned char* data = nullptr;
  size_t size = 0;
};

}  // namespace platform
