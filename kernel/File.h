// A file handed out by the file manager: a stream with the manager's bookkeeping (name, cache links, flags).
#pragma once
#include "kernel/FileInfo.h"

constexpr int FILE_NAME_SIZE = 256;

class cFile : public cFileInfo {
 public:
  char name[FILE_NAME_SIZE] = {};
  cFile* next = nullptr;  // cache list links
  cFile* prev = nullptr;
  u8 cached = 0;  // lives in the cache list; callers' Close leaves it alone
  u8 open = 0;    // 1 for a real open file, 0 for a not-found marker
  // Ends the file; true when everything written reached the disk (errno tells why not). A written file that
  // fails keeps the old file as it was.
  virtual bool Finish() {
    Close();
    return true;
  }
};
