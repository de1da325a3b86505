#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/Vector.h"
#include "network/NetBuffer.h"

namespace {

// The written bits as hex; bits past the size in the last byte are shown as zeros (a single-bit write leaves
// the rest of its byte as it was).
std::string Hex(const cNetBuffer& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < b.GetSize(); ++i) {
    const int bits = b.GetSizeBits() - i * 8;
    const u8 v = bits >= 8 ? b.GetBuffer()[i] : u8(b.GetBuffer()[i] & ((1 << bits) - 1));
    s += digits[v >> 4];
    s += digits[v & 15];
  }
  return s;
}

struct sGolden {
  const char* name;
  std::function<void(cNetBuffer&)> write;
  const char* hex;
  int bits;
  std::function<void(cNetBuffer&)> read;  // reads the stream back and checks the values
};


const sGolden Goldens[] = {
    {"int 3 then 8", [](cNetBuffer& b) { b.WriteUnsignedINT(5, 3); b.WriteUnsignedINT(0xFF, 8); }, "FD07", 11,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadUnsignedINT(3), 5u); EXPECT_EQ(b.ReadUnsignedINT(8), 0xFFu); }},
    {"int width 0 and null bits", [](cNetBuffer& b) { b.WriteUnsignedINT(7, 0); b.WriteBits(nullptr, 0); }, "", 0,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadUnsignedINT(0), 0u); }},
    {"int 32", [](cNetBuffer& b) { b.WriteUnsignedINT(0xDEADBEEF, 32); }, "EFBEADDE", 32,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadUnsignedINT(32), 0xDEADBEEFu); }},
    {"int keeps low bits", [](cNetBuffer& b) { b.WriteUnsignedINT(0x1F5, 4); }, "05", 4,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadUnsignedINT(4), 5u); }},
    {"signed negative", [](cNetBuffer& b) { b.WriteSignedINT(-3, 4); }, "07", 5,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSignedINT(4), -3); }},
    {"signed then bit", [](cNetBuffer& b) { b.WriteSignedINT(5, 3); b.WriteBit(true); }, "1A", 5,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSignedINT(3), 5); EXPECT_TRUE(b.ReadBit()); }},
    {"unit float half", [](cNetBuffer& b) { b.WriteUnsignedFLOAT(0.5f, 4); }, "07", 4,
     [](cNetBuffer& b) { EXPECT_FLOAT_EQ(b.ReadUnsignedFLOAT(4), 7.0f / 15.0f); }},
    {"unit float one", [](cNetBuffer& b) { b.WriteUnsignedFLOAT(1.0f, 8); }, "FF", 8,
     [](cNetBuffer& b) { EXPECT_FLOAT_EQ(b.ReadUnsignedFLOAT(8), 1.0f); }},
    {"small float 0", [](cNetBuffer& b) { b.WriteSmallFloat(0.0f); }, "00", 2,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 0.0f); }},
    {"small float 0.0001", [](cNetBuffer& b) { b.WriteSmallFloat(0.0001f); }, "00", 2,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 0.0f); }},
    {"small float 0.5", [](cNetBuffer& b) { b.WriteSmallFloat(0.5f); }, "0210", 14,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 0.5f); }},
    {"small float -0.25", [](cNetBuffer& b) { b.WriteSmallFloat(-0.25f); }, "0228", 14,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), -0.25f); }},
    {"small float -3", [](cNetBuffer& b) { b.WriteSmallFloat(-3.0f); }, "0540", 15,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), -3.0f); }},
    {"small float 2.75", [](cNetBuffer& b) { b.WriteSmallFloat(2.75f); }, "032018", 22,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 2.75f); }},
    {"small float truncates 1.009", [](cNetBuffer& b) { b.WriteSmallFloat(1.009f); }, "016000", 22,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 1.0078125f); }},
    {"small float 4096.5", [](cNetBuffer& b) { b.WriteSmallFloat(4096.5f); }, "FF3F10", 22,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 4096.5f); }},
    {"small float 4097 wraps", [](cNetBuffer& b) { b.WriteSmallFloat(4097.0f); }, "0100", 15,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 1.0f); }},
    {"small float NaN", [](cNetBuffer& b) { b.WriteSmallFloat(std::numeric_limits<float>::quiet_NaN()); }, "00",
     2, [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 0.0f); }},
    {"small float infinity", [](cNetBuffer& b) { b.WriteSmallFloat(std::numeric_limits<float>::infinity()); },
     "FF1F", 15, [](cNetBuffer& b) { EXPECT_EQ(b.ReadSmallFloat(), 4096.0f); }},
    {"vector", [](cNetBuffer& b) { b.WriteVector(cVector{1.0f, 0.0f, -2.0f}); }, "01000680", 32,
     [](cNetBuffer& b) {
       const cVector v = b.ReadVector();
       EXPECT_EQ(v.x, 1.0f);
       EXPECT_EQ(v.y, 0.0f);
       EXPECT_EQ(v.z, -2.0f);
     }},
    {"normal vector", [](cNetBuffer& b) { b.WriteNormalVector(cVector{0.6f, 0.0f, -0.8f}); }, "321301", 17,
     [](cNetBuffer& b) {
       const cVector v = b.ReadNormalVector();
       EXPECT_FLOAT_EQ(v.x, 1228.0f / 2048.0f);
       EXPECT_NEAR(v.z, -std::sqrt(1.0f - v.x * v.x), 1e-6f);
     }},
    {"normal vector past the unit circle", [](cNetBuffer& b) { b.WriteNormalVector(cVector{0.8f, 0.8f, 0.3f}); },
     nullptr, 29, [](cNetBuffer& b) { EXPECT_EQ(b.ReadNormalVector().z, 0.0f); }},
    {"square vector", [](cNetBuffer& b) { b.WriteSquareVector(cVector{1, 2, 3}); }, "", 0,
     [](cNetBuffer& b) { EXPECT_EQ(b.ReadSquareVector().x, -1.0f); }},
    {"dword word byte", [](cNetBuffer& b) { b.WriteDword(0x12345678); b.WriteWord(0x1ABCD); b.WriteByte(0x9A); },
     "78563412CDAB9A", 56,
     [](cNetBuffer& b) {
       u32 d;
       u16 w;
       u8 c;
       b.ReadDword(d);
       b.ReadWord(w);
       b.ReadByte(c);
       EXPECT_EQ(d, 0x12345678u);
       EXPECT_EQ(w, 0xABCD);
       EXPECT_EQ(c, 0x9A);
     }},
    {"string", [](cNetBuffer& b) { b.WriteString("AB"); }, "414200", 24,
     [](cNetBuffer& b) {
       char s[8];
       EXPECT_TRUE(b.ReadString(s));
       EXPECT_STREQ(s, "AB");
     }},
    {"null string", [](cNetBuffer& b) { b.WriteString(nullptr); }, "00", 8,
     [](cNetBuffer& b) {
       char s[4] = "x";
       b.ReadString(s);
       EXPECT_STREQ(s, "");
     }},
    {"unaligned string", [](cNetBuffer& b) { b.WriteBit(true); b.WriteString("A"); }, "830000", 17,
     [](cNetBuffer& b) {
       char s[4];
       EXPECT_TRUE(b.ReadBit());
       b.ReadString(s);
       EXPECT_STREQ(s, "A");
     }},
    {"block unaligned", [](cNetBuffer& b) { b.WriteUnsignedINT(1, 3); const u8 x[2] = {0xFF, 0x81}; b.WriteBlock(x, 2); },
     "F90F04", 19,
     [](cNetBuffer& b) {
       u8 x[2];
       b.ReadUnsignedINT(3);
       b.ReadBlock(x, 2);
       EXPECT_EQ(x[0], 0xFF);
       EXPECT_EQ(x[1], 0x81);
     }},
    {"nested buffer", [](cNetBuffer& b) {
       cNetBuffer inner;
       inner.WriteUnsignedINT(5, 3);
       b.WriteBit(false);
       b.WriteNetBuffer(&inner);
     }, "0A", 4, [](cNetBuffer& b) { EXPECT_FALSE(b.ReadBit()); EXPECT_EQ(b.ReadUnsignedINT(3), 5u); }},
};

