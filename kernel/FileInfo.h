// The stream interface of every file the program reads or writes. One serialize routine per format reads or writes
// through it, depending on IsWriting, so a format is described once for both directions.
#pragma once
#include "kernel/Types.h"

enum eFileMode { FILE_MODE_READ = 1, FILE_MODE_WRITE = 3, FILE_MODE_APPEND = 4 };

class cFileInfo {
 public:
  // The slot order of these eleven operations is part of the engine's interface; keep it.
  virtual void Reset() = 0;
  virtual void Release() = 0;
  virtual bool Open(const char* name, int mode) = 0;
  virtual void Close() = 0;
  virtual int Write(const void* bytes, int n) = 0;
  virtual int Read(void* buffer, int n) = 0;
  virtual void Seek(int position) = 0;
  virtual int GetSize() = 0;
  // The whole content in memory; returns its size. A null out only loads it.
  virtual int GetData(void** out) = 0;
  virtual void FreeData() = 0;
  virtual bool IsWriting() = 0;
  virtual ~cFileInfo() = default;
};

// Writes n bytes when the stream is writing, else reads n bytes into the same place (a short read zero-fills the
// rest). True when all n bytes were moved.
bool SerializeBytes(cFileInfo* stream, void* bytes, int n);

// The same for a zero-ended text of `capacity` bytes, closing zero included. Reading stops after the zero; a text
// that does not fit is cut (always zero-ended) and reported as false.
bool SerializeText(cFileInfo* stream, char* text, int capacity);
