#include "gui/Language.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
  bool Logged(const char* line) const { return test::ReadFile("debug.log").find(line) != std::string::npos; }

  test::cTempDir dir;
  std::unique_ptr<sLanguageRecord[]> table{new sLanguageRecord[LANGUAGE_RECORDS]()};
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