TEST(NetBufferGolden, WritesTheExpectedBitsAndReadsThemBack) {
  for (const sGolden& g : Goldens) {
    SCOPED_TRACE(g.name);
    cNetBuffer b;
    std::memset(b.GetBuffer(), 0xAA, cNetBuffer::AREA_BYTES);  // leftovers must not show through
    g.write(b);
    EXPECT_FALSE(b.Owerflowed());
    EXPECT_EQ(b.GetSizeBits(), g.bits);
    if (g.hex) {
      EXPECT_EQ(Hex(b), g.hex);
    }
    g.read(b);
    EXPECT_EQ(b.GetReadPosBits(), g.bits);
    EXPECT_FALSE(b.Owerflowed());
  }
}

// Writes of whole values clear the bits above their last one in its byte (the golden table above masks those bits,
// so it cannot tell); leftovers there would reach the wire.
TEST(NetBufferGolden, ValueWritesClearTheBitsAboveTheirLastBit) {
  const struct {
    const char* name;
    std::function<void(cNetBuffer&)> write;
    std::vector<u8> bytes;  // as stored, nothing masked
  } cases[] = {
      {"from a byte start", [](cNetBuffer& b) { b.WriteUnsignedINT(0x1F5, 4); }, {0x05}},
      {"inside a byte", [](cNetBuffer& b) { b.WriteUnsignedINT(1, 2); b.WriteUnsignedINT(0x7F, 3); }, {0x1D}},
      {"across a byte", [](cNetBuffer& b) { b.WriteUnsignedINT(5, 3); b.WriteUnsignedINT(0x1FF, 7); }, {0xFD, 0x03}},
      {"whole bytes after an offset", [](cNetBuffer& b) { b.WriteUnsignedINT(5, 3); b.WriteUnsignedINT(0xFF, 8); },
       {0xFD, 0x07}},
      {"bits from memory", [](cNetBuffer& b) { const u8 v[2] = {0xFF, 0xFF}; b.WriteBits(v, 12); }, {0xFF, 0x0F}},
  };
  for (const auto& c : cases) {
    cNetBuffer b;
    std::memset(b.GetBuffer(), 0xAA, cNetBuffer::AREA_BYTES);
    c.write(b);
    ASSERT_EQ(size_t(b.GetSize()), c.bytes.size()) << c.name;
    EXPECT_EQ(std::vector<u8>(b.GetBuffer(), b.GetBuffer() + b.GetSize()), c.bytes) << c.name;
  }
}

