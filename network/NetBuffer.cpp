/*
 * Packs values into a byte area at a bit position and reads them back in the order they were
 * written. Multi-bit writers check the room with CanWrite and append through PutBits; their
 * readers check with CanRead and advance through GetBits, while single bits go through PutFlag and
 * ReadBit. The stream records no types or widths, so both ends must make matching calls with the
 * same bit counts. The overflow flag lasts until Clean or ClearOwerflow, so a caller can test it
 * once after a run of calls.
 */
#include "network/NetBuffer.h"

#include <cmath>
#include <cstring>

#include "kernel/Log.h"

namespace {
cNetBuffer_MemoryPool& Pool() { return cNetBuffer_MemoryPool::Instance(); }

constexpr u8 LowMask(int bits) { return u8((1u << bits) - 1); }

// Float to integer without undefined behaviour: NaN gives 0, magnitudes are held inside +-2^40.
s64 Truncate(double v) {
  if (!(v == v)) return 0;
  if (v > 1099511627776.0) v = 1099511627776.0;
  if (v < -1099511627776.0) v = -1099511627776.0;
  return s64(v);
}
}  // namespace

// seq is left unset, so GetSeq means something only after SetSeq.
cNetBuffer::cNetBuffer() : overflow(0), readPos(0), size(0), maxSize(DEFAULT_MAX_BITS), next(nullptr) {}

void* cNetBuffer::operator new(size_t size) { return Pool().newObject(size); }
void cNetBuffer::operator delete(void* pointer, size_t size) { Pool().deleteObject(pointer, size); }

// The maximum, seq and next survive, so a buffer is reused under the same limit. Old bytes stay in
// the area; the writers replace or mask them as they go.
void cNetBuffer::Clean() {
  readPos = 0;
  size = 0;
  overflow = 0;
}

// The range is tested before the multiplication, so a huge byte count cannot overflow it.
void cNetBuffer::SetMaxSize(int bytes) { SetMaxSizeBits(bytes < 0 ? 0 : bytes > AREA_BYTES ? AREA_BITS : bytes * 8); }

// The maximum never passes the data area, so no write can either.
void cNetBuffer::SetMaxSizeBits(int bits) { maxSize = bits < 0 ? 0 : bits > AREA_BITS ? AREA_BITS : bits; }

// Bounded by the area and not by maxSize, so the size can stand above the maximum; CanWrite then
// sees negative room and refuses.
void cNetBuffer::SetSizeBits(int bits) { size = bits < 0 ? 0 : bits > AREA_BITS ? AREA_BITS : bits; }

void cNetBuffer::SetReadPosBits(int bits) { readPos = bits < 0 ? 0 : bits > AREA_BITS ? AREA_BITS : bits; }

bool cNetBuffer::CanWrite(int n) {
  // Subtracting keeps a very large n from overflowing, as size + n could.
  if (n <= maxSize - size) return true;
  logWrite("cNetBuffer: out of range!");
  overflow = 1;
  return false;
}

bool cNetBuffer::CanRead(int n) {
  if (n <= size - readPos) return true;
  overflow = 1;
  return false;
}

// Expects the room to be checked already. Off a byte boundary, each source byte is split over two
// destination bytes, with carry holding the upper part. With size 5 and n 6, the low 3 bits fill
// bits 5 to 7 of the current byte and the other 3 start the next one.
void cNetBuffer::PutBits(const u8* src, int n) {
  const int shift = size & 7;
  const int full = n >> 3;
  const int rest = n & 7;
  u8* dst = data + (size >> 3);
  if (shift == 0) {
    std::memcpy(dst, src, size_t(full));
    if (rest) dst[full] = src[full] & LowMask(rest);
  } else {
    u8 carry = dst[0] & LowMask(shift);
    for (int i = 0; i < full; ++i) {
      dst[i] = u8(carry | (src[i] << shift));
      carry = u8(src[i] >> (8 - shift));
    }
    if (rest) {
      const u8 last = src[full] & LowMask(rest);
      dst[full] = u8(carry | (last << shift));
      // The next byte is touched only when bits spill into it, so a write that ends exactly at the
      // area's end stays inside.
      if (shift + rest > 8) dst[full + 1] = u8(last >> (8 - shift));
    } else {
      dst[full] = carry;
    }
  }
  size += n;
}

