/*
 * Builds small zip packs in memory with cPackWriter, writes them to pack.cod and reads them back
 * through cOneZipFile, once mapped and once as a stream. Some tests check lookup, sizes, names,
 * extraction and the integrity sum on intact packs. Others patch bytes of a finished pack at the
 * offsets the zip format gives. Damage to the directory's structure has to fail in Open, while
 * damage to one entry passes Open and has to fail when that entry is checked or extracted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/Crc32.h"
#include "kernel/Log.h"
#include "kernel/OneZipFile.h"
#include "kernel/PackWriter.h"
#include "tests/common/TestCommon.h"

namespace {
// Zip numbers are little-endian, so the low byte goes first: 0x1234 is stored as 34 12. The string
// must already reach past at + 1, since nothing here grows it.
void Set16(std::string& b, size_t at, u32 v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Set32(std::string& b, size_t at, u32 v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}
// The u8 casts keep a char such as 0xF0 from being sign-extended, which would set the upper bits
// of the result.
u32 Get32(const std::string& b, size_t at) {
  return u32(u8(b[at])) | u32(u8(b[at + 1])) << 8 | u32(u8(b[at + 2])) << 16 | u32(u8(b[at + 3])) << 24;
}

const std::string TEXT = "Sound.EffectVolume 80\nGraphics.Gamma 1.0\n" + std::string(300, 'x');

// A pack of one entry named "a/b.txt": local header at 0, directory entry at Central(), end record last.
std::string OnePack(bool deflate, const std::string& data = TEXT) {
  cPackWriter w;
  w.Add("a/b.txt", data, deflate);
  return w.Build();
}
// An end record without a comment is 22 bytes, and a directory entry is 46 fixed bytes plus the 7
// of "a/b.txt". The result is right only while the pack still has the length Build gave it.
size_t Central(const std::string& pack) { return pack.size() - 22 - (46 + 7); }

// Both ways of reading a pack: the mapped view and the stream fallback.
class OneZipFileTest : public testing::TestWithParam<bool> {
 protected:
  // MapPacks is shared by the whole class, so it is set before a test opens its pack and put back
  // in TearDown.
  void SetUp() override {
    cOneZipFile::MapPacks = GetParam();
    logOpen();
  }
  void TearDown() override { cOneZipFile::MapPacks = true; }
  bool OpenBytes(const std::string& bytes, u32 value = 0) {
    test::WriteFile("pack.cod", bytes);
    return zip.Open("pack.cod", value);
  }
  // Extracts entry 0 into a guarded buffer sized from the directory, as the file manager does.
  bool ExtractFirst(std::string* out = nullptr) {
    const u32 size = zip.GetEntrySize(0);
    // The 16 extra bytes hold 0xAB, so an Extract that writes beyond size shows up in the loop
    // below even when it returns false.
    std::vector<u8> buffer(size + 16, 0xAB);
    const bool good = zip.Extract(0, buffer.data(), size);
    for (size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xAB) << "written past the entry";
    if (out) out->assign(reinterpret_cast<const char*>(buffer.data()), size);
    return good;
  }
  // Members are destroyed in reverse order, so zip goes before the directory that holds its pack.
  test::cTempDir dir;
  cOneZipFile zip;
};
}  // namespace

TEST_P(OneZipFileTest, StoredAndDeflatedEntriesAreFoundAndExtracted) {
  cPackWriter w;
  w.Add("Autoexec/Autoexec.cfg", "Sound.EffectVolume 80\n", false);
  w.Add("fv/Menu/Slide.fv", TEXT, true);
  w.Add("empty.txt", "", true);
  w.Add("empty2.txt", "", false);
  ASSERT_TRUE(OpenBytes(w.Build(), w.IntegritySum()));
  ASSERT_EQ(zip.GetEntryNum(), 4);

  int index = -1;
  EXPECT_EQ(zip.Find("FV/menu/slide.FV", &index), &zip);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(zip.Find("fv/Menu/Slide", &index), nullptr);
  EXPECT_EQ(zip.GetEntrySize(1), TEXT.size());
  // Valid indices are 0 to 3, so both 4 and -1 are out of range and give size 0.
  EXPECT_EQ(zip.GetEntrySize(4), 0u);
  EXPECT_EQ(zip.GetEntrySize(-1), 0u);
  char name[8];
  zip.GetEntryName(0, name, sizeof name);
  EXPECT_STREQ(name, "Autoexe");  // cut to the caller's field
  zip.GetEntryName(9, name, sizeof name);
  EXPECT_STREQ(name, "");

  std::vector<char> buffer(TEXT.size());
  ASSERT_TRUE(zip.Extract(1, buffer.data(), static_cast<u32>(buffer.size())));
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), TEXT);
  ASSERT_TRUE(zip.Extract(0, buffer.data(), static_cast<u32>(buffer.size())));
  EXPECT_EQ(std::string(buffer.data(), 22), "Sound.EffectVolume 80\n");
  EXPECT_TRUE(zip.Extract(2, buffer.data(), 0));
  EXPECT_TRUE(zip.Extract(3, buffer.data(), 0));
  EXPECT_FALSE(zip.Extract(1, buffer.data(), static_cast<u32>(buffer.size()) - 1));  // no room
  EXPECT_FALSE(zip.Extract(7, buffer.data(), 100));

  logOpen();
  zip.Dump();
  EXPECT_EQ(test::ReadFile("debug.log"),
            "\nBigFileDunp:\n\n0. Autoexec/Autoexec.cfg\n1. fv/Menu/Slide.fv\n2. empty.txt\n3. empty2.txt\n");
}

TEST_P(OneZipFileTest, IntegritySumDecidesAndZeroLogsIt) {
  cPackWriter w;
  w.Add("x", "1", false);
  w.Add("y", "2", true);
  // The sum adds the CRCs of the plain contents, so deflating "2" does not alter it.
  EXPECT_EQ(w.IntegritySum(), Crc32("1", 1) + Crc32("2", 1));
  EXPECT_FALSE(OpenBytes(w.Build(), w.IntegritySum() + 1));
  EXPECT_TRUE(OpenBytes(w.Build(), w.IntegritySum()));
  EXPECT_TRUE(OpenBytes(w.Build(), 0));
  char line[32];
  std::snprintf(line, sizeof line, "---\t0x%x\n", w.IntegritySum());
  EXPECT_NE(test::ReadFile("debug.log").find(line), std::string::npos);
  EXPECT_TRUE(OpenBytes(cPackWriter().Build(), 0));  // an empty pack is a pack
  EXPECT_EQ(zip.GetEntryNum(), 0);
}

TEST_P(OneZipFileTest, BrokenPacksAreRefusedAtOpen) {
  const std::string good = OnePack(false);
  const size_t c = Central(good);
  // Offsets from the end lie in the end record: size - 2 is the comment length, size - 10 the
  // directory size and size - 14 an entry count. From c, offsets 28, 30 and 32 are the lengths of
  // name, extra field and comment.
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"comment after the end record", [](std::string& b) { Set16(b, b.size() - 2, 3); b += "abc"; }},
      {"no end record", [](std::string& b) { b[b.size() - 22] = 'X'; }},
      {"too short", [](std::string& b) { b.resize(10); }},
      {"empty file", [](std::string& b) { b.clear(); }},
      {"directory larger than the file", [](std::string& b) { Set32(b, b.size() - 10, 0x7FFFFFFF); }},
      {"more entries than the directory holds", [](std::string& b) { Set16(b, b.size() - 14, 2); }},
      {"bad directory signature", [c](std::string& b) { b[c] = 'Q'; }},
      {"name runs past the directory", [c](std::string& b) { Set16(b, c + 28, 200); }},
      {"extra field runs past the directory", [c](std::string& b) { Set16(b, c + 30, 0xFFFF); }},
      {"comment runs past the directory", [c](std::string& b) { Set16(b, c + 32, 9); }},
  };
  for (const auto& k : cases) {
    std::string bytes = good;
    k.damage(bytes);
    EXPECT_FALSE(OpenBytes(bytes)) << k.what;
    EXPECT_EQ(zip.GetEntryNum(), 0) << k.what;
  }
}

TEST_P(OneZipFileTest, DamagedEntriesFailWithoutWritingPastTheirBuffer) {
  const struct {
    const char* what;
    bool deflate;
    std::function<void(std::string&, size_t central)> damage;
  } cases[] = {
      {"local sizes larger than central (stored)", false,
       [](std::string& b, size_t) { Set32(b, 18, 5000); Set32(b, 22, 5000); }},
      {"local uncompressed larger than central (deflated)", true, [](std::string& b, size_t) { Set32(b, 22, 100000); }},
      {"local compressed differs from central", true, [](std::string& b, size_t) { Set32(b, 18, Get32(b, 18) - 1); }},
      {"truncated deflate stream", true,
       [](std::string& b, size_t c) {
         // Both headers get the halved size so that they still agree, and the failure has to come
         // from the stream ending early, not from a size mismatch.
         const u32 cut = Get32(b, 18) / 2;
         Set32(b, 18, cut);
         Set32(b, c + 20, cut);
       }},
      {"deflate stream shorter than its size", true,
       [](std::string& b, size_t c) {
         // The sizes agree again, but the stream yields 341 bytes where 351 are promised.
         Set32(b, 22, Get32(b, 22) + 10);
         Set32(b, c + 24, Get32(b, c + 24) + 10);
       }},
      {"stored sizes differ", false, [](std::string& b, size_t c) { Set32(b, 22, 10); Set32(b, c + 24, 10); }},
      {"data past the end of the file", false,
       [](std::string& b, size_t c) {
         for (size_t at : {size_t(18), size_t(22), c + 20, c + 24}) Set32(b, at, 0x10000);
       }},
      {"local offset past the file", false, [](std::string& b, size_t c) { Set32(b, c + 42, 0xFFFFFFF0); }},
      {"local offset inside the directory", false, [](std::string& b, size_t c) { Set32(b, c + 42, c); }},
      {"local signature broken", false, [](std::string& b, size_t) { b[1] = 'x'; }},
      {"local name length past the file", false, [](std::string& b, size_t) { Set16(b, 26, 0xFFFF); }},
      {"unknown method", false, [](std::string& b, size_t) { Set16(b, 8, 12); }},
      {"stored data changed (CRC)", false, [](std::string& b, size_t) { b[40] ^= 1; }},
      {"deflated data changed (CRC)", true, [](std::string& b, size_t c) { Set32(b, c + 16, Get32(b, c + 16) ^ 1); }},
      {"absurd inflate ratio", true,
       [](std::string& b, size_t c) {
         Set32(b, 22, 0x40000000);
         Set32(b, c + 24, 0x40000000);
       }},
  };
  for (const auto& k : cases) {
    std::string bytes = OnePack(k.deflate);
    k.damage(bytes, Central(bytes));
    ASSERT_TRUE(OpenBytes(bytes)) << k.what;
    logOpen();
    // CheckEntry goes first because ExtractFirst allocates the size the directory gives, which is
    // 0x40000000 bytes (1 GiB) in the last case.
    EXPECT_FALSE(zip.CheckEntry(0) && ExtractFirst()) << k.what;
    // The other cases stay below 1 MiB, the largest being 0x10000, so Extract must also refuse
    // them when the caller ignores CheckEntry.
    if (zip.GetEntrySize(0) < 0x100000) {
      EXPECT_FALSE(ExtractFirst()) << k.what;
    }
    // The reason is logged, once however often the entry is asked for.
    const std::string log = test::ReadFile("debug.log"), line = "***\tZip: pack.cod: entry a/b.txt refused: ";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << k.what << "\n" << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << k.what << "\n" << log;
  }
  // The same zip object still reads an intact pack after the damaged ones, which also shows that
  // the refusals come from the damage.
  std::string intact;
  ASSERT_TRUE(OpenBytes(OnePack(true)));
  ASSERT_TRUE(ExtractFirst(&intact));
  EXPECT_EQ(intact, TEXT);
}

INSTANTIATE_TEST_SUITE_P(ViewAndStream, OneZipFileTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Mapped" : "Stream"; });