TEST(NetBufferGolden, OverflowAndShortReads) {
  // 4000 bits fit a new buffer; one more is refused and marks it.
  cNetBuffer b;
  for (int i = 0; i < 125; ++i) b.WriteUnsignedINT(0xFFFFFFFF, 32);
  EXPECT_FALSE(b.Owerflowed());
  b.WriteBit(true);
  EXPECT_TRUE(b.Owerflowed());
  EXPECT_EQ(b.GetSizeBits(), 4000);
  b.WriteDword(1);
  EXPECT_EQ(b.GetSizeBits(), 4000);

  // A short read yields all ones, marks the stream and keeps the read position.
  cNetBuffer s;
  s.WriteUnsignedINT(0x123, 11);
  EXPECT_EQ(s.ReadUnsignedINT(12), 4095u);
  EXPECT_TRUE(s.Owerflowed());
  EXPECT_EQ(s.GetReadPosBits(), 0);
  EXPECT_EQ(s.ReadUnsignedINT(11), 0x123u);

  // After Clean the old bits stay, but every guarded reader finds nothing and yields ones.
  s.Clean();
  EXPECT_FALSE(s.Owerflowed());
  u32 d;
  u16 w;
  u8 c;
  s.ReadDword(d);
  s.ReadWord(w);
  s.ReadByte(c);
  u8 block[3] = {0, 0, 0};
  s.ReadBlock(block, 3);
  EXPECT_EQ(d, 0xFFFFFFFFu);
  EXPECT_EQ(w, 0xFFFF);
  EXPECT_EQ(c, 0xFF);
  EXPECT_EQ(block[0] & block[1] & block[2], 0xFF);
  EXPECT_TRUE(s.Owerflowed());
  EXPECT_EQ(s.GetBuffer()[0], 0x23);

  // A string that does not fit is cut after its last fitting byte, with no zero byte.
  cNetBuffer t;
  t.SetMaxSizeBits(48);
  t.WriteString("0123456789");
  EXPECT_TRUE(t.Owerflowed());
  EXPECT_EQ(t.GetSizeBits(), 48);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t.GetBuffer()), 6), "012345");

  // Null sources are refused and marked.
  cNetBuffer n;
  n.WriteBits(nullptr, 8);
  EXPECT_TRUE(n.Owerflowed());
  EXPECT_EQ(n.GetSizeBits(), 0);
}

// Only written bits are read: a bit past the size yields a one, marks the stream and stays put, in the compound
// readers too; and a byte begun by a single bit holds nothing an earlier message left in the area.
TEST(NetBuffer, BitsPastTheSizeAreNeverRead) {
  cNetBuffer b;
  b.WriteUnsignedINT(0xFFFF, 16);
  b.Clean();
  b.WriteBit(false);
  EXPECT_EQ(b.GetBuffer()[0], 0);
  EXPECT_FALSE(b.ReadBit());
  EXPECT_FALSE(b.Owerflowed());
  EXPECT_TRUE(b.ReadBit());
  EXPECT_TRUE(b.Owerflowed());
  EXPECT_EQ(b.GetReadPosBits(), 1);

  cNetBuffer small;
  small.WriteSmallFloat(0.0f);  // two zero bits; a reader of more finds the end
  small.SetSizeBits(1);
  EXPECT_EQ(small.ReadSmallFloat(), -float(0x7FF) / 2048.0f);
  EXPECT_TRUE(small.Owerflowed());
}

