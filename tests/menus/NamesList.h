// Checks a list of page, group and element names ("page <page>", "group <page> <group>", "element <page>
// <element>", one a line, "//" comments) against the pages a controller built.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gui/MenuObject.h"
#include "gui/MenuPage.h"
#include "tests/common/TestCommon.h"

namespace test {

// `pageNamed(name)` finds a page; `handled(kind, page, name)` may check a line itself and answer true. Returns the
// number of lines checked.
template <class PageNamed, class Handled>
int CheckNamesList(const std::string& path, PageNamed pageNamed, Handled handled) {
  std::istringstream lines(ReadFile(path));
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    std::istringstream words(line);
    std::string kind, page, name;
    words >> kind >> page >> name;
    SCOPED_TRACE(line);
    ++checked;
    if (handled(kind, page, name)) continue;
    cMenuPage* p = pageNamed(page);
    if (!p) {
      ADD_FAILURE() << "no page " << page;
      continue;
    }
    if (kind == "element") {
      EXPECT_NE(p->FindByName(name.c_str()), nullptr);
    }
    if (kind == "group") {
      bool found = false;
      for (sMenuNode* node = p->head; node && !found; node = node->next) found = name == node->element->GetGroup();
      EXPECT_TRUE(found);
    }
  }
  return checked;
}

}  // namespace test
