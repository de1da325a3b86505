// The team-command pop-up: its file grammar and limits, and the F-key navigation that sends a command through the
// binding the game rules set (a recorder here).
#include <string>
#include <utility>
#include <vector>

#include "gui/MenuElementFactory.h"
#include "gui/MenuFlags.h"
#include "gui/PopUpMenu.h"
#include "platform/input/DirectInput.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LayerFixture.h"

namespace {

std::vector<std::pair<int, int>> Sent;
void Recorder(int menu, int item) { Sent.emplace_back(menu, item); }

std::string Blocks(int blocks, int commands) {
  std::string out = "// team commands\nskipped tokens\n";
  for (int b = 0; b < blocks; ++b) {
    out += "BEGIN \"Group " + std::to_string(b) + "\"\n";
    for (int c = 0; c < commands; ++c) out += "  \"Command " + std::to_string(b) + "." + std::to_string(c) + "\"\n";
    out += "END\n";
  }
  return out;
}

class PopUpMenuTest : public test::cPageTest {
 protected:
  void SetUp() override {
    cPageTest::SetUp();
    test::WriteCurve("fv/menu/flash.fv");
    Sent.clear();
    cPopUpMenu::SetTeamCommandSender(Recorder);
    ChatInputActive = 0;
  }
  void TearDown() override {
    cPopUpMenu::SetTeamCommandSender(nullptr);
    ChatInputActive = 0;
    cPageTest::TearDown();
  }
  cPopUpMenu* Make(const std::string& text) {
    test::WriteFile("popup.mnu", text);
    sPopUpMenuDesc d{};
    CopyTextField(d.name, "popup1");
    CopyTextField(d.menuFile, "popup.mnu");
    d.size = 1;
    d.visible = 1;
    d.textYOffset = 1;
    return dynamic_cast<cPopUpMenu*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_POPUPMENU, &d));
  }
  static void Press(cPopUpMenu* p, int key, int action = 1) { p->OnKey(key, action, 0); }
};

TEST_F(PopUpMenuTest, FunctionKeysOpenGroupsAndSendCommands) {
  cPopUpMenu* p = Make(Blocks(5, 3));
  ASSERT_NE(p, nullptr);
  const sPopUpList* root = p->GetList(0);
  EXPECT_EQ(root->count, 5);
  EXPECT_STREQ(root->items[4].text, "Group 4");
  EXPECT_EQ(root->items[4].child, p->GetList(5));
  EXPECT_EQ(p->GetList(5)->count, 3);
  EXPECT_FLOAT_EQ(p->GetList(5)->offset.x, root->width + 0.5f);
  EXPECT_FALSE(root->open);
  Press(p, DIK_F2);  // the root is closed: only F1 opens it
  EXPECT_FALSE(root->open);
  Press(p, DIK_F1);
  EXPECT_TRUE(root->open);
  Press(p, DIK_F1);  // the fifth block's group
  EXPECT_EQ(p->GetCurrentGroup(), 4);
  EXPECT_TRUE(p->GetList(5)->open);
  Press(p, DIK_F2);
  ASSERT_EQ(Sent.size(), 1u);
  EXPECT_EQ(Sent[0], std::make_pair(0, 1));
  EXPECT_FALSE(root->open);
  EXPECT_FALSE(p->GetList(5)->open);
  EXPECT_EQ(p->GetCurrentGroup(), -1);
  // F4 opens the second block's group; its last command has no key, and the first block none at all.
  Press(p, DIK_F1);
  Press(p, DIK_F5);  // would be item -1
  EXPECT_EQ(p->GetCurrentGroup(), -1);
  Press(p, DIK_F4);
  EXPECT_EQ(p->GetCurrentGroup(), 1);
  Press(p, DIK_F3);  // the last command
  ASSERT_EQ(Sent.size(), 1u);
  Press(p, DIK_F1);
  EXPECT_EQ(Sent.back(), std::make_pair(3, 0));
  // F12 steps back: the group, then the root.
  Press(p, DIK_F1);
  Press(p, DIK_F2);
  EXPECT_EQ(p->GetCurrentGroup(), 3);
  Press(p, DIK_F12);
  EXPECT_EQ(p->GetCurrentGroup(), -1);
  EXPECT_TRUE(root->open);
  Press(p, DIK_F12);
  EXPECT_FALSE(root->open);
}

TEST_F(PopUpMenuTest, KeysIgnoredWhileChattingOnRepeatAndRelease) {
  cPopUpMenu* p = Make(Blocks(2, 2));
  ChatInputActive = 1;
  Press(p, DIK_F1);
  EXPECT_FALSE(p->GetList(0)->open);
  ChatInputActive = 0;
  Press(p, DIK_F1, 3);
  Press(p, DIK_F1, 2);
  Press(p, DIK_F11);
  Press(p, DIK_A);
  EXPECT_FALSE(p->GetList(0)->open);
  Press(p, DIK_F1);
  EXPECT_TRUE(p->GetList(0)->open);
  // Unbound, a chosen command is simply not sent.
  cPopUpMenu::SetTeamCommandSender(nullptr);
  Press(p, DIK_F1);
  Press(p, DIK_F1);
  EXPECT_TRUE(Sent.empty());
}

TEST_F(PopUpMenuTest, FileLimits) {
  // A twelfth block finds no free list: logged, not shown.
  cPopUpMenu* p = Make(Blocks(12, 1));
  EXPECT_EQ(p->GetList(0)->count, 11);
  EXPECT_NE(test::ReadFile("debug.log").find("cPopUpMenu: Nem tal\xE1ltam \xFCres men\xFCt!!!"), std::string::npos);
  // Thirteen commands and 300-character tokens.
  std::string text = "BEGIN " + std::string(300, 'T') + "\n";
  for (int c = 0; c < 13; ++c) text += std::string(300, char('a' + c)) + "\n";
  text += "END\nBEGIN Next x END\n";
  p->Load("missing.mnu");
  EXPECT_EQ(p->GetList(0)->count, 0);
  test::WriteFile("long.mnu", text);
  p->Load("long.mnu");
  const sPopUpList* root = p->GetList(0);
  ASSERT_EQ(root->count, 2);
  EXPECT_EQ(std::string(root->items[0].text), std::string(251, 'T'));
  EXPECT_EQ(p->GetList(1)->count, POPUP_ITEMS);
  EXPECT_EQ(std::string(p->GetList(1)->items[11].text), std::string(251, 'l'));
  EXPECT_STREQ(root->items[1].text, "Next");
  EXPECT_EQ(p->GetList(2)->count, 1);
  // Drawing an open menu stays inside its lists.
  Press(p, DIK_F1);
  Press(p, DIK_F1);
  page.Process(0, 0, 0);
  page.SetVisible(true);
  page.Process(0, 0, 0);
}

}  // namespace
