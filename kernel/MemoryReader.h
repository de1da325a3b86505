// A read-only stream over a caller's memory block (the stored data blocks of physics objects). Seek moves forward
// from the current position. Reads and seeks stop at the block's end; a read past it yields zeros and marks the
// reader overflowed.
#pragma once
#include "kernel/FileInfo.h"

class cMemoryReader : public cFileInfo {
 public:
  cMemoryReader(const void* block, int size) { SetBuffer(block, size); }
  void SetBuffer(const void* block, int size);
  bool Owerflowed() const { return overflowed; }
  int Remaining() const { return static_cast<int>(end - position); }

  void Reset() override {}
  void Release() override {}
  bool Open(const char* name, int mode) override { return false; }
  void Close() override {}
  int Write(const void* bytes, int n) override { return 0; }
  int Read(void* buffer, int n) override;
  void Seek(int n) override;
  int GetSize() override { return 0; }
  int GetData(void** out) override { return 0; }
  void FreeData() override {}
  bool IsWriting() override { return false; }

 private:
  const u8* start = nullptr;
  const u8* position = nullptr;
  const u8* end = nullptr;
  bool overflowed = false;
};
