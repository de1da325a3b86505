#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "tests/menus/FrontEndFixture.h"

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
  std::istringstream lines(ReadFile(std::string(RAVX_DATA_DIR) + "/Sources/menu_names.txt"));
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    std::istringstream words(line);
    std::string kind, page, name;
    words >> kind >> page >> name;
    SCOPED_TRACE(line);
    ++checked;
    // The start-up loading page is drawn once and freed during Init; its name is checked in the file itself.
    if (page == "FirstLoading") {
      EXPECT_NE(ReadFile("MenuDatas/menu.dat").find("BEGIN FirstLoading\n"), std::string::npos);
      continue;
    }
    cMenuPage* p = pageNamed(page);
    ASSERT_NE(p, nullptr);
    if (kind == "element") EXPECT_NE(p->FindByName(name.c_str()), nullptr);
    if (kind == "group") {
      bool found = false;
      for (sMenuNode* node = p->head; node && !found; node = node->next) found = name == node->element->GetGroup();
      EXPECT_TRUE(found);
    }
  }
  EXPECT_GT(checked, 180);
}

}  // namespace
