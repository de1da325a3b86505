// Text managers and running code effects made from description blocks and drawn by their page: one quad per
// character, each in the colour its tag gave it.
#include <string>

#include "gui/MenuControll.h"
#include "gui/MenuPage.h"
#include "gui/Label.h"
#include "gui/RunningCodeEffect.h"
#include "gui/TextList.h"
#include "gui/TextManager.h"
#include "kernel/GameEngine.h"
#include "tests/gui/LayerFixture.h"

namespace {

// The fixture writes the files that the page descriptions name. A test then writes its own
// page.dat, loads it through cMenuControll and looks the elements up by name.
class TextManagerPageTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    test::WriteCurve("fv/menu/slide.fv");
    test::WriteLayerTexture("atlas.tga", 256, 128, 0xFFFFFFFF);
    std::string glyphs;
    // The last glyph box ends at column 231, so the atlas must be at least that wide; 256 is
    // enough.
    for (int i = 0; i < 224; ++i) glyphs += std::to_string(i) + " 0 " + std::to_string(i + 8) + " 16\n";
    test::WriteFile("font.fa", glyphs);
    test::WriteFile("code.txt", "alpha beta\n");
    cGameEngine::SimulatedTime = 0;
  }
};

TEST_F(TextManagerPageTest, BlocksMakeElementsThatDraw) {
  cMenuPage page;
  page.Init();
  test::WriteFile("page.dat",
                  "INC_BEGIN\n layer L texture atlas.tga shader \"shaders\\\\halvo_pr.shd \" visible 1 }\n"
                  " { textmanager Chat layer L fontattrib_file_name font.fa width 8 height 1 size 1 rows 3"
                  " x_pos 3 y_pos -2 rowsyoffset 0.5 color 0xFFFFFFFF visible 1 }\n"
                  " { running_code_effect Code layer L fontattrib_file_name font.fa width 8 height 1 size 1 rows 2"
                  " visible 1 speed 100 file code.txt }\n"
                  "END\n");
  cMenuControll controll;
  controll.LoadMenu("page.dat", &page);
  sMenuNode* chat = page.FindByName("Chat");
  sMenuNode* code = page.FindByName("Code");
  ASSERT_NE(chat, nullptr);
  ASSERT_NE(code, nullptr);
  // The cast checks that the block's keyword made an element of the expected class; another class
  // gives null and stops the test below.
  auto* texts = dynamic_cast<cTextManager*>(chat->element);
  auto* effect = dynamic_cast<cRunningCodeEffect*>(code->element);
  ASSERT_NE(texts, nullptr);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(texts->GetRows(), 3);
  EXPECT_EQ(effect->GetCodeLineCount(), 2);

  // The literal is split because c is a hex digit: in one piece, \xA7c would be read as a single
  // escape. The tag takes no place in the text, so index 2 is the letter c, in opaque red.
  page.SetTextManagerText("Chat", "ab\xA7" "clRed\xA7" "c");
  // A name that no element has must not reach Chat, whose line count stays at 1.
  page.SetTextManagerText("Nobody", "lost");
  ASSERT_EQ(texts->GetLineCount(), 1);
  EXPECT_EQ(texts->GetLine(0)->GetColouredText()[2].color, 0xFFFF0000u);
  page.SetActive(true);
  cGameEngine::SimulatedTime = 150;  // the effect's first interval has passed: it shows a line
  // Page drawing goes to the renderer, so a frame is opened first; the recorder's draws are then
  // counted.
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
  page.Process(0, 0, 0);
  EXPECT_EQ(effect->GetLineCount(), 1);
  EXPECT_GT(rec->draws.size(), 0u);
  // The glyphs stand at the manager's place: from (3, -2) rightwards and one glyph height up.
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // Starts the staging afresh, so that the vertices checked are those of this line alone.
  cLayerManager::BeginFrame();
  texts->GetLine(0)->Render();
  const auto staged = test::StagedVertices();
  ASSERT_FALSE(staged.empty());
  for (const sMenuVertex& v : staged) {
    // 3 / sx is about 83.1, which puts the left edge near pixel 482.6; the bound of 481.6 leaves
    // one pixel of slack.
    EXPECT_GE(v.x, 3 / sx + 398.5f);
    // The text's lower edge is at -2 / sy + 299.5, about 244.2. Half of the 16-pixel glyph more
    // gives 252.2, and 9 admits 8 pixels either way plus one of slack.
    EXPECT_NEAR(v.y, -2 / sy + 299.5f + 8, 9);
  }
  page.Done();
}

TEST_F(TextManagerPageTest, TextListFillsEightPageLabels) {
  cMenuPage page;
  page.Init();
  test::WriteFile("page.dat",
                  "INC_BEGIN\n layer L texture atlas.tga shader \"shaders\\\\halvo_pr.shd \" visible 1 }\n"
                  " { textlist Maps layer L fontattrib_file_name font.fa height 1 size 1 visible 1 }\n"
                  "END\n");
  cMenuControll controll;
  controll.LoadMenu("page.dat", &page);
  sMenuNode* node = page.FindByName("Maps");
  ASSERT_NE(node, nullptr);
  auto* list = dynamic_cast<cTextList*>(node->element);
  ASSERT_NE(list, nullptr);
  // The list's labels are found through the page too; the first carries the list's name with _Item
  // added.
  sMenuNode* first = page.FindByName("Maps_Item");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->element, list->GetItem(0));
  // Nine texts meet eight places: map8 is dropped, and map0 to map7 keep their order.
  for (int i = 0; i < 9; ++i) page.AddTextListItem("Maps", ("map" + std::to_string(i)).c_str());
  page.AddTextListItem("Chat", "not a list");
  EXPECT_EQ(list->GetItemCount(), 8);
  for (int i = 0; i < TEXT_LIST_ITEMS; ++i) {
    EXPECT_EQ(std::string(list->GetItem(i)->GetCaption()), "map" + std::to_string(i));
    EXPECT_TRUE(list->GetItem(i)->IsVisible());
    // Items go down by half a unit, so item 3 stands at -1.5.
    EXPECT_FLOAT_EQ(list->GetItem(i)->GetPosition().y, -0.5f * i);
  }
  list->Clear();
  // Clear hides the label but keeps it, so GetItem(0) can still be asked.
  EXPECT_FALSE(list->GetItem(0)->IsVisible());
  page.Done();
}

}  // namespace
