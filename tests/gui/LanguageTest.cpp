#include "gui/Language.h"
#include "gui/LanguageTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/MenuControll.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "tests/common/TestCommon.h"

namespace {
constexpr char TOO_MANY[] = "*** cMenuControll::LoadLanguage - Too many Key!!!";

class LanguageTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(true);
  }
  void TearDown() override { cFileManager::Done(); }
  void Load(const std::string& text) {
    test::WriteFile("lang.lng", text);
    cMenuControll::LoadLanguage("lang.lng", table.get());
  }
  static std::string Pairs(int first, int n) {
    std::string out;
    for (int i = first; i < first + n; ++i) out += "k" + std::to_string(i) + " \"text " + std::to_string(i) + "\"\n";
    return out;
  }
  // The process's resident memory in bytes, from the system's own count of its pages.
  static long long Resident() {
    std::ifstream in("/proc/self/statm");
    long long size = 0, pages = 0;
    in >> size >> pages;
    return pages * 4096;
  }
  bool Logged(const char* line) const { return test::ReadFile("debug.log").find(line) != std::string::npos; }

  test::cTempDir dir;
  tLanguageTable table{NewLanguageTable()};
};
}  // namespace

TEST_F(LanguageTest, LookupsByKeyAndByText) {
  Load("// menu texts\nStart \"Start game\" /* a pair */ Quit @Leave, now@\nOdd");
  const sLanguageRecord* t = table.get();
  struct sCase {
    const char* key;
    const char* text;
  };
  const sCase byKey[] = {
      {"Start", "Start game"}, {"START", "Start game"}, {"quit", "Leave, now"},
      {"Missing", ""},                                    // not the key itself
      {"Odd", "Odd"},                                     // the last key without a text keeps itself as text
      {"", ""},                                           // the first empty record
  };
  for (const sCase& c : byKey) EXPECT_STREQ(GetLanguageText(c.key, t), c.text) << c.key;
  EXPECT_STREQ(GetLanguageKey("Start game", t), "Start");
  EXPECT_STREQ(GetLanguageKey("START GAME", t), "");  // texts are compared exactly
  EXPECT_STREQ(GetLanguageKey("", t), "");            // the empty key of the first empty record
  EXPECT_EQ(GetLanguageKey("", t), t[3].key);
  EXPECT_FALSE(Logged(TOO_MANY));
}

TEST_F(LanguageTest, TableHoldsThirteenHundredPairs) {
  Load(Pairs(0, LANGUAGE_RECORDS));
  EXPECT_TRUE(Logged(TOO_MANY));  // also when the file holds exactly as many pairs as records
  EXPECT_STREQ(GetLanguageText("K1299", table.get()), "text 1299");

  Load(Pairs(0, LANGUAGE_RECORDS + 1));
  EXPECT_STREQ(GetLanguageText("k1300", table.get()), "");
  EXPECT_STREQ(GetLanguageKey("text 1300", table.get()), "");
  EXPECT_STREQ(GetLanguageText("", table.get()), "");  // no empty record left

  // A second, shorter file overwrites from the first record on and keeps the rest.
  Load("k0 again");
  EXPECT_STREQ(GetLanguageText("k0", table.get()), "again");
  EXPECT_STREQ(GetLanguageText("k1", table.get()), "text 1");
}

TEST_F(LanguageTest, LongKeysAreCutAndMissingFilesLeaveTheTable) {
  const std::string key(3000, 'K');
  Load(key + " long");
  EXPECT_STREQ(GetLanguageText(std::string(LANGUAGE_KEY_SIZE - 1, 'k').c_str(), table.get()), "long");
  EXPECT_TRUE(Logged("*** cMenuControll::LoadLanguage - Key too long, cut to 127 characters"));
  cMenuControll::LoadLanguage("MenuDatas\\Nothing.lng", table.get());
  EXPECT_TRUE(Logged("*** cMenuControll::LoadLanguage - File not exist: MenuDatas\\Nothing.lng"));
  EXPECT_STREQ(GetLanguageText(std::string(LANGUAGE_KEY_SIZE - 1, 'k').c_str(), table.get()), "long");
}

