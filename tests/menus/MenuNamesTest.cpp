#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "gui/Language.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "tests/menus/FrontEndFixture.h"
#include "tests/menus/NamesList.h"

namespace {

using test::cFrontEndTest;
using test::ReadFile;

// Every page, group and element the front end looks up by name is in the shipped menu description.
TEST_F(cFrontEndTest, TheMenuDescriptionHoldsEveryNameTheFrontEndUses) {
  Start();
  StartMenu();
  auto pageNamed = [this](const std::string& name) -> cMenuPage* {
    for (cMenuPage* page : menu->Pages)
      if (page && name == page->GetName()) return page;
    for (cMenuPage* page : {menu->CursorPage, menu->ErrorPage, menu->InputFieldPage, menu->AreYouSurePage, MenuEditorPage})
      if (page && name == page->GetName()) return page;
    return nullptr;
  };
  const int checked = test::CheckNamesList(
      std::string(RAVX_DATA_DIR) + "/Sources/menu_names.txt", pageNamed,
      [](const std::string&, const std::string& page, const std::string&) {
        // The start-up loading page is drawn once and freed during Init; its name is checked in the file itself.
        if (page != "FirstLoading") return false;
        EXPECT_NE(ReadFile("MenuDatas/menu.dat").find("BEGIN FirstLoading\n"), std::string::npos);
        return true;
      });
  EXPECT_GT(checked, 180);
}

// The shipped language file against the shipped page descriptions: every key a page names as a caption has a text,
// no key is given twice (the second text would never show), and the keys of the game's HUD lines (join, leave,
// spawn, capture and kill lines) caption no page, so one text never has to serve two places.
TEST(ShippedTexts, CaptionKeysHaveTextsOfTheirOwn) {
  const std::string data = RAVX_DATA_DIR;
  const std::string lngPath = data + "/Language/MenuDatas/English.lng";
  auto table = std::make_unique<sLanguageRecord[]>(LANGUAGE_RECORDS);
  LoadLanguage(lngPath.c_str(), table.get());

  std::map<std::string, int> seen;
  std::istringstream lines(test::ReadFile(lngPath));
  const std::regex record(R"(^\s*(\S+)\s+")");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.rfind("//", 0) != 0 && std::regex_search(line, m, record)) ++seen[m[1]];
  }
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key;

  const std::set<std::string> gameLines = {"u100", "u101", "u103", "u103a", "u104", "u105",
                                           "u106", "u108", "u110", "u111a", "u111b"};
  for (const std::string& key : gameLines) EXPECT_STRNE(GetLanguageText(key.c_str(), table.get()), "") << key;

  const std::regex caption(R"(\bcaption ([A-Za-z0-9_]+))");
  int captions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/MenuDatas")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".dat" && ext != ".inc") continue;
    std::istringstream description(test::ReadFile(entry.path().string()));
    for (std::string line; std::getline(description, line);) {
      if (line.find_first_not_of(' ') != std::string::npos && line.compare(line.find_first_not_of(' '), 2, "//") == 0)
        continue;
      for (std::sregex_iterator it(line.begin(), line.end(), caption), end; it != end; ++it, ++captions) {
        const std::string key = (*it)[1];
        SCOPED_TRACE(entry.path().filename().string() + ": " + key);
        EXPECT_STRNE(GetLanguageText(key.c_str(), table.get()), "");
        EXPECT_EQ(gameLines.count(key), 0u) << "a HUD line's key captions a page";
      }
    }
  }
  EXPECT_GT(captions, 100);

  // One pair of side names wherever the player reads them: the team names the game lines and the scoreboard
  // print, the equipment screen's side buttons, and the winner texts of each side.
  const std::string machines = GetLanguageText("a08a", table.get()), humans = GetLanguageText("a07a", table.get());
  ASSERT_FALSE(machines.empty());
  ASSERT_FALSE(humans.empty());
  EXPECT_EQ(GetLanguageText("m201", table.get()), machines);
  EXPECT_EQ(GetLanguageText("m202", table.get()), humans);
  for (const char* key : {"s110", "s112", "s114"})
    EXPECT_NE(std::string(GetLanguageText(key, table.get())).find(machines), std::string::npos) << key;
  for (const char* key : {"s111", "s113", "s115"})
    EXPECT_NE(std::string(GetLanguageText(key, table.get())).find(humans), std::string::npos) << key;
}

}  // namespace
