// A stream that collects what a serialize routine writes into memory (geometry and hull blocks made by tools and
// tests), and the one-value form of SerializeBytes the block routines use.
#pragma once
#include <vector>

#include "kernel/FileInfo.h"

class cBlockWriter : public cFileInfo {
 public:
  void Reset() override { bytes.clear(); }
  void Release() override {}
  bool Open(const char* name, int mode) override { return false; }
  void Close() override {}
  int Write(const void* data, int n) override;
  int Read(void* buffer, int n) override { return 0; }
  void Seek(int position) override {}
  int GetSize() override { return static_cast<int>(bytes.size()); }
  int GetData(void** out) override;
  void FreeData() override {}
  bool IsWriting() override { return true; }
  const std::vector<u8>& Bytes() const { return bytes; }

 private:
  std::vector<u8> bytes;
};

template <class T>
bool SerializeValue(cFileInfo* stream, T& value) {
  return SerializeBytes(stream, &value, sizeof(T));
}
