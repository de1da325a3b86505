// A file on the disk, over the C library's buffered streams; a file opened for writing replaces the old one only
// when it is closed whole. Names go through the path rule (platform/win/Path.h).
#pragma once
#include <cstdio>

#include "kernel/File.h"
#include "platform/win/Files.h"

class cDiskFile : public cFile {
 public:
  cDiskFile() { Reset(); }
  ~cDiskFile() override { Release(); }
  cDiskFile(const cDiskFile&) = delete;
  cDiskFile& operator=(const cDiskFile&) = delete;

  void Reset() override;
  void Release() override;
  bool Open(const char* name, int mode) override;
  void Close() override;
  bool Finish() override;
  int Write(const void* bytes, int n) override;
  int Read(void* buffer, int n) override;
  void Seek(int position) override;
  int GetSize() override;
  int GetData(void** out) override;
  void FreeData() override;
  bool IsWriting() override { return writing != 0; }

 private:
  FILE* handle = nullptr;
  int size = -1;
  u8* content = nullptr;
  int contentSize = 0;  // bytes of content really read
  u8 writing = 0;
  u8 writeFailed = 0;
  // A file opened for writing replaces the old one whole only when it is finished without a fault.
  platform::sReplacement replacement;
  int position = 0;
};