// With readPos 6 and n 5, the first byte gives 2 bits, the next one gives 3 because it starts at
// bit 8, below the end of 11, and the mask 31 drops the rest.
void cNetBuffer::GetBits(u8* dst, int n) {
  const int shift = readPos & 7;
  const int bytes = (n + 7) >> 3;
  const u8* src = data + (readPos >> 3);
  const int end = readPos + n;  // the byte holding bit `end - 1` is the last one touched
  for (int i = 0; i < bytes; ++i) {
    unsigned v = unsigned(src[i]) >> shift;
    if (shift && ((readPos >> 3) + i + 1) * 8 < end) v |= unsigned(src[i + 1]) << (8 - shift);
    dst[i] = u8(v);
  }
  if (n & 7) dst[bytes - 1] &= LowMask(n & 7);
  readPos += n;
}

void cNetBuffer::PutFlag(bool bit) {
  if (size >= maxSize) {
    overflow = 1;
    return;
  }
  u8& b = data[size >> 3];
  const u8 m = u8(1u << (size & 7));
  // A new byte starts clean: the bits above the size never carry what an earlier message left in the area.
  if ((size & 7) == 0) b = 0;
  b = u8(bit ? (b | m) : (b & ~m));
  ++size;
}

void cNetBuffer::WriteBit(bool bit) { PutFlag(bit); }

// Guarded like the other readers: only written bits are read. Past the size it yields a one, marks the stream
// and leaves the read position.
bool cNetBuffer::ReadBit() {
  if (readPos < 0 || readPos >= size) {
    overflow = 1;
    return true;
  }
  const bool bit = (data[readPos >> 3] >> (readPos & 7)) & 1;
  ++readPos;
  return bit;
}

void cNetBuffer::WriteBits(const void* src, int n) {
  if (n <= 0) return;
  if (!CanWrite(n)) return;
  if (!src) {
    logWrite("cNetBuffer: NULL pointer!");
    overflow = 1;
    return;
  }
  PutBits(static_cast<const u8*>(src), n);
}

void cNetBuffer::ReadBits(void* dst, int n) {
  if (n <= 0 || !dst) return;
  if (!CanRead(n)) {
    // Whole bytes are filled, so a failed read of 5 bits leaves 255 in the byte, not 31.
    std::memset(dst, 0xFF, size_t((n + 7) >> 3));
    return;
  }
  GetBits(static_cast<u8*>(dst), n);
}

void cNetBuffer::WriteUnsignedINT(u32 v, int n) {
  if (n <= 0) return;
  if (n > 32) n = 32;
  // Splitting by shifts fixes the byte order on any machine. Bits above n are dropped: 300 in 8
  // bits is sent as 44.
  const u8 bytes[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
  if (CanWrite(n)) PutBits(bytes, n);
}

u32 cNetBuffer::ReadUnsignedINT(int n) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  // Shifting a 32-bit value by 32 is undefined, so the full width has its own case.
  const u32 mask = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
  if (!CanRead(n)) return mask;
  u8 bytes[4] = {0, 0, 0, 0};
  GetBits(bytes, n);
  return (u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24) & mask;
}

// The sign goes first and is not counted in n: -5 with n 4 takes 5 bits, a one and then the
// magnitude 5.
void cNetBuffer::WriteSignedINT(int v, int n) {
  PutFlag(v < 0);
  // Negating as unsigned also covers the lowest int, whose magnitude does not fit an int.
  const u32 magnitude = v < 0 ? 0u - u32(v) : u32(v);
  WriteUnsignedINT(magnitude, n);
}

int cNetBuffer::ReadSignedINT(int n) {
  const bool negative = ReadBit();
  const u32 magnitude = ReadUnsignedINT(n);
  return negative ? int(0u - magnitude) : int(magnitude);
}

// Meant for 0 to 1: in 8 bits, 0.5 becomes 127 and reads back as about 0.498. Values outside wrap
// instead of clamping, so 1.5 is sent as 126.
void cNetBuffer::WriteUnsignedFLOAT(float x, int n) {
  if (n < 1) n = 1;
  if (n > 31) n = 31;
  const u32 k = (1u << n) - 1;
  WriteUnsignedINT(u32(u64(Truncate(double(x) * double(k))) & k), n);
}

float cNetBuffer::ReadUnsignedFLOAT(int n) {
  if (n < 1) n = 1;
  if (n > 31) n = 31;
  const u32 k = (1u << n) - 1;
  return float(double(ReadUnsignedINT(n)) / double(k));
}