TEST(NetBuffer, ReadStringIsBoundedByItsDestination) {
  cNetBuffer b;
  b.WriteString("abcdefgh");
  b.WriteByte(7);
  char small[4];
  EXPECT_FALSE(b.ReadString(small));
  EXPECT_STREQ(small, "abc");
  u8 after;
  b.ReadByte(after);
  EXPECT_EQ(after, 7);  // the rest of the text was consumed

  // A text without its zero byte ends at the stream's end, closed and marked.
  cNetBuffer open;
  open.WriteByte('x');
  char s[8];
  EXPECT_FALSE(open.ReadString(s));
  EXPECT_STREQ(s, "x");
  // With the flag already set, one byte is consumed and the result is empty.
  cNetBuffer marked;
  marked.WriteString("ok");
  marked.ReadUnsignedINT(32);
  marked.SetReadPosBits(0);
  EXPECT_FALSE(marked.ReadString(s));
  EXPECT_STREQ(s, "");
  EXPECT_EQ(marked.GetReadPosBits(), 8);
}

TEST(NetBuffer, LimitsNeverPassTheDataArea) {
  cNetBuffer b;
  b.SetMaxSize(100000);
  EXPECT_EQ(b.GetMaxSizeBits(), cNetBuffer::AREA_BITS);
  for (int i = 0; i < cNetBuffer::AREA_BYTES; ++i) b.WriteByte(u8(i));
  EXPECT_FALSE(b.Owerflowed());
  b.WriteBit(true);
  EXPECT_TRUE(b.Owerflowed());
  b.SetSizeBits(1 << 30);
  EXPECT_EQ(b.GetSizeBits(), cNetBuffer::AREA_BITS);
  b.SetReadPosBits(cNetBuffer::AREA_BITS);
  b.ClearOwerflow();
  EXPECT_TRUE(b.ReadBit());  // past the area: a one, and the stream is marked
  EXPECT_TRUE(b.Owerflowed());
  EXPECT_EQ(b.GetReadPosBits(), cNetBuffer::AREA_BITS);
}

TEST(NetBuffer, EveryWidthAtEveryOffsetRoundTrips) {
  for (int offset = 0; offset < 8; ++offset)
    for (int n = 1; n <= 32; ++n) {
      cNetBuffer b;
      b.WriteUnsignedINT(0x5A5A5A5A, offset);
      const u32 v = 0x9E3779B9u * u32(n + offset);
      b.WriteUnsignedINT(v, n);
      b.WriteBit(true);
      ASSERT_EQ(b.GetSizeBits(), offset + n + 1);
      b.ReadUnsignedINT(offset);
      const u32 mask = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
      ASSERT_EQ(b.ReadUnsignedINT(n), v & mask) << "offset " << offset << " width " << n;
      ASSERT_TRUE(b.ReadBit());
    }
}

TEST(NetBuffer, PooledAndCopiedWhole) {
  cNetBuffer* a = new cNetBuffer;
  a->WriteString("pool");
  a->SetSeq(42);
  cNetBuffer copy = *a;
  delete a;
  cNetBuffer* b = new cNetBuffer;  // the pool hands the same place back
  EXPECT_EQ(b->GetSizeBits(), 0);
  EXPECT_EQ(b->GetNext(), nullptr);
  delete b;
  char s[8];
  copy.ReadString(s);
  EXPECT_STREQ(s, "pool");
  EXPECT_EQ(copy.GetSeq(), 42u);
}

}  // namespace

// A start-up object that frees a pooled buffer when the process ends runs after main's teardown; the pool must
// still be there (the sanitizer build sees a write into a freed pool otherwise).
TEST(NetBufferPoolDeathTest, AStaticObjectFreesItsBufferAfterMain) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        struct sHolder {
          cNetBuffer* buffer = nullptr;
          ~sHolder() { delete buffer; }
        };
        static sHolder holder;  // made before the buffer, so it is destroyed after anything made on first use
        holder.buffer = new cNetBuffer;
        holder.buffer->WriteUnsignedINT(5, 3);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}
