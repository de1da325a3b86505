// The bit stream of every network message: values packed least significant bit first without alignment, a fixed
// data area, writes refused past a settable maximum and a sticky overflow flag for every refused write or read.
// Every reader is guarded by the size: one that finds too few bits yields all ones and leaves the read position.
// The data area is not cleared by the constructor; nothing past the size is ever read.
#pragma once
#include "kernel/MemoryPool.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"


class cNetBuffer {
 public:
  static constexpr int AREA_BYTES = 1551;
  static constexpr int AREA_BITS = AREA_BYTES * 8;
  static constexpr int DEFAULT_MAX_BITS = 4000;

  cNetBuffer();
  cNetBuffer(const cNetBuffer&) = default;
  cNetBuffer& operator=(const cNetBuffer&) = default;

  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);

  void Clean();
  void BeginRead() { readPos = 0; }
  void SetMaxSize(int bytes);
  void SetMaxSizeBits(int bits);
  int GetMaxSize() const { return maxSize / 8; }
  int GetMaxSizeBits() const { return maxSize; }
  void SetSize(int bytes) { SetSizeBits(bytes * 8); }
  void SetSizeBits(int bits);
  int GetSize() const { return (size + 7) / 8; }
  int GetSizeBits() const { return size; }
  void SetReadPos(int bytes) { SetReadPosBits(bytes * 8); }
  void SetReadPosBits(int bits);
  int GetReadPos() const { return (readPos + 7) / 8; }
  int GetReadPosBits() const { return readPos; }
  int GetAvailableBits() const { return maxSize - size; }
  int GetReadableBits() const { return size - readPos; }
  u8* GetBuffer() { return data; }
  const u8* GetBuffer() const { return data; }
  void SetSeq(u32 s) { seq = s; }
  u32 GetSeq() const { return seq; }
  void SetNext(cNetBuffer* n) { next = n; }
  cNetBuffer* GetNext() const { return next; }
  bool Owerflowed() const { return overflow != 0; }
  void ClearOwerflow() { overflow = 0; }

  void WriteBit(bool bit);
  bool ReadBit();
  void WriteBits(const void* src, int n);
  void ReadBits(void* dst, int n);
  void WriteUnsignedINT(u32 v, int n);
  u32 ReadUnsignedINT(int n);
  void WriteSignedINT(int v, int n);
  int ReadSignedINT(int n);
  void WriteUnsignedFLOAT(float x, int n);
  float ReadUnsignedFLOAT(int n);
  void WriteSmallFloat(float x);
  float ReadSmallFloat();
  void WriteVector(float x, float y, float z);
  void WriteVector(const cVector& v) { WriteVector(v.x, v.y, v.z); }
  cVector ReadVector();
  void WriteNormalVector(float x, float y, float z);
  void WriteNormalVector(const cVector& v) { WriteNormalVector(v.x, v.y, v.z); }
  cVector ReadNormalVector();
  void WriteSquareVector(const cVector&) {}
  cVector ReadSquareVector() { return cVector(-1.0f, -1.0f, -1.0f); }
  void WriteDword(u32 v);
  void ReadDword(u32& v);
  void WriteWord(u32 v);
  void ReadWord(u16& v);
  void WriteByte(u8 v);
  void ReadByte(u8& v);
  void WriteString(const char* text);
  // Reads up to the zero byte; the text is cut to the destination (always closed with a zero) and the rest of
  // it is still consumed. Returns false when it had to be cut or the stream ran out.
  bool ReadString(char* dst, int capacity);
  template <int N>
  bool ReadString(char (&dst)[N]) {
    return ReadString(dst, N);
  }
  void WriteBlock(const void* src, int bytes);
  void ReadBlock(void* dst, int bytes);
  void WriteNetBuffer(const cNetBuffer* src);
  // Guarded skip over n bits (a payload the reader does not want).
  void SkipBits(int n);

 private:
  bool CanWrite(int n);
  bool CanRead(int n);
  void PutBits(const u8* src, int n);
  void GetBits(u8* dst, int n);
  void PutFlag(bool bit);

  u8 overflow;
  u8 data[AREA_BYTES];
  s32 readPos;
  s32 size;
  s32 maxSize;
  u32 seq;
  cNetBuffer* next;
};

DECLARE_MEMORY_POOL(cNetBuffer_MemoryPool, cNetBuffer)
