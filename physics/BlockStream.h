// Byte streams over memory blocks for the geometry and hull serialize routines: a reader that cannot be pushed
// past the block it was given (a short read zero-fills and marks it overflowed) and a writer that appends.
#pragma once
#include <vector>

#include "kernel/Types.h"

class cBlockStream {
 public:
  virtual ~cBlockStream() = default;
  virtual int Read(void* buffer, int n) = 0;
  virtual int Write(const void* bytes, int n) = 0;
  virtual bool IsWriting() const = 0;
};

class cBlockReader : public cBlockStream {
 public:
  cBlockReader(const void* block, int size)
      : position(static_cast<const u8*>(block)), end(static_cast<const u8*>(block) + (block && size > 0 ? size : 0)) {}
  int Read(void* buffer, int n) override;
  int Write(const void* bytes, int n) override { return 0; }
  bool IsWriting() const override { return false; }
  bool Overflowed() const { return overflowed; }
  int Remaining() const { return static_cast<int>(end - position); }

 private:
  const u8* position;
  const u8* end;
  bool overflowed = false;
};

class cBlockWriter : public cBlockStream {
 public:
  int Read(void* buffer, int n) override { return 0; }
  int Write(const void* bytes, int n) override;
  bool IsWriting() const override { return true; }
  const std::vector<u8>& Bytes() const { return bytes; }

 private:
  std::vector<u8> bytes;
};

// Writes n bytes when the stream writes, else reads them into the same place; true when all n moved.
bool TransferBytes(cBlockStream* stream, void* bytes, int n);

template <class T>
bool Transfer(cBlockStream* stream, T& value) {
  return TransferBytes(stream, &value, sizeof(T));
}
