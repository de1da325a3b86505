// One pack entry, extracted whole into memory when the file manager attaches it. Read-only.
#pragma once
#include "kernel/File.h"

class cOneZipFile;

class cPackFile : public cFile {
 public:
  cPackFile() { Reset(); }
  ~cPackFile() override { Release(); }
  cPackFile(const cPackFile&) = delete;
  cPackFile& operator=(const cPackFile&) = delete;

  void Reset() override;
  void Release() override;
  bool Open(const char* name, int mode) override { return false; }  // entries are opened by the manager only
  void Close() override;
  int Write(const void* bytes, int n) override { return 0; }
  int Read(void* buffer, int n) override;
  void Seek(int position) override;
  int GetSize() override;
  int GetData(void** out) override;
  void FreeData() override {}  // the content lives as long as the object
  bool IsWriting() override { return false; }

  bool Attach(cOneZipFile* pack, int index);

 private:
  int index = -1;
  int size = -1;
  int position = 0;
  u8* content = nullptr;
  cOneZipFile* pack = nullptr;
};
