// The demo content of the input, value and pop-up elements: the demo page loads through the loader into real
// elements that take keys, and both team-command pop-up files load into their groups.
#include <filesystem>
#include <string>

#include "gui/Button.h"
#include "gui/Cheat.h"
#include "gui/Counter.h"
#include "gui/InputBox.h"
#include "gui/KeyNameBox.h"
#include "gui/MenuControll.h"
#include "gui/MenuLap.h"
#include "gui/PopUpMenu.h"
#include "gui/Slider.h"
#include "platform/input/DirectInput.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LayerFixture.h"

namespace {

class GuiDemoContentTest : public test::cPageTest {
 protected:
  void SetUp() override {
    cPageTest::SetUp();
    test::WriteCurve("fv/menu/flash.fv");
    test::WriteCurve("fv/menu/menu_sinus.fv");
  }
};

TEST_F(GuiDemoContentTest, DemoPageLoadsItsElements) {
  std::filesystem::create_directories("MenuDatas");
  std::filesystem::copy_file(std::string(RAVX_MENU_DATA) + "/GuiDemo.dat", "MenuDatas/GuiDemo.dat");
  cMenuControll controll;
  controll.LoadMenu("MenuDatas\\GuiDemo.dat", &page);
  const struct {
    const char* name;
    int type;
  } expected[] = {{"DemoName", MENU_TYPE_INPUTBOX},  {"KeyForwardPri", MENU_TYPE_KEYNAMEBOX},
                  {"KeyJumpPri", MENU_TYPE_KEYNAMEBOX}, {"DemoCheat", MENU_TYPE_CHEAT},
                  {"DemoFrame", MENU_TYPE_FRAME},     {"DemoGrid", MENU_TYPE_GRID},
                  {"DemoMusic", MENU_TYPE_MENULAP},   {"DemoCounter", MENU_TYPE_COUNTER},
                  {"DemoPipe", MENU_TYPE_HPIPE},      {"DemoProgress", MENU_TYPE_PROGRESSBAR}};
  for (const auto& e : expected) {
    const sMenuNode* node = page.FindByName(e.name);
    ASSERT_NE(node, nullptr) << e.name;
    EXPECT_EQ(node->element->GetType(), e.type) << e.name;
  }
  auto* box = dynamic_cast<cInputBox*>(page.FindByName("DemoName")->element);
  EXPECT_EQ(box->GetInputLimit(), 20);
  auto* forward = dynamic_cast<cKeyNameBox*>(page.FindByName("KeyForwardPri")->element);
  EXPECT_EQ(forward->GetControl(), 1);
  auto* music = dynamic_cast<cMenuLap*>(page.FindByName("DemoMusic")->element);
  ASSERT_NE(music->GetSlider(), nullptr);
  EXPECT_EQ(music->GetValue(), 50);
  auto* counter = dynamic_cast<cCounter*>(page.FindByName("DemoCounter")->element);
  EXPECT_EQ(counter->GetValue(), 42);
  // The cheat hears every key the page dispatches.
  auto* cheat = dynamic_cast<cCheat*>(page.FindByName("DemoCheat")->element);
  for (int key : {DIK_R, DIK_A, DIK_V, DIK_X}) cheat->OnKey(key, 1, 0);
  EXPECT_EQ(cheat->GetEvent(), MENU_EVENT_CHEAT);
  page.SetVisible(true);
  page.StartElementSlideIns(1, 0);
  for (int frame = 0; frame < 30; ++frame) {
    cGameEngine::SimulatedTime += 50;
    page.Process(static_cast<float>(cGameEngine::SimulatedTime), 0, 0);
  }
  EXPECT_FALSE(music->IsSliding());
  // The page's checked radio button keeps it busy by itself; with it unchecked, the settled rows leave it idle.
  dynamic_cast<cButton*>(page.FindByName("DemoRadioB")->element)->SetChecked(0);
  EXPECT_EQ(page.IsAnyActive(), 0);
}

TEST_F(GuiDemoContentTest, BothPopUpFilesLoad) {
  const std::string folder = std::string(RAVX_MENU_DATA) + "/../Language/MenuDatas/";
  for (const char* side : {"red", "green"}) {
    const std::string file = folder + "PopUp_English_" + side + ".mnu";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    test::WriteFile("popup.mnu", test::ReadFile(file));
    sPopUpMenuDesc d{};
    CopyTextField(d.name, "popup1");
    CopyTextField(d.menuFile, "popup.mnu");
    d.size = d.textYOffset = 1;
    d.visible = 1;
    cPopUpMenu popUp;
    popUp.Init(d);
    const sPopUpList* root = popUp.GetList(0);
    EXPECT_EQ(root->count, 5) << side;
    EXPECT_STREQ(root->items[0].text, "TEAM COMMANDS");
    // Four menus of nine commands, each with its keyless reminder row.
    for (int g = 1; g < root->count; ++g) EXPECT_EQ(popUp.GetList(g + 1)->count, 10) << side << g;
    popUp.Release();
  }
}

}  // namespace
