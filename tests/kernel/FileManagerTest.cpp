/*
 * Checks how the file manager finds a name among packs and the disk, what it remembers about names
 * it could not find, and when an opened file is kept for the next reader. The fixture writes two
 * packs and two loose files, and each of its tests picks the search order through Start or Init
 * before opening a file. The manager's state is static, so TearDown ends it. The last tests use
 * the text and memory serializers without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "kernel/PackFile.h"
#include "kernel/PackWriter.h"
#include "kernel/Variables.h"
#include "tests/common/TestCommon.h"

namespace {
// The seven-byte buffer splits longer texts: "disk only" arrives as 7 bytes, then 2, and a result
// of 0 ends the loop.
std::string ReadAll(cFile* f) {
  std::string out;
  char buffer[7];
  for (int n; (n = f->Read(buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  return out;
}

// A failed open gives a marker text, so a missing file can be told from an empty one, which gives
// "".
std::string Contents(const char* name) {
  cFile* f = cFileManager::Open(name, FILE_MODE_READ);
  if (!f) return "<none>";
  std::string text = ReadAll(f);
  cFileManager::Close(f);
  return text;
}

// The flag flips before each Add, so the first entry is added with deflate on and the second with
// it off. A failed ASSERT leaves this helper, not the test that called it.
void WritePack(const char* path, std::initializer_list<std::pair<const char*, const char*>> entries) {
  cPackWriter w;
  bool deflate = false;
  for (const auto& e : entries) w.Add(e.first, e.second, deflate = !deflate);
  ASSERT_TRUE(w.Save(path));
}

// Data/Both.txt lies in both packs and on the disk with different texts, so the text read tells
// which place won. The other names lie in one place each. The member dir is built before SetUp and
// destroyed after TearDown, when the manager has already ended.
class FileManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    WritePack("First.cod", {{"Data/Both.txt", "first"}, {"Data/OnlyFirst.dat", "one"}});
    WritePack("second.cod", {{"data/both.txt", "second"}, {"Data/OnlySecond.txt", "two"}});
    test::WriteFile("Data/Both.txt", "disk");
    test::WriteFile("Data/Disk.txt", "disk only");
  }
  void TearDown() override { cFileManager::Done(); }
  void Start(bool final) {
    cFileManager::Init(final);
    ASSERT_TRUE(cFileManager::AddPack("first.COD", 0));
    ASSERT_TRUE(cFileManager::AddPack("second.cod", 0));
  }
  test::cTempDir dir;
};
}  // namespace

// With Init(true) a pack beats the disk and the pack added first beats the second. Backslashes,
// doubled slashes and letter case make no difference to a lookup.
TEST_F(FileManagerTest, FinalModeSearchesThePacksInOrderThenTheDisk) {
  Start(true);
  EXPECT_EQ(Contents("Data\\Both.txt"), "first");
  EXPECT_EQ(Contents("DATA//both.TXT"), "first");
  EXPECT_EQ(Contents("data\\only second.txt"), "two");  // spaces are dropped: entries have none
  EXPECT_EQ(Contents("data/disk.txt"), "disk only");       // the disk is matched without regard to case
  EXPECT_EQ(Contents("nothing.txt"), "<none>");
  EXPECT_EQ(Contents(""), "<none>");
  EXPECT_EQ(cFileManager::Open(nullptr, FILE_MODE_READ), nullptr);
  EXPECT_EQ(cFileManager::Open(std::string(300, 'a').c_str(), FILE_MODE_READ), nullptr);
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("---\tFileManager: 'first.COD' registrated."), std::string::npos);
}

// With Init(false) the order turns round. Removing the loose file uncovers "second", not "first",
// while OnlyFirst.dat shows that the earlier pack is still searched.
TEST_F(FileManagerTest, DevelopmentModeTakesTheDiskThenTheLastPack) {
  Start(false);
  EXPECT_EQ(Contents("Data/Both.txt"), "disk");
  std::filesystem::remove("Data/Both.txt");
  EXPECT_EQ(Contents("Data/Both.txt"), "second");
  EXPECT_EQ(Contents("Data/OnlyFirst.dat"), "one");
  EXPECT_NE(test::ReadFile("debug.log").find("---\tNot authenticated: first.COD!"), std::string::npos);
}

TEST_F(FileManagerTest, DamagedOrForgedPacksAreRefused) {
  cFileManager::Init(true);
  test::WriteFile("broken.cod", "not a zip at all, just text that is long enough");
  EXPECT_FALSE(cFileManager::AddPack("broken.cod", 0));
  EXPECT_FALSE(cFileManager::AddPack("missing.cod", 0));
  // The fixture's packs load with 0 as the second argument, so here the value 12345 causes the
  // refusal.
  EXPECT_FALSE(cFileManager::AddPack("First.cod", 12345));
  EXPECT_EQ(cFileManager::BigFileNum, 0);
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("***\tFileManager: 'First.cod' can't load: Maybe corrupted ?"), std::string::npos);
  EXPECT_NE(log.find("ERROR:\tCreateFile( missing.cod ) Invaild Handle!"), std::string::npos);
}

// The failed read of late.txt leaves a marker that still answers after the file has appeared.
// Late.txt has no marker of its own, so its lookup reaches the disk and finds the same file.
TEST_F(FileManagerTest, MissingNamesAreRememberedExceptImages) {
  Start(true);
  EXPECT_EQ(Contents("late.txt"), "<none>");
  EXPECT_EQ(Contents("late.dds"), "<none>");
  test::WriteFile("late.txt", "now here");
  test::WriteFile("late.dds", "image");
  EXPECT_EQ(Contents("late.txt"), "<none>");  // not searched again
  EXPECT_EQ(Contents("Late.txt"), "now here");  // markers compare names exactly
  EXPECT_EQ(Contents("late.dds"), "image");
}

// The missing-names report: every name read and not found, once, images too, but not the names a caller only
// probes for, tries before another of the same stem, or writes itself; a probed name read for real later counts.
// Written at shutdown only with "Debug.MissingFiles".
TEST_F(FileManagerTest, MissingNamesAreReportedOnceWithoutProbes) {
  Start(true);
  EXPECT_EQ(Contents("Data/Absent.txt"), "<none>");
  EXPECT_EQ(Contents("Data/Absent.txt"), "<none>");  // a marker hit: still one line
  EXPECT_EQ(Contents("Data/Pic.tga"), "<none>");
  EXPECT_EQ(Contents("Data/Pic.tga"), "<none>");  // images are looked up again, and listed once
  // Exists answers false without adding a line; Later.txt gets on the list through the real read
  // that follows its probe.
  EXPECT_FALSE(cFileManager::Exists("Data/Pic.dds"));
  EXPECT_FALSE(cFileManager::Exists("Data/Probed.txt"));
  EXPECT_FALSE(cFileManager::Exists("Data/Later.txt"));
  EXPECT_EQ(Contents("Data/Later.txt"), "<none>");
  EXPECT_TRUE(cFileManager::Exists("Data/Both.txt"));
  EXPECT_FALSE(cFileManager::Exists(std::string(300, 'a').c_str()));
  EXPECT_EQ(cFileManager::Open("Data/Written/no.txt", FILE_MODE_WRITE), nullptr);  // a failed write is no miss
  // Whether a missing .lod counts depends on the name opened next. Model.sca has the same stem, so
  // it alone is listed, and repeating Model.lod afterwards adds nothing although another stem
  // follows.
  EXPECT_EQ(Contents("Data/Model.lod"), "<none>");  // tried before the ".sca", found or not
  EXPECT_EQ(Contents("Data/Model.sca"), "<none>");
  EXPECT_EQ(Contents("Data/Model.lod"), "<none>");
  EXPECT_EQ(Contents("Data/OnlyFirst.lod"), "<none>");
  EXPECT_EQ(Contents("Data/OnlyFirst.dat"), "one");
  EXPECT_EQ(Contents("Data/Other.lod"), "<none>");  // another stem follows: a miss
  EXPECT_EQ(Contents("Data/Both.txt"), "first");
  EXPECT_EQ(Contents("Settings.dat"), "<none>");  // looked for, then made by the program
  cFile* made = cFileManager::Open("settings.DAT", FILE_MODE_WRITE);
  ASSERT_NE(made, nullptr);
  cFileManager::Close(made);
  EXPECT_EQ(Contents("Settings.dat"), "");
  cFileManager::NoteMissing("language key", "u999");
  cFileManager::NoteMissing("language key", "u999");
  cFileManager::NoteMissing("language key", "");
  // Five files in the order of their first counted miss, then one language key: its repeat and the
  // empty name added nothing. An index outside 0 to 5 gives an empty text.
  ASSERT_EQ(cFileManager::MissingCount(), 6);
  EXPECT_STREQ(cFileManager::MissingName(0), "file: Data/Absent.txt");
  EXPECT_STREQ(cFileManager::MissingName(1), "file: Data/Pic.tga");
  EXPECT_STREQ(cFileManager::MissingName(2), "file: Data/Later.txt");
  EXPECT_STREQ(cFileManager::MissingName(3), "file: Data/Model.sca");
  EXPECT_STREQ(cFileManager::MissingName(4), "file: Data/Other.lod");
  EXPECT_STREQ(cFileManager::MissingName(5), "language key: u999");
  EXPECT_STREQ(cFileManager::MissingName(6), "");
  EXPECT_STREQ(cFileManager::MissingName(-1), "");

  cFileManager::Debug();
  EXPECT_EQ(test::ReadFile("debug.log").find("Missing"), std::string::npos);
  cVariables::CreateAVar("Debug.MissingFiles", 1);
  cFileManager::Debug();
  // Removed again so that the shutdown in TearDown and later tests do not see the variable.
  cVariables::UnregisterAVar("Debug.MissingFiles");
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("---\tMissing file: Data/Absent.txt\n---\tMissing file: Data/Pic.tga\n"
                     "---\tMissing file: Data/Later.txt\n---\tMissing file: Data/Model.sca\n"
                     "---\tMissing file: Data/Other.lod\n---\tMissing language key: u999\n---\tMissing names: 6\n"),
            std::string::npos);
}

// A run that misses very many names keeps a bounded list and counts the rest; a long name is cut.
TEST_F(FileManagerTest, TheMissingListIsBounded) {
  Start(true);
  for (int i = 0; i < FILE_MAX_MISSING_NAMES + 5; ++i)
    cFileManager::NoteMissing("file", ("n" + std::to_string(i)).c_str());
  EXPECT_EQ(cFileManager::MissingCount(), FILE_MAX_MISSING_NAMES);
  EXPECT_EQ(cFileManager::MissingOverflow(), 5);
  // Done empties the list, and NoteMissing works afterwards without a new Init. TearDown then
  // calls Done a second time.
  cFileManager::Done();
  EXPECT_EQ(cFileManager::MissingCount(), 0);
  cFileManager::NoteMissing("file", std::string(5000, 'x').c_str());
  EXPECT_LT(std::strlen(cFileManager::MissingName(0)), 1000u);
}

// For a name registered with AddCacheName, Close keeps the file and the next Open returns the same
// object. It must come back rewound: after Seek(5) the reader would otherwise get "from disk"
// instead of "kept from disk".
TEST_F(FileManagerTest, KeptFilesAreSharedAndRewound) {
  Start(true);
  cFileManager::AddCacheName(".dat");
  cFile* a = cFileManager::Open("Data/OnlyFirst.dat", FILE_MODE_READ);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ReadAll(a), "one");
  cFileManager::Close(a);
  cFile* b = cFileManager::Open("Data/OnlyFirst.dat", FILE_MODE_READ);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ReadAll(b), "one");
  cFileManager::Close(b);

  test::WriteFile("Disk.dat", "kept from disk");
  cFile* d = cFileManager::Open("Disk.dat", FILE_MODE_READ);
  d->Seek(5);
  cFileManager::Close(d);
  cFile* e = cFileManager::Open("Disk.dat", FILE_MODE_READ);
  EXPECT_EQ(d, e);
  EXPECT_EQ(ReadAll(e), "kept from disk");
  cFileManager::Close(e);
}

TEST_F(FileManagerTest, AWrittenNameReadsBackWhatWasWritten) {
  Start(true);
  cFileManager::AddCacheName(".dat");
  // First run: the settings file is missing, then written, then read again in the same run.
  EXPECT_EQ(Contents("GameSettings.dat"), "<none>");
  cFile* w = cFileManager::Open("GameSettings.dat", FILE_MODE_WRITE);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsWriting());
  char settings[] = "volume=5";
  EXPECT_TRUE(SerializeBytes(w, settings, 8));
  cFileManager::Close(w);  // written files are never kept: the data reaches the disk here
  EXPECT_EQ(test::ReadFile("GameSettings.dat"), "volume=5");
  EXPECT_EQ(Contents("GameSettings.dat"), "volume=5");

  // A kept copy is dropped when the name is written again.
  cFile* again = cFileManager::Open("GameSettings.dat", FILE_MODE_WRITE);
  char next[] = "volume=9";
  SerializeBytes(again, next, 8);
  cFileManager::Close(again);
  EXPECT_EQ(Contents("GameSettings.dat"), "volume=9");

  // The name differs in case from the file on the disk, yet the append reaches that file and its
  // kept copy is dropped.
  cFile* append = cFileManager::Open("gamesettings.dat", FILE_MODE_APPEND);
  append->Write("!", 1);
  cFileManager::Close(append);
  EXPECT_EQ(Contents("GameSettings.dat"), "volume=9!");
  EXPECT_EQ(cFileManager::Open("GameSettings.dat", 2), nullptr);  // not a mode
}

// The entry "first" has 5 bytes, so a read of 16 from position 3 returns 2, and one from 100
// returns 0. GetData gives the whole entry whatever the position.
TEST_F(FileManagerTest, PackEntriesReadUpToTheirEnd) {
  Start(true);
  cFile* f = cFileManager::Open("Data/Both.txt", FILE_MODE_READ);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->IsWriting());
  EXPECT_EQ(f->GetSize(), 5);
  char buffer[16] = {};
  f->Seek(3);
  EXPECT_EQ(f->Read(buffer, 16), 2);
  EXPECT_STREQ(buffer, "st");
  f->Seek(100);
  EXPECT_EQ(f->Read(buffer, 16), 0);
  EXPECT_EQ(f->Write("x", 1), 0);
  void* data = nullptr;
  EXPECT_EQ(f->GetData(&data), 5);
  EXPECT_EQ(std::memcmp(data, "first", 5), 0);
  cFileManager::Close(f);

  // A pack file needs Attach with a pack and a valid entry index. The first pack has two entries,
  // so 9 is refused, and the object then acts as an empty file.
  cPackFile detached;
  EXPECT_FALSE(detached.Open("Data/Both.txt", FILE_MODE_READ));
  EXPECT_FALSE(detached.Attach(nullptr, 0));
  EXPECT_FALSE(detached.Attach(cFileManager::BigFiles[0], 9));
  EXPECT_EQ(detached.GetSize(), 0);
  EXPECT_EQ(detached.Read(buffer, 4), 0);
}

TEST_F(FileManagerTest, ParserReadsFilesFromPacksAndDisk) {
  Start(true);
  cFileParser p;
  p.Init(2048);
  ASSERT_TRUE(p.ParseFile("data\\both.txt"));
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "first");
  EXPECT_FALSE(p.GetToken(true));
  // A failed ParseFile leaves no text to read, so the GetToken after it fails too.
  EXPECT_FALSE(p.ParseFile("absent.txt"));
  EXPECT_FALSE(p.GetToken(true));
  p.Done();
}

// A false result means either a cut text or the end of the file. After a cut the field still holds
// a terminated part: its 8 bytes take the 7 characters "a much " and the terminator.
TEST(SerializeText, RoundTripsAndCutsSafely) {
  test::cTempDir dir;
  cFileManager::Init(true);
  cFile* w = cFileManager::Open("t.bin", FILE_MODE_WRITE);
  char text[] = "hello";
  char longer[] = "a much longer text";
  EXPECT_TRUE(SerializeText(w, text, sizeof text));
  EXPECT_TRUE(SerializeText(w, longer, sizeof longer));
  cFileManager::Close(w);
  cFile* r = cFileManager::Open("t.bin", FILE_MODE_READ);
  char back[8] = {};
  EXPECT_TRUE(SerializeText(r, back, sizeof back));
  EXPECT_STREQ(back, "hello");
  EXPECT_FALSE(SerializeText(r, back, sizeof back));  // cut to the field, the rest of the text skipped
  EXPECT_STREQ(back, "a much ");
  EXPECT_FALSE(SerializeText(r, back, sizeof back));  // the end of the file
  cFileManager::Close(r);
  cFileManager::Done();
}

// Two reads of 2 around a skip of 1 use up the 5 bytes exactly, which is not yet an overflow; the
// next read is. A skip past the end stops at the end.
TEST(MemoryReader, ReadsAndSkipsForwardWithinItsBlock) {
  const char block[] = {1, 2, 3, 4, 5};
  cMemoryReader r(block, 5);
  char two[2];
  EXPECT_TRUE(SerializeBytes(&r, two, 2));
  EXPECT_EQ(two[1], 2);
  r.Seek(1);  // relative
  EXPECT_TRUE(SerializeBytes(&r, two, 2));
  EXPECT_EQ(two[0], 4);
  EXPECT_FALSE(r.Owerflowed());
  EXPECT_FALSE(SerializeBytes(&r, two, 2));  // past the end: zeros, overflowed
  EXPECT_EQ(two[1], 0);
  EXPECT_TRUE(r.Owerflowed());
  r.Seek(100);
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(r.GetSize(), 0);
  EXPECT_FALSE(r.IsWriting());
}