// Every table of a start-up is filled from the same file, read once: each table gets every pair and the notes a
// read logs, and a file that changed since is read again, whatever table it fills.
TEST_F(LanguageTest, TheSameFileFillsEveryTableAndAChangedFileIsReadAgain) {
  const std::string longKey(LANGUAGE_KEY_SIZE + 5, 'L');
  test::WriteFile("lang.lng", Pairs(0, 40) + longKey + " cut\nOdd");
  tLanguageTable other{NewLanguageTable()};
  for (sLanguageRecord* t : {table.get(), other.get()}) {
    std::remove("debug.log");
    LoadLanguage("lang.lng", t);
    EXPECT_STREQ(GetLanguageText("k39", t), "text 39");
    EXPECT_STREQ(GetLanguageText(std::string(LANGUAGE_KEY_SIZE - 1, 'L').c_str(), t), "cut");
    EXPECT_STREQ(GetLanguageText("Odd", t), "Odd");
    EXPECT_STREQ(t[42].key, "");
    EXPECT_TRUE(Logged("Key too long, cut to 127 characters"));
  }
  // Same length, other bytes: the new texts, in a table filled before and in a fresh one.
  test::WriteFile("lang.lng", Pairs(0, 40) + longKey + " CUT\nOdd");
  tLanguageTable fresh{NewLanguageTable()};
  for (sLanguageRecord* t : {other.get(), fresh.get()}) {
    LoadLanguage("lang.lng", t);
    EXPECT_STREQ(GetLanguageText(std::string(LANGUAGE_KEY_SIZE - 1, 'L').c_str(), t), "CUT");
  }
  test::WriteFile("lang.lng", "k0 first");
  LoadLanguage("lang.lng", fresh.get());
  EXPECT_STREQ(GetLanguageText("k0", fresh.get()), "first");
  EXPECT_STREQ(GetLanguageText("k1", fresh.get()), "text 1");  // the rest as a read leaves it
}

// The game keeps several tables of 2.8 MB and fills a few hundred records of each: a table costs the memory of the
// records written and read, not its whole size.
TEST_F(LanguageTest, TablesCostOnlyTheRecordsUsed) {
  constexpr int TABLES = 8;
  constexpr long long TABLE_BYTES = sizeof(sLanguageRecord) * LANGUAGE_RECORDS;
  test::WriteFile("lang.lng", Pairs(0, 300));
  const long long before = Resident();
  std::vector<tLanguageTable> tables;
  for (int i = 0; i < TABLES; ++i) {
    tables.emplace_back(NewLanguageTable());
    LoadLanguage("lang.lng", tables.back().get());
    EXPECT_STREQ(GetLanguageText("k299", tables.back().get()), "text 299");
  }
  EXPECT_LT(Resident() - before, TABLES * TABLE_BYTES / 2);
  // A key that is not there reads every record's key: all of them empty.
  EXPECT_STREQ(GetLanguageText("absent", tables.back().get()), "");
  EXPECT_STREQ(GetLanguageKey("absent", tables.back().get()), "");
}

// Readers that never write a table share one per file's bytes; past the few shared tables a reader fills one of its
// own, with the same texts.
TEST_F(LanguageTest, ReadOnlyTablesAreSharedUntilTheyRunOut) {
  constexpr int FILES = 6;
  std::vector<const sLanguageRecord*> seen;
  std::vector<tLanguageTable> owns(FILES);
  for (int i = 0; i < FILES; ++i) {
    const std::string name = "lang" + std::to_string(i) + ".lng";
    test::WriteFile(name, Pairs(i, 3));
    seen.push_back(ReadOnlyLanguageTable(name.c_str(), owns[i]));
    tLanguageTable again;
    EXPECT_EQ(ReadOnlyLanguageTable(name.c_str(), again) == seen.back(), !owns[i]) << i;
  }
  for (int i = 0; i < FILES; ++i) {
    const std::string key = "k" + std::to_string(i);
    EXPECT_STREQ(GetLanguageText(key.c_str(), seen[i]), ("text " + std::to_string(i)).c_str()) << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
  }
  EXPECT_TRUE(owns[FILES - 1]) << "every file got a shared table: the fallback was not reached";
  // A file that cannot be read gives an empty table, as a load leaves one.
  tLanguageTable missing;
  EXPECT_STREQ(GetLanguageText("k0", ReadOnlyLanguageTable("absent.lng", missing)), "");
}