// Uses 2 bits for zero, 14 below one, and 15 or 22 from one up, depending on whether there is a
// fraction. For -2.5 it sends a one, 1 in 12 bits, a one, 64 in 7 bits and the sign.
void cNetBuffer::WriteSmallFloat(float x) {
  const double m = std::fabs(double(x));
  const s64 i = Truncate(m);
  const bool negative = x < 0.0f;
  if (i != 0) {
    PutFlag(true);
    // The integer part is at least 1 here, so storing it less one lets 12 bits reach 4096; 4097
    // wraps and reads back as 1.
    WriteUnsignedINT(u32(i - 1) & 0xFFF, 12);
    const u32 f = u32(Truncate(m * 128.0) & 127);
    if (f) {
      PutFlag(true);
      WriteUnsignedINT(f, 7);
    } else {
      PutFlag(false);
    }
    PutFlag(negative);
    return;
  }
  PutFlag(false);
  const u32 f = u32(Truncate(m * 2048.0) & 2047);
  // Magnitudes under 1/2048 end up here as plain zero, without a sign bit, which is why the reader
  // returns before looking for one.
  if (!f) {
    PutFlag(false);
    return;
  }
  PutFlag(true);
  WriteUnsignedINT(f, 11);
  PutFlag(negative);
}

// On an exhausted stream every flag reads as one, so the result is -(4096 + 127/128).
float cNetBuffer::ReadSmallFloat() {
  float value;
  if (ReadBit()) {
    value = float(ReadUnsignedINT(12) + 1);
    if (ReadBit()) value += float(ReadUnsignedINT(7)) / 128.0f;
  } else {
    if (!ReadBit()) return 0.0f;
    value = float(ReadUnsignedINT(11)) / 2048.0f;
  }
  return ReadBit() ? -value : value;
}

void cNetBuffer::WriteVector(float x, float y, float z) {
  WriteSmallFloat(x);
  WriteSmallFloat(y);
  WriteSmallFloat(z);
}

cVector cNetBuffer::ReadVector() {
  cVector v;
  v.x = ReadSmallFloat();
  v.y = ReadSmallFloat();
  v.z = ReadSmallFloat();
  return v;
}

// Only the sign of z is sent; the reader rebuilds its size from x and y, which holds only for unit
// vectors.
void cNetBuffer::WriteNormalVector(float x, float y, float z) {
  WriteSmallFloat(x);
  WriteSmallFloat(y);
  PutFlag(z < 0.0f);
}

cVector cNetBuffer::ReadNormalVector() {
  cVector v;
  v.x = ReadSmallFloat();
  v.y = ReadSmallFloat();
  const float s = v.x * v.x + v.y * v.y;
  v.z = s < 1.0f ? std::sqrt(1.0f - s) : 0.0f;
  if (ReadBit()) v.z = -v.z;
  return v;
}

void cNetBuffer::WriteDword(u32 v) { WriteUnsignedINT(v, 32); }
void cNetBuffer::ReadDword(u32& v) { v = ReadUnsignedINT(32); }
void cNetBuffer::WriteWord(u32 v) { WriteUnsignedINT(v & 0xFFFF, 16); }
void cNetBuffer::ReadWord(u16& v) { v = u16(ReadUnsignedINT(16)); }
void cNetBuffer::WriteByte(u8 v) { WriteUnsignedINT(v, 8); }
void cNetBuffer::ReadByte(u8& v) { v = u8(ReadUnsignedINT(8)); }

// A null text is sent like an empty one, as a single zero byte.
void cNetBuffer::WriteString(const char* text) {
  if (text)
    for (; *text; ++text) WriteByte(u8(*text));
  WriteByte(0);
}

bool cNetBuffer::ReadString(char* dst, int capacity) {
  int n = 0;
  bool fitted = true;
  for (;;) {
    u8 c;
    ReadByte(c);
    // A failed read yields 255, not zero, so the overflow test is what ends the loop on a cut
    // stream. A flag set by an earlier call ends it too.
    if (overflow || c == 0) break;
    // One place is kept for the closing zero: with a capacity of 4, "hello" becomes "hel".
    if (n + 1 < capacity)
      dst[n++] = char(c);
    else
      fitted = false;
  }
  if (dst && capacity > 0) dst[n] = 0;
  return fitted && !overflow;
}

void cNetBuffer::WriteBlock(const void* src, int bytes) {
  if (bytes > 0) WriteBits(src, bytes * 8);
}

void cNetBuffer::ReadBlock(void* dst, int bytes) {
  if (bytes > 0) ReadBits(dst, bytes * 8);
}

void cNetBuffer::WriteNetBuffer(const cNetBuffer* src) {
  if (!src) {
    logWrite("cNetBuffer: NULL pointer!");
    overflow = 1;
    return;
  }
  // Copies from bit 0 up to the source's size, whatever its read position.
  WriteBits(src->data, src->size);
}

void cNetBuffer::SkipBits(int n) {
  if (n > 0 && CanRead(n)) readPos += n;
}
