#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

}  // namespace
